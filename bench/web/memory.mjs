// node bench/web/memory.mjs [ROUNDS] [EVERY] [ACTIONS]: the web page's memory
// over many rounds of use without a reload, in one headless Chromium. A
// round: a new background picture, a link opened, some typing, "Salva
// immagine…" (PNG at 2×), "Copia" and the chart opened and closed. Prints the
// page's renderer resident memory (from /proc) and its JavaScript heap every
// EVERY rounds (default 100), and the growth between the 200th round and the
// last. ACTIONS, comma-separated, keeps only some of them (background, link,
// typing, save, copy, chart), to tell which one holds memory.
// Needs the built site (bash scripts/web.sh --build-only) and npm ci.

import { chromium } from 'playwright-core';
import { chromiumFlags, site } from '../../tests/web/harness.mjs';
import { memoryMarker, rendererMegabytes } from '../../tests/web/resident.mjs';
import { serve } from '../../web/tools/serve.mjs';

const rounds = Number(process.argv[2] ?? 2000);
const every = Number(process.argv[3] ?? 100);
const actions = new Set((process.argv[4] ?? 'background,link,typing,save,copy,chart').split(','));

const { server, url } = await serve(site, 0);
const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: [...chromiumFlags, memoryMarker],
});
try {
    const context = await browser.newContext({ locale: 'it-IT', permissions: ['clipboard-read', 'clipboard-write'] });
    const page = await context.newPage();
    /** @type {string[]} */
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(url);
    await page.waitForSelector('html[data-ready]');
    // Two pictures of a photograph's kind, made once by the browser.
    const pictures = await page.evaluate(async () => {
        const made = [];
        for (const [type, width, height] of [['image/jpeg', 1600, 1200], ['image/png', 800, 600]]) {
            const canvas = new OffscreenCanvas(/** @type {number} */ (width), /** @type {number} */ (height));
            const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
            const gradient = context.createLinearGradient(0, 0, Number(width), Number(height));
            gradient.addColorStop(0, type === 'image/png' ? '#c8a060' : '#6080c0');
            gradient.addColorStop(1, '#402010');
            context.fillStyle = gradient;
            context.fillRect(0, 0, Number(width), Number(height));
            const bytes = new Uint8Array(await (await canvas.convertToBlob({ type: String(type), quality: 0.9 })).arrayBuffer());
            let text = '';
            for (const byte of bytes) text += String.fromCharCode(byte);
            made.push({ type, base64: btoa(text) });
        }
        return made;
    });
    const files = pictures.map((picture, i) => ({
        name: `sfondo${i}.${picture.type === 'image/png' ? 'png' : 'jpg'}`,
        mimeType: String(picture.type),
        buffer: Buffer.from(picture.base64, 'base64'),
    }));

    /** @param {number} round */
    const play = async (round) => {
        if (actions.has('background')) {
            const before = await page.$eval('#sfondo', (image) => /** @type {HTMLImageElement} */ (image).currentSrc);
            await page.setInputFiles('#ApriSfondo', files[round % files.length]);
            await page.waitForFunction((source) => /** @type {HTMLImageElement} */ (document.getElementById('sfondo')).currentSrc !== source, before);
        }
        if (actions.has('link')) {
            await page.evaluate((n) => {
                location.hash = `#t=${encodeURIComponent(`Giro ${n} sul Nilo`)}`;
            }, round);
            await page.waitForFunction((n) => /** @type {HTMLTextAreaElement} */ (document.getElementById('Testo')).value === `Giro ${n} sul Nilo`, round);
        }
        if (actions.has('typing')) {
            await page.locator('#Testo').focus();
            await page.keyboard.press('Control+End');
            await page.keyboard.type(' e via', { delay: 0 });
        }
        if (actions.has('save')) {
            await page.click('[data-command="salvaImmagine1"]');
            await page.check('#SalvaImmagine input[value="png"]');
            const [download] = await Promise.all([page.waitForEvent('download'), page.click('#SalvaImmagine button[type="submit"]')]);
            await download.path();
            await download.delete();
        }
        if (actions.has('copy')) {
            await page.evaluate(() => {
                const message = document.querySelector('#avviso .messaggio');
                if (message) message.textContent = '';
            });
            await page.click('[data-command="copia1"]');
            await page.waitForFunction(() => document.querySelector('#avviso .messaggio')?.textContent?.startsWith('Papiro copiato'));
        }
        if (actions.has('chart')) {
            await page.click('[data-command="alfabeto1"]');
            await page.waitForSelector('#Lettere[open]');
            await page.keyboard.press('Escape');
            await page.waitForSelector('#Lettere:not([open])', { state: 'attached' });
        }
    };

    const heap = async () => (await page.evaluate(() => /** @type {any} */ (performance).memory?.usedJSHeapSize ?? 0)) / 2 ** 20;
    /** @type {Map<number, number>} */
    const resident = new Map();
    const started = Date.now();
    console.log(`actions: ${[...actions].join(', ')}`);
    console.log('| rounds | renderer RSS | JS heap | minutes |\n|---|---|---|---|');
    for (let round = 0; round <= rounds; ++round) {
        if (round % every === 0 || round === 200) {
            const rss = rendererMegabytes();
            resident.set(round, rss);
            console.log(`| ${round} | ${rss.toFixed(1)} MB | ${(await heap()).toFixed(1)} MB | ${((Date.now() - started) / 60000).toFixed(1)} |`);
        }
        if (round < rounds) await play(round);
    }
    const at200 = resident.get(Math.min(200, rounds));
    const last = resident.get(rounds);
    if (at200 && last)
        console.log(`growth from round ${Math.min(200, rounds)} to ${rounds}: ${(((last - at200) / at200) * 100).toFixed(1)} % (target within 10 %)`);
    if (errors.length) console.log(`page errors: ${errors.join('; ')}`);
} finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
}
