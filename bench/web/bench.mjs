// node bench/web/bench.mjs [ROUNDS]: the web page against its floor, in one
// headless Chromium, runs paired and alternated, ratios of medians.
//  - navigation → papyrus painted with the 360-character sample, against a
//    floor page: plain HTML with the same texture, rules and 360 glyph
//    drawings at fixed places, no script;
//  - a 360-character translation in the page, against the floor putting its
//    360 glyphs on the papyrus;
//  - bytes the server sends for a first visit (until the offline copy is
//    made) and for a second one.
// Needs the built site (bash scripts/web.sh --build-only) and npm ci.

import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { chromiumFlags, root, site } from '../../tests/web/harness.mjs';
import { serve } from '../../web/tools/serve.mjs';

const rounds = Number(process.argv[2] ?? 7);

function sample() {
    const ui = readFileSync(join(root, 'windows', 'TextWindow.ui'), 'utf8');
    const match = /<property name="plainText">\s*<string[^>]*>([\s\S]*?)<\/string>/.exec(ui);
    if (!match) throw new Error('no sample in TextWindow.ui');
    return match[1]
        .replace(/&apos;/g, "'")
        .replace(/&quot;/g, '"')
        .replace(/&lt;/g, '<')
        .replace(/&gt;/g, '>')
        .replace(/&amp;/g, '&')
        .replace(/\n/g, '\r\n');
}

/** @param {number[]} values */
function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

const text = sample();
const folder = mkdtempSync(join(tmpdir(), 'nerumbo-bench-'));
cpSync(site, folder, { recursive: true });
const { server, url, bytesSent } = await serve(folder, 0);
const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: chromiumFlags,
});

try {
    // The floor's cells come from the core, once, so both draw the same papyrus.
    const probe = await (await browser.newContext()).newPage();
    await probe.goto(url);
    const { cells, separators, names } = await probe.evaluate(async (text) => {
        const { loadCore } = await import('./js/core.mjs');
        const core = await loadCore();
        return {
            cells: core.layoutText(text, core.papyrus.height),
            separators: core.papyrus.separators,
            names: core.glyphNames,
        };
    }, text);
    await probe.context().close();
    const glyphs = cells
        .map(
            (c) =>
                `<svg style="left:${c.left}px;top:${c.top}px"><use href="img/glyphs.svg#g-${names[c.glyph]}"/></svg>`,
        )
        .join('');
    const rules = separators
        .map((r) => `<i style="left:${r.x}px;top:${r.y}px;width:${r.width}px;height:${r.height}px"></i>`)
        .join('');
    writeFileSync(
        join(folder, 'floor.html'),
        `<!doctype html><html><head><meta charset="utf-8"><title>floor</title><style>
#p{position:relative;width:1080px;height:722px;background:url(img/papyrus.webp)}
#p>*,#g>*{position:absolute}#p i{background:#000;border-radius:2px}#g svg{width:40px;height:40px}
</style></head><body><div id="p">${rules}<div id="g">${glyphs}</div></div></body></html>`,
    );

    /** @type {{page: number[], floor: number[], pageTranslate: number[], floorDraw: number[]}} */
    const times = { page: [], floor: [], pageTranslate: [], floorDraw: [] };
    for (let round = 0; round < rounds; ++round) {
        // The page: from navigation to the sample painted.
        {
            const page = await (await browser.newContext()).newPage();
            await page.goto(url, { waitUntil: 'load' });
            const [load, translate] = await page.evaluate(async (text) => {
                // Two animation frames after a change: it has been painted.
                /** @returns {Promise<number>} */
                const paint = () =>
                    new Promise((done) =>
                        requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now()))),
                    );
                // The page binds its button once the core and the drawings are in.
                const root = document.documentElement;
                if (!root.dataset.ready)
                    await new Promise((done) =>
                        new MutationObserver(done).observe(root, { attributeFilter: ['data-ready'] }),
                    );
                const textBox = /** @type {HTMLTextAreaElement} */ (document.getElementById('Testo'));
                const papyrus = /** @type {HTMLElement} */ (document.getElementById('Papiro'));
                // The page may draw after the click returns: wait for its
                // papyrus to change, then for that to be painted.
                const changed = new Promise((done) => {
                    const observer = new MutationObserver(() => {
                        observer.disconnect();
                        done(undefined);
                    });
                    observer.observe(papyrus, { childList: true, subtree: true, attributes: true });
                    setTimeout(done, 5000);
                });
                const start = performance.now();
                textBox.value = text;
                document.getElementById('traduci')?.click();
                await changed;
                const end = await paint();
                const cells = papyrus.querySelectorAll('[role="img"][aria-label]').length;
                if (cells !== 360) throw new Error(`the page shows ${cells} cells, not 360`);
                return [end, end - start];
            }, text);
            times.page.push(load);
            times.pageTranslate.push(translate);
            await page.context().close();
        }
        // The floor: from navigation to painted, then its glyphs put back.
        {
            const page = await (await browser.newContext()).newPage();
            await page.goto(`${url}floor.html`, { waitUntil: 'load' });
            const [load, draw] = await page.evaluate(async () => {
                /** @returns {Promise<number>} */
                const paint = () =>
                    new Promise((done) =>
                        requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now()))),
                    );
                const load = await paint();
                const layer = /** @type {HTMLElement} */ (document.getElementById('g'));
                const markup = layer.innerHTML;
                layer.innerHTML = '';
                await paint();
                const start = performance.now();
                layer.innerHTML = markup;
                return [load, (await paint()) - start];
            });
            times.floor.push(load);
            times.floorDraw.push(draw);
            await page.context().close();
        }
    }

    // Bytes: a first visit until the offline copy is in place, then a second.
    const context = await browser.newContext();
    const page = await context.newPage();
    const before = bytesSent();
    await page.goto(url, { waitUntil: 'load' });
    await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        await new Promise((done) => setTimeout(done, 1000));
    });
    const first = bytesSent() - before;
    const between = bytesSent();
    const again = await context.newPage();
    await again.goto(url, { waitUntil: 'load' });
    await again.evaluate(() => new Promise((done) => setTimeout(done, 1000)));
    const second = bytesSent() - between;
    await context.close();

    const row = (
        /** @type {string} */ name,
        /** @type {number} */ page,
        /** @type {number} */ floor,
        /** @type {number} */ target,
    ) => `| ${name} | ${page.toFixed(1)} ms | ${floor.toFixed(1)} ms | ${(page / floor).toFixed(2)}× | ≤ ${target}× |`;
    console.log(`Medians of ${rounds} paired runs, Chromium headless:`);
    console.log('| measure | page | floor | ratio | target |\n|---|---|---|---|---|');
    console.log(row('navigation → sample painted', median(times.page), median(times.floor), 1.3));
    console.log(row('360-character translation', median(times.pageTranslate), median(times.floorDraw), 1.3));
    console.log(`| first visit, bytes sent | ${(first / 1024).toFixed(1)} KB | | | ≤ 200 KB |`);
    console.log(`| second visit, bytes sent | ${second} B | | | 0 |`);
} finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
    rmSync(folder, { recursive: true, force: true });
}
