// node bench/web/pictures.mjs [ROUNDS] [SIDE]: "Salva immagine…" (PNG at 4×)
// and "Copia" over a chosen picture of SIDE × SIDE pixels (default 16384,
// the largest the page accepts), against the same over the stored texture,
// in one headless Chromium, runs paired and alternated, medians. Also the
// longest task the page ran meanwhile (long tasks, from 50 ms) and how long
// the picture took to become the background.
// Needs the built site (bash scripts/web.sh --build-only) and npm ci.

import { chromium } from 'playwright-core';
import { chromiumFlags, site } from '../../tests/web/harness.mjs';
import { bilevelPng } from '../../tests/web/pictures.mjs';
import { serve } from '../../web/tools/serve.mjs';

const rounds = Number(process.argv[2] ?? 5);
const side = Number(process.argv[3] ?? 16384);

/** @param {number[]} values */
function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

const { server, url } = await serve(site, 0);
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args: chromiumFlags });
try {
    /** @param {boolean} huge */
    const open = async (huge) => {
        const context = await browser.newContext({ locale: 'it-IT', permissions: ['clipboard-read', 'clipboard-write'] });
        const page = await context.newPage();
        page.on('download', (download) => void download.delete().catch(() => undefined));
        await page.goto(url);
        await page.waitForSelector('html[data-ready]');
        await page.fill('#Testo', 'Ciao Roma antica');
        await page.click('#traduci');
        await page.evaluate(() => {
            const longest = { value: 0 };
            Object.defineProperty(window, 'longest', { value: longest });
            new PerformanceObserver((list) => {
                for (const entry of list.getEntries()) longest.value = Math.max(longest.value, entry.duration);
            }).observe({ type: 'longtask' });
        });
        let loaded = 0;
        if (huge) {
            const started = Date.now();
            await page.setInputFiles('#ApriSfondo', { name: 'enorme.png', mimeType: 'image/png', buffer: bilevelPng(side, side) });
            await page.waitForFunction(() => document.querySelector('#ErrorReport[open]')
                || !/** @type {HTMLImageElement} */ (document.getElementById('sfondo')).currentSrc.endsWith('papyrus.webp'), undefined, { timeout: 600000 });
            if (await page.isVisible('#ErrorReport')) throw new Error(`refused: ${await page.textContent('#ErrorReport .messaggio')}`);
            loaded = Date.now() - started;
            // The page shows the picture two frames later.
            await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        }
        const loadLongest = await page.evaluate(() => /** @type {any} */ (window).longest.value);
        return { context, page, loaded, loadLongest };
    };
    /** @param {import('playwright-core').Page} page */
    const measure = (page) =>
        page.evaluate(async () => {
            const until = (/** @type {() => unknown} */ done) => new Promise((resolve) => {
                const tick = () => (done() ? resolve(undefined) : setTimeout(tick, 2));
                tick();
            });
            const notice = /** @type {HTMLElement} */ (document.querySelector('#avviso .messaggio'));
            const longest = /** @type {any} */ (window).longest;
            longest.value = 0;
            notice.textContent = '';
            let start = performance.now();
            /** @type {HTMLElement} */ (document.querySelector('[data-command="salvaImmagine1"]')).click();
            /** @type {HTMLInputElement} */ (document.querySelector('#SalvaImmagine input[value="png"]')).click();
            /** @type {HTMLSelectElement} */ (document.querySelector('#SalvaImmagine select[name="scala"]')).value = '4';
            /** @type {HTMLFormElement} */ (document.querySelector('#SalvaImmagine form')).requestSubmit();
            await until(() => notice.textContent !== '' || document.querySelector('#ErrorReport[open]'));
            const save = performance.now() - start;
            notice.textContent = '';
            start = performance.now();
            /** @type {HTMLElement} */ (document.querySelector('[data-command="copia1"]')).click();
            await until(() => notice.textContent !== '' || document.querySelector('#ErrorReport[open]'));
            const copy = performance.now() - start;
            await new Promise((resolve) => setTimeout(resolve, 100));
            return { save, copy, longest: longest.value, text: notice.textContent };
        });

    const floor = await open(false);
    const huge = await open(true);
    /** @type {Record<string, number[]>} */
    const times = { floorSave: [], floorCopy: [], floorLong: [], hugeSave: [], hugeCopy: [], hugeLong: [] };
    for (let round = 0; round < rounds; ++round) {
        for (const [name, opened] of /** @type {const} */ ([['floor', floor], ['huge', huge]])) {
            const result = await measure(opened.page);
            if (!result.text.startsWith('Papiro copiato')) throw new Error(`${name}: ${result.text}`);
            times[`${name}Save`].push(result.save);
            times[`${name}Copy`].push(result.copy);
            times[`${name}Long`].push(result.longest);
        }
    }
    const row = (/** @type {string} */ what, /** @type {string} */ key) => {
        const a = median(times[`huge${key}`]);
        const b = median(times[`floor${key}`]);
        return `| ${what} | ${a.toFixed(0)} ms | ${b.toFixed(0)} ms | ${(a / b).toFixed(2)}× |`;
    };
    console.log(`Medians of ${rounds} paired runs; a ${side} × ${side} PNG loaded in ${(huge.loaded / 1000).toFixed(1)} s, its longest task ${huge.loadLongest.toFixed(0)} ms:`);
    console.log('| measure | over the picture | over the texture | ratio |\n|---|---|---|---|');
    console.log(row('"Salva immagine…" PNG 4×', 'Save'));
    console.log(row('"Copia"', 'Copy'));
    console.log(`| longest task during both | ${Math.max(...times.hugeLong).toFixed(0)} ms | ${Math.max(...times.floorLong).toFixed(0)} ms | |`);
    await floor.context.close();
    await huge.context.close();
} finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
}
