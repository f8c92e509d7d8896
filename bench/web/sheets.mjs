// node bench/web/sheets.mjs [ROUNDS]: a 30-name class's sheets as a PDF made
// in the page, in one headless Chromium, from the click to the download:
//  - on a fresh page, so the PDF writer is fetched and compiled on the way;
//  - again on the same page;
// paired with the papyrus's own PDF ("Salva immagine…", PDF) from a fresh
// page of the same run as the floor, alternated, medians. The target is 2 s
// for the fresh page.
// Needs the built site (bash scripts/web.sh --build-only) and npm ci.

import { readFileSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { chromiumFlags, site } from '../../tests/web/harness.mjs';
import { serve } from '../../web/tools/serve.mjs';

const rounds = Number(process.argv[2] ?? 5);
const pupils = readFileSync(new URL('../../tests/fixtures/class30.txt', import.meta.url), 'utf8')
    .trim()
    .split('\n');

/** @param {number[]} values */
function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

const { server, url } = await serve(site, 0);
const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: chromiumFlags,
});

/**
 * Milliseconds from a click to the download it starts.
 * @param {import('playwright-core').Page} page
 * @param {string} selector
 */
async function timedDownload(page, selector) {
    const start = Date.now();
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
    const took = Date.now() - start;
    await download.delete();
    return took;
}

/** @param {import('playwright-core').Browser} browser */
async function freshPage(browser) {
    const context = await browser.newContext({ acceptDownloads: true, locale: 'it-IT' });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForSelector('html[data-ready]');
    return { context, page };
}

try {
    /** @type {{fresh: number[], again: number[], floor: number[]}} */
    const times = { fresh: [], again: [], floor: [] };
    for (let round = 0; round < rounds; ++round) {
        {
            const { context, page } = await freshPage(browser);
            await page.click('[data-command="schedeClasse1"]');
            await page.fill('#SchedeClasse textarea', pupils.join('\n'));
            times.fresh.push(await timedDownload(page, '#SchedeClasse [data-azione="pdf"]'));
            times.again.push(await timedDownload(page, '#SchedeClasse [data-azione="pdf"]'));
            await context.close();
        }
        {
            const { context, page } = await freshPage(browser);
            await page.click('[data-command="salvaImmagine1"]');
            await page.check('#SalvaImmagine input[value="pdf"]');
            times.floor.push(await timedDownload(page, '#SalvaImmagine button[type="submit"]'));
            await context.close();
        }
    }
    const floor = median(times.floor);
    console.log(`Medians of ${rounds} paired runs, Chromium headless:`);
    console.log('| measure | time | papyrus PDF (floor) | ratio | target |\n|---|---|---|---|---|');
    console.log(
        `| 30-name class PDF, fresh page | ${median(times.fresh)} ms | ${floor} ms | ${(median(times.fresh) / floor).toFixed(2)}× | ≤ 2000 ms |`,
    );
    console.log(
        `| 30-name class PDF, again | ${median(times.again)} ms | ${floor} ms | ${(median(times.again) / floor).toFixed(2)}× | |`,
    );
    console.log(`all: ${JSON.stringify(times)}`);
} finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
}
