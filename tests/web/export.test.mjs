// The papyrus the page saves against the one the desktop's command line
// writes for the same text and background: the two front ends must draw the
// same picture. The desktop draws its glyph bitmaps at scale 1 where the
// page draws the vector drawings they were made from, and the page's texture
// is the compressed copy of the desktop's: edges of glyphs and fibres may
// differ a little, nothing else may.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { desktopProgram, start, watchedPage } from './harness.mjs';

/**
 * How far the two pictures may differ. Bitmap edges against antialiased
 * vector edges differ by up to a whole level range in single pixels, so the
 * pictures are compared through a 3 × 3 average of their brightness: there
 * the glyph edges measured at most 70 levels apart in at most 10 pixels,
 * while a picture one pixel out of place makes tens of thousands of pixels
 * differ by more than 64 levels and a single thin glyph one pixel out of
 * place about a hundred. The mean over all channels (measured at most 4.1, on
 * a full papyrus, from the glyph edges) catches a wrong or missing
 * background, which moves it by 40 levels and more.
 */
const Tolerance = { level: 64, pixels: 40, mean: 6 };

const cases = [
    {
        name: 'accents, capitals, a blank and skipped characters on the papyrus',
        text: "Se la città d'Erakleous risorgerà, il male scomparirà per sempre.",
        papyrus: true,
    },
    {
        name: 'several columns and a line break with the papyrus off',
        text: "Ogni segno è una porta,\nogni parola un passo verso l'antica luce. Chi scrive con fede vedrà le mura.",
        papyrus: false,
    },
    { name: 'a full papyrus, the last columns beyond the edge', text: 'gnomo '.repeat(61), papyrus: true },
];

/** @type {Awaited<ReturnType<typeof start>>} */
let site;
/** @type {string} */
let scratch;

before(async () => {
    site = await start();
    scratch = mkdtempSync(join(tmpdir(), 'nerumbo-export-'));
});
after(async () => {
    await site?.close();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
});

/**
 * Compares two PNG files in the browser, which decodes both the same way.
 * @param {import('playwright-core').Page} page
 * @param {Buffer} a
 * @param {Buffer} b
 */
function compare(page, a, b) {
    return page.evaluate(
        async ({ a, b, level }) => {
            /** @param {string} base64 */
            const pixels = async (base64) => {
                const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
                const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
                const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
                const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
                context.drawImage(bitmap, 0, 0);
                return context.getImageData(0, 0, bitmap.width, bitmap.height);
            };
            const [x, y] = await Promise.all([pixels(a), pixels(b)]);
            if (x.width !== y.width || x.height !== y.height)
                return {
                    sizes: [
                        [x.width, x.height],
                        [y.width, y.height],
                    ],
                    over: Infinity,
                    worst: 255,
                    mean: 255,
                };
            const { width, height } = x;
            let total = 0;
            for (let i = 0; i < x.data.length; i += 4) {
                for (let c = 0; c < 3; ++c) total += Math.abs(x.data[i + c] - y.data[i + c]);
            }
            /** Brightness averaged over each pixel's 3 × 3 neighbourhood. @param {ImageData} image */
            const smoothed = (image) => {
                const light = new Float32Array(width * height);
                for (let i = 0; i < light.length; ++i)
                    light[i] = (image.data[4 * i] + image.data[4 * i + 1] + image.data[4 * i + 2]) / 3;
                const out = new Float32Array(width * height);
                for (let row = 0; row < height; ++row) {
                    for (let column = 0; column < width; ++column) {
                        let sum = 0;
                        let count = 0;
                        for (let dy = -1; dy <= 1; ++dy) {
                            for (let dx = -1; dx <= 1; ++dx) {
                                const r = row + dy;
                                const c = column + dx;
                                if (r >= 0 && c >= 0 && r < height && c < width) {
                                    sum += light[r * width + c];
                                    ++count;
                                }
                            }
                        }
                        out[row * width + column] = sum / count;
                    }
                }
                return out;
            };
            const [p, q] = [smoothed(x), smoothed(y)];
            let over = 0;
            let worst = 0;
            for (let i = 0; i < p.length; ++i) {
                const d = Math.abs(p[i] - q[i]);
                worst = Math.max(worst, d);
                if (d > level) ++over;
            }
            return { sizes: [[width, height]], over, worst, mean: total / (width * height * 3) };
        },
        { a: a.toString('base64'), b: b.toString('base64'), level: Tolerance.level },
    );
}

