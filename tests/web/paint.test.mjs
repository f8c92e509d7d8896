// Saving and copying draw the papyrus's PNG in a worker: the same picture
// the page draws itself where no worker can, and the page's thread never
// held up for long while it is made, whatever the background.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { start } from './harness.mjs';
import { openPage } from './open.mjs';
import { bilevelPng } from './pictures.mjs';

/** @type {Awaited<ReturnType<typeof start>>} */
let site;

before(async () => {
    site = await start();
});
after(async () => {
    await site?.close();
});

/**
 * A page with the sample on the papyrus, and the workers it starts.
 * @param {boolean} withWorker  false: a browser where the page cannot draw in a worker
 */
async function samplePage(withWorker) {
    const opened = await openPage(site.browser, site.url, { permissions: ['clipboard-read', 'clipboard-write'] });
    /** @type {string[]} */
    const workers = [];
    opened.page.on('worker', (worker) => workers.push(worker.url()));
    if (!withWorker) {
        await opened.context.addInitScript(() => {
            // @ts-expect-error a browser without it
            delete globalThis.OffscreenCanvas;
        });
        await opened.page.reload();
        await opened.page.waitForSelector('html[data-ready]');
    }
    await opened.page.click('#traduci');
    return { ...opened, workers };
}

/**
 * "Salva immagine…" as PNG at `scale`: the file's bytes.
 * @param {import('playwright-core').Page} page
 * @param {number} scale
 */
async function savePng(page, scale) {
    await page.click('[data-command="salvaImmagine1"]');
    await page.check('#SalvaImmagine input[value="png"]');
    await page.selectOption('#SalvaImmagine select[name="scala"]', String(scale));
    const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.click('#SalvaImmagine button[type="submit"]'),
    ]);
    const path = await download.path();
    assert.ok(path);
    return readFileSync(path);
}

/**
 * Makes `file` the background and waits until it shows.
 * @param {import('playwright-core').Page} page
 * @param {{name: string, mimeType: string, buffer: Buffer}} file
 */
async function choosePicture(page, file) {
    const shown = await page.$eval('#sfondo', (image) => /** @type {HTMLImageElement} */ (image).currentSrc);
    await page.setInputFiles('#ApriSfondo', file);
    await page.waitForFunction(
        (old) => /** @type {HTMLImageElement} */ (document.getElementById('sfondo')).currentSrc !== old,
        shown,
        { timeout: 120000 },
    );
    assert.equal(await page.isVisible('#ErrorReport'), false, `${file.name} accepted`);
}

/**
 * A PNG the browser makes: a gradient that fades out to the right, so the
 * papyrus's white shows through.
 * @param {import('playwright-core').Page} page
 */
async function fadingPng(page) {
    const base64 = await page.evaluate(async () => {
        const canvas = new OffscreenCanvas(300, 200);
        const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
        const gradient = context.createLinearGradient(0, 0, 300, 0);
        gradient.addColorStop(0, 'rgba(160, 40, 20, 1)');
        gradient.addColorStop(1, 'rgba(20, 60, 160, 0)');
        context.fillStyle = gradient;
        context.fillRect(0, 0, 300, 200);
        const bytes = new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer());
        return btoa(Array.from(bytes, (byte) => String.fromCharCode(byte)).join(''));
    });
    return { name: 'sfumato.png', mimeType: 'image/png', buffer: Buffer.from(base64, 'base64') };
}

/**
 * How two PNGs differ, decoded by the browser: their sizes, how many pixels
 * differ at all and by how many levels the worst channel does.
 * @param {import('playwright-core').Page} page
 * @param {Buffer} a
 * @param {Buffer} b
 */
function difference(page, a, b) {
    return page.evaluate(
        async ({ a, b }) => {
            /** @param {string} base64 */
            const pixels = async (base64) => {
                const bitmap = await createImageBitmap(
                    new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))]),
                );
                const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
                const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
                context.drawImage(bitmap, 0, 0);
                return context.getImageData(0, 0, bitmap.width, bitmap.height);
            };
            const [x, y] = await Promise.all([pixels(a), pixels(b)]);
            const sizes = [
                [x.width, x.height],
                [y.width, y.height],
            ];
            if (x.data.length !== y.data.length) return { sizes, differing: Infinity, worst: 255 };
            let differing = 0;
            let worst = 0;
            for (let i = 0; i < x.data.length; i += 4) {
                let most = 0;
                for (let c = 0; c < 4; ++c) most = Math.max(most, Math.abs(x.data[i + c] - y.data[i + c]));
                if (most > 0) ++differing;
                worst = Math.max(worst, most);
            }
            return { sizes, differing, worst };
        },
        { a: a.toString('base64'), b: b.toString('base64') },
    );
}

