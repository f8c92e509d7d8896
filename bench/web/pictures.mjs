// node bench/web/pictures.mjs [ROUNDS] [SIDE] [OLD_SITE]: "Salva immagine…"
// (PNG at 4×) and "Copia" over a chosen picture of SIDE × SIDE pixels
// (default 16384, the largest the page accepts) and over the stored texture,
// with the sample on the papyrus, in one headless Chromium, runs alternated,
// medians. For each: how long it took until the page said so, and the
// longest task the page's thread ran meanwhile (long tasks, from 50 ms).
// With OLD_SITE, another build of the site (a copy of build-web/site made
// before a change) is measured in the same browser, its runs paired with
// this one's. Also how long the picture took to become the background.
// DPR=2 measures as on a HiDPI screen.
// Needs the built site (bash scripts/web.sh --build-only) and npm ci.

import { chromium } from 'playwright-core';
import { chromiumFlags, site } from '../../tests/web/harness.mjs';
import { bilevelPng } from '../../tests/web/pictures.mjs';
import { serve } from '../../web/tools/serve.mjs';

const rounds = Number(process.argv[2] ?? 5);
const side = Number(process.argv[3] ?? 16384);
const oldSite = process.argv[4];
// The screen's device pixels per CSS pixel, which "Copia" copies at (DPR=2 for a HiDPI screen).
const pixelRatio = Number(process.env.DPR ?? 1);

/** @param {number[]} values */
function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

const servers = [{ name: 'this build', ...(await serve(site, 0)) }];
if (oldSite) servers.push({ name: 'old build', ...(await serve(oldSite, 0)) });
const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: chromiumFlags,
});
try {
    /** @param {string} url @param {boolean} huge */
    const open = async (url, huge) => {
        const context = await browser.newContext({
            locale: 'it-IT',
            permissions: ['clipboard-read', 'clipboard-write'],
            deviceScaleFactor: pixelRatio,
        });
        const page = await context.newPage();
        page.on('download', (download) => void download.delete().catch(() => undefined));
        await page.goto(url);
        await page.waitForSelector('html[data-ready]');
        // The sample, as the page opens with it: a papyrus nearly full.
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
            await page.setInputFiles('#ApriSfondo', {
                name: 'enorme.png',
                mimeType: 'image/png',
                buffer: bilevelPng(side, side),
            });
            await page.waitForFunction(
                () =>
                    document.querySelector('#ErrorReport[open]') ||
                    !(
                        /** @type {HTMLImageElement} */ (document.getElementById('sfondo')).currentSrc.endsWith(
                            'papyrus.webp',
                        )
                    ),
                undefined,
                { timeout: 600000 },
            );
            if (await page.isVisible('#ErrorReport'))
                throw new Error(`refused: ${await page.textContent('#ErrorReport .messaggio')}`);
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
            const until = (/** @type {() => unknown} */ done) =>
                new Promise((resolve) => {
                    const tick = () => (done() ? resolve(undefined) : setTimeout(tick, 2));
                    tick();
                });
            const notice = /** @type {HTMLElement} */ (document.querySelector('#avviso .messaggio'));
            const longest = /** @type {any} */ (window).longest;
            const quiet = () => new Promise((resolve) => setTimeout(resolve, 200));
            await quiet();
            longest.value = 0;
            notice.textContent = '';
            let start = performance.now();
            /** @type {HTMLElement} */ (document.querySelector('[data-command="salvaImmagine1"]')).click();
            /** @type {HTMLInputElement} */ (document.querySelector('#SalvaImmagine input[value="png"]')).click();
            /** @type {HTMLSelectElement} */ (document.querySelector('#SalvaImmagine select[name="scala"]')).value =
                '4';
            /** @type {HTMLFormElement} */ (document.querySelector('#SalvaImmagine form')).requestSubmit();
            await until(() => notice.textContent !== '' || document.querySelector('#ErrorReport[open]'));
            const save = performance.now() - start;
            // Long tasks are reported after they end: those of the save's last moments too.
            await quiet();
            const saveLong = longest.value;
            longest.value = 0;
            notice.textContent = '';
            start = performance.now();
            /** @type {HTMLElement} */ (document.querySelector('[data-command="copia1"]')).click();
            await until(() => notice.textContent !== '' || document.querySelector('#ErrorReport[open]'));
            const copy = performance.now() - start;
            await quiet();
            return { save, saveLong, copy, copyLong: longest.value, text: notice.textContent };
        });

    /** @type {{name: string, page: import('playwright-core').Page, context: import('playwright-core').BrowserContext, times: Record<string, number[]>}[]} */
    const pages = [];
    for (const { name, url } of servers) {
        for (const huge of [false, true]) {
            const opened = await open(url, huge);
            const what = `${name}, ${huge ? `a ${side} × ${side} PNG` : 'the texture'}`;
            if (huge)
                console.log(
                    `${what}: loaded in ${(opened.loaded / 1000).toFixed(1)} s, longest task ${opened.loadLongest.toFixed(0)} ms`,
                );
            pages.push({ name: what, ...opened, times: { save: [], saveLong: [], copy: [], copyLong: [] } });
        }
    }
    for (let round = 0; round < rounds; ++round) {
        // Alternated, so that a busier moment of the machine falls on each in turn.
        for (const opened of round % 2 ? [...pages].reverse() : pages) {
            const result = await measure(opened.page);
            if (!result.text.startsWith('Papiro copiato')) throw new Error(`${opened.name}: ${result.text}`);
            for (const key of /** @type {const} */ (['save', 'saveLong', 'copy', 'copyLong']))
                opened.times[key].push(result[key]);
        }
    }
    const ms = (/** @type {number} */ value) => `${value.toFixed(0)} ms`;
    console.log(`Medians of ${rounds} runs (longest task: median, and the most in any run):`);
    console.log('| build, background | save PNG 4× | its longest task | "Copia" | its longest task |');
    console.log('|---|---|---|---|---|');
    for (const { name, times } of pages) {
        console.log(
            `| ${name} | ${ms(median(times.save))} | ${ms(median(times.saveLong))} (${ms(Math.max(...times.saveLong))}) | ${ms(median(times.copy))} | ${ms(median(times.copyLong))} (${ms(Math.max(...times.copyLong))}) |`,
        );
    }
    for (const { context } of pages) await context.close();
} finally {
    await browser.close();
    for (const { server } of servers) {
        server.closeAllConnections();
        server.close();
    }
}
