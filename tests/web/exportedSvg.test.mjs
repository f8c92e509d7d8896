// The SVG the command line writes, opened in Chromium as a web page opens a
// picture (an <img>), against the command line's PNG of the same text and
// background: every kind of background the SVG embeds (the standard papyrus,
// a photo, a picture of few colours with transparency) must be drawn where
// and as the PNG shows it. The browser's own test page is not needed.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';
import { chromiumFlags, desktopProgram } from './harness.mjs';

/**
 * How far the SVG drawn by Chromium may be from the PNG drawn by Qt. Glyph
 * edges are antialiased each their own way, and a photo travels in the SVG
 * as a JPEG at the size it is drawn. Compared through a 3 × 3 average of
 * their brightness, at most 28 pixels were measured more than 48 levels
 * apart (on the standard papyrus, at glyph edges); the mean over all
 * channels at most 3.7 levels (on the photo, whose grain the JPEG smooths;
 * 1.5 on the others); each probe, a 9 × 9 average, at most 2 levels apart
 * in any channel. An SVG drawn without its background was measured 131
 * levels apart on average, with every probe over 160.
 */
const Tolerance = { level: 48, pixels: 150, mean: 6, probe: 12 };

/** Places compared on their own, as fractions of the width and height. */
const probes = [
    [0.05, 0.05],
    [0.5, 0.08],
    [0.95, 0.05],
    [0.3, 0.5],
    [0.72, 0.45],
    [0.05, 0.95],
    [0.5, 0.92],
    [0.95, 0.95],
];

/** @type {import('playwright-core').Browser} */
let browser;
/** @type {import('playwright-core').Page} */
let page;
/** @type {string} */
let scratch;

before(async () => {
    browser = await chromium.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        headless: true,
        args: chromiumFlags,
    });
    page = await browser.newPage();
    scratch = mkdtempSync(join(tmpdir(), 'nerumbo-svg-'));
});
after(async () => {
    await browser?.close();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
});

/**
 * A background made by the browser's canvas, as a PNG.
 * @param {'photo' | 'few colours'} kind
 */
async function background(kind) {
    const base64 = await page.evaluate(async (kind) => {
        const [width, height] = kind === 'photo' ? [900, 600] : [300, 200];
        const canvas = new OffscreenCanvas(width, height);
        const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
        const image = context.createImageData(width, height);
        let seed = 12345;
        const noise = () => {
            seed = (seed * 1103515245 + 12345) % 2147483648;
            return (seed / 2147483648 - 0.5) * 24;
        };
        for (let y = 0; y < height; ++y) {
            for (let x = 0; x < width; ++x) {
                const i = 4 * (y * width + x);
                if (kind === 'photo') {
                    // Sky over a hill, smooth with grain, as a camera sees them.
                    const hill = y > height * (0.55 + 0.1 * Math.sin(x / 90));
                    const light = 1 - y / height / 2;
                    const base = hill ? [70, 120 + 40 * Math.sin(x / 37), 40] : [90 * light, 150 * light, 235 * light];
                    for (let c = 0; c < 3; ++c) image.data[i + c] = base[c] + noise();
                    image.data[i + 3] = 255;
                } else {
                    // Four bands of flat colour, the middle of the picture clear.
                    const band = Math.floor((4 * x) / width);
                    const colours = [
                        [200, 30, 30],
                        [30, 160, 60],
                        [40, 60, 200],
                        [240, 200, 40],
                    ];
                    const clear = Math.abs(x - width / 2) < width / 6 && Math.abs(y - height / 2) < height / 4;
                    image.data.set([...colours[band], clear ? 0 : 255], i);
                }
            }
        }
        context.putImageData(image, 0, 0);
        const blob = await canvas.convertToBlob({ type: 'image/png' });
        const bytes = new Uint8Array(await blob.arrayBuffer());
        let binary = '';
        for (const byte of bytes) binary += String.fromCharCode(byte);
        return btoa(binary);
    }, kind);
    const file = join(scratch, `${kind.replace(' ', '-')}.png`);
    writeFileSync(file, Buffer.from(base64, 'base64'));
    return file;
}

/**
 * The command line's picture of the text on the background, as a file of the type.
 * @param {string} text
 * @param {string[]} papyrus  the background's options
 * @param {'png' | 'svg'} type
 */
function written(text, papyrus, type) {
    const file = join(scratch, `papiro.${type}`);
    const scale = type === 'png' ? ['--scale', '1'] : [];
    execFileSync(desktopProgram(), ['--text', text, ...papyrus, ...scale, '--output', file], {
        env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
        stdio: ['ignore', 'ignore', 'pipe'],
    });
    return readFileSync(file);
}

/**
 * The SVG drawn by Chromium as an <img> of its own size, against the PNG:
 * the overall difference and the probes'. Rejects when the SVG does not load.
 * @param {Buffer} svg
 * @param {Buffer} png
 */