/**
 * The worker's drawing may round a stretched background's colours and a
 * glyph's edge differently from the page's by a level or two (measured at
 * most 2, in half the pixels of the texture at 4×); a glyph or a separator
 * missing or moved, or a background missing or misplaced, changes pixels by
 * tens of levels and more.
 */
const MostLevels = 4;

const Drawings = [
    { name: 'the texture at 1×', scale: 1 },
    { name: 'the texture at 4×', scale: 4 },
    { name: 'no papyrus at 4×', scale: 4, papyrusOff: true },
    { name: 'a chosen picture that fades out, at 2×', scale: 2, fading: true },
];

test('the PNG the worker draws is the one the page draws without a worker', { timeout: 300000 }, async () => {
    const inWorker = await samplePage(true);
    const inPage = await samplePage(false);
    const fading = await fadingPng(inWorker.page);
    for (const row of Drawings) {
        for (const { page } of [inWorker, inPage]) {
            if (row.papyrusOff) await page.click('[data-command="PapiroOFF1"]');
            if (row.fading) {
                await page.click('[data-command="PapiroON1"]');
                await choosePicture(page, fading);
            }
        }
        const drawn = await savePng(inWorker.page, row.scale);
        const reference = await savePng(inPage.page, row.scale);
        const result = await difference(inWorker.page, drawn, reference);
        const size = [1080 * row.scale, 722 * row.scale];
        assert.deepEqual(result.sizes, [size, size], row.name);
        assert.ok(
            result.worst <= MostLevels,
            `${row.name}: ${result.differing} pixels differ, by up to ${result.worst} levels`,
        );
    }
    // Otherwise both would be the page's own drawing.
    assert.ok(
        inWorker.workers.some((url) => url.endsWith('/paint-worker.mjs')),
        `the worker drew: ${inWorker.workers}`,
    );
    assert.deepEqual(
        inPage.workers.filter((url) => url.endsWith('/paint-worker.mjs')),
        [],
        'the page drew',
    );
    for (const { context, errors } of [inWorker, inPage]) {
        assert.deepEqual(errors, []);
        await context.close();
    }
});

/** The longest the page's thread may be held up: what a user notices as a stall. */
const LongestTask = 200;
/**
 * Each case is tried up to this many times and its best try counts. The
 * machine the tests run on may be shared and busy: a task of a few
 * milliseconds may then be descheduled and last hundreds, now and then, and
 * the browser's own clipboard work for "Copia" (some 50 to 130 ms a copy at
 * 1× on a 2-core machine with a load of 18) stretches with it. Drawing and
 * encoding twelve million pixels on the page's thread holds it up for 400 ms
 * and more on every try, even on an idle machine (1.5 s there at that load).
 */
const Tries = 5;

test(
    'saving at 4× and copying never hold up the page for long, over the texture or a picture larger than is drawn',
    { timeout: 600000 },
    async () => {
        const { context, page, errors } = await samplePage(true);
        await page.evaluate(() => {
            const longest = { value: 0 };
            Object.defineProperty(window, 'longestTask', { value: longest });
            new PerformanceObserver((list) => {
                for (const entry of list.getEntries()) longest.value = Math.max(longest.value, entry.duration);
            }).observe({ type: 'longtask' });
        });
        const rows = [
            { name: 'the texture' },
            {
                name: 'a picture larger than the papyrus is drawn, reduced',
                picture: { name: 'grande.png', mimeType: 'image/png', buffer: bilevelPng(6000, 4000) },
            },
        ];
        for (const row of rows) {
            if (row.picture) await choosePicture(page, row.picture);
            /** @type {number[]} */
            const tries = [];
            while (tries.length < Tries && !(Math.min(...tries) < LongestTask)) {
                // Whatever ran before (the picture's loading) is over.
                await page.waitForTimeout(300);
                await page.evaluate(() => {
                    /** @type {any} */ (window).longestTask.value = 0;
                    const notice = document.querySelector('#avviso .messaggio');
                    if (notice) notice.textContent = '';
                });
                const saved = await savePng(page, 4);
                assert.equal(saved.readUInt32BE(16), 4320, `${row.name}: saved at 4×`);
                await page.click('[data-command="copia1"]');
                await page.waitForFunction(
                    () =>
                        document.querySelector('#avviso .messaggio')?.textContent?.startsWith('Papiro copiato') ||
                        document.querySelector('#ErrorReport[open]'),
                );
                assert.equal(await page.isVisible('#ErrorReport'), false, `${row.name}: copied`);
                // A long task is reported once it has ended.
                await page.waitForTimeout(300);
                tries.push(await page.evaluate(() => /** @type {any} */ (window).longestTask.value));
            }
            assert.ok(
                Math.min(...tries) < LongestTask,
                `${row.name}: the longest task of each try ${tries.map((ms) => ms.toFixed(0)).join(', ')} ms`,
            );
        }
        assert.deepEqual(errors, []);
        await context.close();
    },
);
