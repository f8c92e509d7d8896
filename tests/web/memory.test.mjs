// The page's memory over many background changes and copies without a
// reload: what each picture costs is let go when the next one replaces it.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';
import { chromiumFlags, start } from './harness.mjs';
import { openPage } from './open.mjs';
import { memoryMarker, rendererMegabytes } from './resident.mjs';

/** @type {Awaited<ReturnType<typeof start>>} */
let site;
/** @type {import('playwright-core').Browser} */
let browser;

before(async () => {
    site = await start();
    // A browser of its own, found in /proc by its marker.
    browser = await chromium.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        headless: true,
        args: [...chromiumFlags, memoryMarker],
    });
});
after(async () => {
    await browser?.close();
    await site?.close();
});

/**
 * Rounds of a new background (dropped on the papyrus, a 1600 × 1200 JPEG and
 * an 800 × 600 PNG in turn) and "Copia", each waited for.
 * @param {import('playwright-core').Page} page
 * @param {number} rounds
 */
function play(page, rounds) {
    return page.evaluate(async (rounds) => {
        /** @param {() => unknown} done */
        const until = (done) => new Promise((resolve) => {
            const tick = () => (done() ? resolve(undefined) : setTimeout(tick, 5));
            tick();
        });
        const files = [];
        for (const [type, width, height] of /** @type {const} */ ([['image/jpeg', 1600, 1200], ['image/png', 800, 600]])) {
            const canvas = new OffscreenCanvas(width, height);
            const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
            const gradient = context.createLinearGradient(0, 0, width, height);
            gradient.addColorStop(0, '#c8a060');
            gradient.addColorStop(1, '#402010');
            context.fillStyle = gradient;
            context.fillRect(0, 0, width, height);
            files.push(new File([await canvas.convertToBlob({ type })], `sfondo.${type.slice(6)}`, { type }));
        }
        const image = /** @type {HTMLImageElement} */ (document.getElementById('sfondo'));
        const notice = /** @type {HTMLElement} */ (document.querySelector('#avviso .messaggio'));
        for (let round = 0; round < rounds; ++round) {
            const shown = image.currentSrc;
            const transfer = new DataTransfer();
            transfer.items.add(files[round % files.length]);
            document.getElementById('Papiro')?.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
            await until(() => image.currentSrc !== shown && image.complete);
            notice.textContent = '';
            /** @type {HTMLElement} */ (document.querySelector('[data-command="copia1"]')).click();
            await until(() => notice.textContent !== '' || document.querySelector('#ErrorReport[open]'));
        }
        return notice.textContent;
    }, rounds);
}

test('forty background changes and copies: the renderer ends near where it was after ten', { timeout: 600000 }, async (t) => {
    const { context, page, errors } = await openPage(browser, site.url, { permissions: ['clipboard-read', 'clipboard-write'] });
    await page.fill('#Testo', 'Ciao Roma antica');
    await page.click('#traduci');
    const session = await context.newCDPSession(page);
    // Measured once the collector has run, so that only what is held counts.
    const resident = async () => {
        await session.send('HeapProfiler.collectGarbage');
        await page.waitForTimeout(500);
        return rendererMegabytes();
    };
    assert.equal(await play(page, 10), 'Papiro copiato: immagine e geroglifici Unicode.');
    const warm = await resident();
    await play(page, 30);
    const end = await resident();
    t.diagnostic(`renderer: ${warm.toFixed(1)} MB after 10 rounds, ${end.toFixed(1)} MB after 40`);
    // Each picture decoded takes 2 to 8 MB: held, thirty of them added about
    // 200 MB; the page that gives them back grows by about 25 MB on a busy
    // machine, so 60 leaves room for noise and still catches the leak.
    assert.ok(end - warm < 60, `${warm.toFixed(1)} MB after 10 rounds, ${end.toFixed(1)} MB after 40`);
    assert.equal(await page.isVisible('#ErrorReport'), false);
    assert.deepEqual(errors, []);
    await context.close();
});