function compare(svg, png) {
    return page.evaluate(
        async ({ svg, png, level, probes }) => {
            /** @param {string} source */
            const pixels = async (source) => {
                const image = new Image();
                image.src = source;
                await image.decode();
                const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
                const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
                context.drawImage(image, 0, 0);
                return context.getImageData(0, 0, image.naturalWidth, image.naturalHeight);
            };
            const [x, y] = await Promise.all([
                pixels(`data:image/svg+xml;base64,${svg}`),
                pixels(`data:image/png;base64,${png}`),
            ]);
            if (x.width !== y.width || x.height !== y.height)
                return {
                    sizes: [
                        [x.width, x.height],
                        [y.width, y.height],
                    ],
                    over: Infinity,
                    mean: 255,
                    probes: [],
                };
            const { width, height } = x;
            let total = 0;
            for (let i = 0; i < x.data.length; i += 4) {
                for (let c = 0; c < 3; ++c) total += Math.abs(x.data[i + c] - y.data[i + c]);
            }
            /** @param {ImageData} image @param {number} px @param {number} py @param {number} reach */
            const average = (image, px, py, reach) => {
                const sum = [0, 0, 0];
                let count = 0;
                for (let r = Math.max(0, py - reach); r <= Math.min(height - 1, py + reach); ++r) {
                    for (let c = Math.max(0, px - reach); c <= Math.min(width - 1, px + reach); ++c) {
                        for (let k = 0; k < 3; ++k) sum[k] += image.data[4 * (r * width + c) + k];
                        ++count;
                    }
                }
                return sum.map((s) => s / count);
            };
            /** Brightness averaged over each pixel's 3 × 3 neighbourhood. @param {ImageData} image */
            const smoothed = (image) => {
                const light = new Float32Array(width * height);
                for (let i = 0; i < light.length; ++i)
                    light[i] = (image.data[4 * i] + image.data[4 * i + 1] + image.data[4 * i + 2]) / 3;
                const out = new Float32Array(width * height);
                for (let r = 0; r < height; ++r) {
                    for (let c = 0; c < width; ++c) {
                        let sum = 0;
                        let count = 0;
                        for (let dr = Math.max(0, r - 1); dr <= Math.min(height - 1, r + 1); ++dr) {
                            for (let dc = Math.max(0, c - 1); dc <= Math.min(width - 1, c + 1); ++dc) {
                                sum += light[dr * width + dc];
                                ++count;
                            }
                        }
                        out[r * width + c] = sum / count;
                    }
                }
                return out;
            };
            const [p, q] = [smoothed(x), smoothed(y)];
            let over = 0;
            for (let i = 0; i < p.length; ++i) {
                if (Math.abs(p[i] - q[i]) > level) ++over;
            }
            const places = probes.map(([fx, fy]) => {
                const [px, py] = [Math.round(fx * (width - 1)), Math.round(fy * (height - 1))];
                const [a, b] = [average(x, px, py, 4), average(y, px, py, 4)];
                return {
                    at: [px, py],
                    svg: a.map(Math.round),
                    png: b.map(Math.round),
                    worst: Math.max(...a.map((v, k) => Math.abs(v - b[k]))),
                };
            });
            return { sizes: [[width, height]], over, mean: total / (width * height * 3), probes: places };
        },
        { svg: svg.toString('base64'), png: png.toString('base64'), level: Tolerance.level, probes },
    );
}

/** @param {Awaited<ReturnType<typeof compare>>} result */
function checkAlike(result) {
    assert.deepEqual(result.sizes, [[1080, 722]], 'both 1080 × 722');
    assert.ok(result.mean <= Tolerance.mean, `mean difference ${result.mean.toFixed(2)} levels`);
    assert.ok(result.over <= Tolerance.pixels, `${result.over} pixels differ by more than ${Tolerance.level} levels`);
    for (const probe of result.probes)
        assert.ok(probe.worst <= Tolerance.probe, `at ${probe.at}: SVG ${probe.svg}, PNG ${probe.png}`);
}

const text = 'Nel mezzo del cammin di nostra vita mi ritrovai per una selva oscura, ché la diritta via era smarrita.';

/**
 * Each background with the type the SVG embeds it as, so that both kinds of
 * embedded picture are drawn.
 * @type {{name: string, papyrus: () => Promise<string[]>, embeds: string}[]}
 */
const backgrounds = [
    { name: 'the standard papyrus', papyrus: async () => [], embeds: 'jpeg' },
    { name: 'a photo', papyrus: async () => ['--papyrus', await background('photo')], embeds: 'jpeg' },
    {
        name: 'a picture of few colours with a clear part',
        papyrus: async () => ['--papyrus', await background('few colours')],
        embeds: 'png',
    },
];

for (const row of backgrounds) {
    test(`SVG drawn by Chromium like the PNG: ${row.name}`, { timeout: 60000 }, async () => {
        const papyrus = await row.papyrus();
        const svg = written(text, papyrus, 'svg');
        assert.match(svg.toString('latin1'), new RegExp(`<image [^>]*href="data:image/${row.embeds};base64,`));
        const result = await compare(svg, written(text, papyrus, 'png'));
        checkAlike(result);
    });
}

// The comparison fails an SVG whose background does not decode, which the
// browser draws without it.
test('an SVG whose background is broken is told apart', { timeout: 60000 }, async () => {
    const papyrus = ['--papyrus', await background('photo')];
    const svg = written(text, papyrus, 'svg').toString('latin1');
    const broken = svg.replace(/(href="data:image\/[a-z]+;base64,)[A-Za-z0-9+/]{400}/, '$1');
    assert.notEqual(broken, svg, 'the SVG embeds its background');
    const result = await compare(Buffer.from(broken, 'latin1'), written(text, papyrus, 'png'));
    assert.throws(() => checkAlike(result));
});