for (const row of cases) {
    test(
        `the papyrus on screen and its PNG at scale 1 like the command line's: ${row.name}`,
        { timeout: 60000 },
        async () => {
            const desktopFile = join(scratch, 'desktop.png');
            execFileSync(
                desktopProgram(),
                [
                    '--text',
                    row.text,
                    '--scale',
                    '1',
                    ...(row.papyrus ? [] : ['--papyrus', 'off']),
                    '--output',
                    desktopFile,
                ],
                { env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' }, stdio: ['ignore', 'ignore', 'pipe'] },
            );

            // A window large enough for the papyrus at its own size beside the text.
            const context = await site.browser.newContext({ locale: 'it-IT', viewport: { width: 1500, height: 1000 } });
            const { page, errors } = await watchedPage(context);
            await page.goto(site.url);
            await page.waitForSelector('html[data-ready]');
            await page.fill('#Testo', row.text);
            await page.click('#traduci');
            if (!row.papyrus) await page.click('[data-command="PapiroOFF1"]');
            // At zoom 1 the papyrus on screen is one page pixel per papyrus pixel.
            const screen = await page.locator('#Papiro').screenshot();
            await page.click('[data-command="salvaImmagine1"]');
            await page.check('#SalvaImmagine input[value="png"]');
            await page.selectOption('#SalvaImmagine select[name="scala"]', '1');
            const [download] = await Promise.all([
                page.waitForEvent('download'),
                page.click('#SalvaImmagine button[type="submit"]'),
            ]);
            assert.equal(download.suggestedFilename(), 'papiro.png');
            const pageFile = join(scratch, 'page.png');
            await download.saveAs(pageFile);

            const desktop = readFileSync(desktopFile);
            for (const [what, picture] of /** @type {const} */ ([
                ['the saved PNG', readFileSync(pageFile)],
                ['the screen', screen],
            ])) {
                const result = await compare(page, picture, desktop);
                assert.deepEqual(result.sizes, [[1080, 722]], `${what}: both 1080 × 722`);
                assert.ok(
                    result.over <= Tolerance.pixels,
                    `${what}: ${result.over} pixels differ by more than ${Tolerance.level} levels (worst ${result.worst.toFixed(0)})`,
                );
                assert.ok(result.mean <= Tolerance.mean, `${what}: mean difference ${result.mean.toFixed(2)} levels`);
            }
            assert.deepEqual(errors, []);
            await context.close();
        },
    );
}

test('PNG at the default scale is twice the papyrus, SVG is the papyrus at its size', { timeout: 60000 }, async () => {
    const context = await site.browser.newContext({ locale: 'it-IT' });
    const { page, errors } = await watchedPage(context);
    await page.goto(site.url);
    await page.waitForSelector('html[data-ready]');
    await page.fill('#Testo', 'Ciao Roma');
    await page.click('#traduci');

    /** @param {'png' | 'svg'} type */
    const save = async (type) => {
        await page.click('[data-command="salvaImmagine1"]');
        await page.check(`#SalvaImmagine input[value="${type}"]`);
        const [download] = await Promise.all([
            page.waitForEvent('download'),
            page.click('#SalvaImmagine button[type="submit"]'),
        ]);
        const file = join(scratch, download.suggestedFilename());
        await download.saveAs(file);
        return { name: download.suggestedFilename(), bytes: readFileSync(file) };
    };

    const png = await save('png');
    assert.equal(png.name, 'papiro.png');
    assert.deepEqual([png.bytes.readUInt32BE(16), png.bytes.readUInt32BE(20)], [2160, 1444]);

    const svg = await save('svg');
    assert.equal(svg.name, 'papiro.svg');
    const drawing = svg.bytes.toString('utf8');
    assert.match(drawing, /<svg[^>]* width="1080" height="722" viewBox="0 0 1080 722"/);
    // Self-contained: the background travels inside, and each glyph used is defined once.
    assert.match(
        drawing,
        /<image [^>]*xlink:href="data:image\/(png|jpeg|gif);base64,/,
        'a background other programs read',
    );
    assert.equal((drawing.match(/<use /g) ?? []).length, 8, 'one use per glyph of "Ciao Roma" but the blank');
    assert.equal((drawing.match(/<symbol id="g-a"/g) ?? []).length, 1);
    assert.equal((drawing.match(/<rect x=/g) ?? []).length, 20, 'the separators');
    assert.deepEqual(errors, []);
    await context.close();
});

test(
    'PDF: the papyrus at its size at 96 pixels to the inch, glyphs and separators as vectors, as the command line writes it',
    { timeout: 120000 },
    async () => {
        const context = await site.browser.newContext({ locale: 'it-IT' });
        const { page, errors } = await watchedPage(context);
        await page.goto(site.url);
        await page.waitForSelector('html[data-ready]');
        for (const row of cases.slice(0, 2)) {
            await page.fill('#Testo', row.text);
            await page.click('#traduci');
            await page.click(`[data-command="${row.papyrus ? 'PapiroON1' : 'PapiroOFF1'}"]`);
            await page.click('[data-command="salvaImmagine1"]');
            await page.check('#SalvaImmagine input[value="pdf"]');
            assert.equal(await page.isDisabled('#SalvaImmagine select[name="scala"]'), true, 'a PDF has no scale');
            const [download] = await Promise.all([
                page.waitForEvent('download'),
                page.click('#SalvaImmagine button[type="submit"]'),
            ]);
            assert.equal(download.suggestedFilename(), 'papiro.pdf');
            const pageFile = join(scratch, 'page.pdf');
            await download.saveAs(pageFile);
            const desktopFile = join(scratch, 'desktop.pdf');
            execFileSync(
                desktopProgram(),
                ['--text', row.text, ...(row.papyrus ? [] : ['--papyrus', 'off']), '--output', desktopFile],
                { env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' }, stdio: ['ignore', 'ignore', 'pipe'] },
            );

            /** @param {string} file */
            const pageSize = (file) => {
                const found = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(
                    execFileSync('pdfinfo', [file], { encoding: 'utf8' }),
                );
                return found ? [Number(found[1]), Number(found[2])] : [];
            };
            const [width, height] = pageSize(pageFile);
            assert.deepEqual([width, height], [810, 541.5], `${row.name}: 1080 × 722 pixels at 96 to the inch`);
            const [desktopWidth, desktopHeight] = pageSize(desktopFile);
            assert.ok(
                Math.abs(width - desktopWidth) <= 1 && Math.abs(height - desktopHeight) <= 1,
                `${row.name}: the desktop's page is ${desktopWidth} × ${desktopHeight}`,
            );
            // Only the background is a picture; without it there is none.
            const pictures = execFileSync('pdfimages', ['-list', pageFile], { encoding: 'utf8' })
                .trim()
                .split('\n')
                .slice(2);
            assert.equal(pictures.length, row.papyrus ? 1 : 0, `${row.name}: ${pictures.join('\n')}`);

            // Both drawn by the same reader at 96 dpi, they are the same picture;
            // the desktop's page is up to half a point taller (Qt's page boxes
            // are whole points) and its drawing stretched over it, which moves
            // the lowest edges by up to 0.7 pixels: measured 80 pixels over the
            // level, where a misplaced background or glyph column makes thousands.
            const pdfTolerance = { ...Tolerance, pixels: 160 };
            /** @param {string} file */
            const drawn = (file) => {
                execFileSync('pdftoppm', [
                    '-scale-to-x',
                    '1080',
                    '-scale-to-y',
                    '722',
                    '-png',
                    '-singlefile',
                    file,
                    `${file}-drawn`,
                ]);
                return readFileSync(`${file}-drawn.png`);
            };
            const result = await compare(page, drawn(pageFile), drawn(desktopFile));
            assert.deepEqual(result.sizes, [[1080, 722]]);
            assert.ok(
                result.over <= pdfTolerance.pixels,
                `${row.name}: ${result.over} pixels differ by more than ${Tolerance.level} levels (worst ${result.worst.toFixed(0)})`,
            );
            assert.ok(
                result.mean <= pdfTolerance.mean,
                `${row.name}: mean difference ${result.mean.toFixed(2)} levels`,
            );
        }
        assert.deepEqual(errors, []);
        await context.close();
    },
);
