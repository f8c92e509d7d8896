// "Cambia Papiro", "Papiro ON" and "Papiro OFF": a picture the browser
// decodes becomes the background; one it cannot decode, or a broken file,
// is refused with a message naming it, and the background it had stays.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { start } from './harness.mjs';
import { openPage } from './open.mjs';
import { Blue, bilevelPng, twoColourGif } from './pictures.mjs';

/** @type {Awaited<ReturnType<typeof start>>} */
let site;

before(async () => {
    site = await start();
});
after(async () => {
    await site?.close();
});

/**
 * A picture of a noisy gradient, encoded by the browser: its data runs the
 * whole file, so a cut anywhere loses pixels.
 * @param {import('playwright-core').Page} page
 * @param {string} type  image/png or image/jpeg
 * @param {number} width
 * @param {number} height
 */
async function noisy(page, type, width, height) {
    const base64 = await page.evaluate(async ({ type, width, height }) => {
        const canvas = new OffscreenCanvas(width, height);
        const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
        const pixels = context.createImageData(width, height);
        let seed = 7;
        for (let i = 0; i < pixels.data.length; i += 4) {
            seed = (seed * 1103515245 + 12345) % 2147483648;
            pixels.data.set([(i / 4) % 256, seed % 256, (seed >> 8) % 256, 255], i);
        }
        context.putImageData(pixels, 0, 0);
        const bytes = new Uint8Array(await (await canvas.convertToBlob({ type, quality: 0.9 })).arrayBuffer());
        let text = '';
        for (const byte of bytes)
            text += String.fromCharCode(byte);
        return btoa(text);
    }, { type, width, height });
    return Buffer.from(base64, 'base64');
}

/**
 * The first part of a file, as a broken download or copy leaves it.
 * @param {Buffer} bytes
 * @param {number} share  of its length
 */
function cut(bytes, share) {
    return bytes.subarray(0, Math.floor(bytes.length * share));
}

/**
 * A picture of one colour, encoded by the browser.
 * @param {import('playwright-core').Page} page
 * @param {string} type  image/png or image/jpeg
 * @param {number} width
 * @param {number} height
 * @param {string} colour
 */
async function encoded(page, type, width, height, colour) {
    const base64 = await page.evaluate(async ({ type, width, height, colour }) => {
        const canvas = new OffscreenCanvas(width, height);
        const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
        context.fillStyle = colour;
        context.fillRect(0, 0, width, height);
        const bytes = new Uint8Array(await (await canvas.convertToBlob({ type })).arrayBuffer());
        return btoa(String.fromCharCode(...bytes));
    }, { type, width, height, colour });
    return Buffer.from(base64, 'base64');
}

/** A valid baseline TIFF of 1 × 1 grey pixel, little-endian. */
function tiff() {
    const entries = [
        [256, 3, 1, 1], // width
        [257, 3, 1, 1], // height
        [258, 3, 1, 8], // bits per sample
        [259, 3, 1, 1], // no compression
        [262, 3, 1, 1], // black is zero
        [273, 4, 1, 8 + 2 + 8 * 12 + 4], // strip offset: right after the directory
        [278, 3, 1, 1], // rows per strip
        [279, 4, 1, 1], // strip bytes
    ];
    const bytes = Buffer.alloc(8 + 2 + entries.length * 12 + 4 + 1);
    bytes.write('II', 0, 'latin1');
    bytes.writeUInt16LE(42, 2);
    bytes.writeUInt32LE(8, 4);
    bytes.writeUInt16LE(entries.length, 8);
    entries.forEach(([tag, type, count, value], i) => {
        const at = 10 + i * 12;
        bytes.writeUInt16LE(tag, at);
        bytes.writeUInt16LE(type, at + 2);
        bytes.writeUInt32LE(count, at + 4);
        if (type === 3)
            bytes.writeUInt16LE(value, at + 8);
        else
            bytes.writeUInt32LE(value, at + 8);
    });
    bytes[bytes.length - 1] = 0x80;
    return bytes;
}

/** An enhanced metafile's header record alone: the type is plain from it. */
function emf() {
    const bytes = Buffer.alloc(108);
    bytes.writeUInt32LE(1, 0);
    bytes.writeUInt32LE(108, 4);
    bytes.write(' EMF', 40, 'latin1');
    return bytes;
}

const Svg = '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="40" height="30" fill="red"/></svg>';
const ForeignSvg = '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><foreignObject width="40" height="30">'
    + '<p xmlns="http://www.w3.org/1999/xhtml">testo</p></foreignObject></svg>';

/**
 * The background as shown: whether it is visible, which picture it shows
 * and that picture's width.
 * @param {import('playwright-core').Page} page
 */
function background(page) {
    return page.$eval('#sfondo', (image) => ({
        shown: !(/** @type {HTMLImageElement} */ (image).hidden),
        source: /** @type {HTMLImageElement} */ (image).currentSrc,
        width: /** @type {HTMLImageElement} */ (image).naturalWidth,
    }));
}

/**
 * "Cambia Papiro" from the visible button, the file given to the browser's chooser.
 * @param {import('playwright-core').Page} page
 * @param {{name: string, mimeType: string, buffer: Buffer}} file
 */
async function changePapyrus(page, file) {
    const [chooser] = await Promise.all([
        page.waitForEvent('filechooser'),
        page.click('[data-command="cambiaPapiro1"]'),
    ]);
    await chooser.setFiles(file);
}

test('pictures the browser decodes are shown; others are refused and the old background stays', { timeout: 180000 }, async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    const stored = await background(page);
    assert.equal(stored.width, 1080, 'the stored texture at start');

    const png = await encoded(page, 'image/png', 64, 48, '#c00000');
    const jpeg = await encoded(page, 'image/jpeg', 80, 60, '#0000c0');
    const corrupt = Buffer.concat([png.subarray(0, 40), Buffer.from('not the rest of a picture')]);
    const noisyPng = await noisy(page, 'image/png', 64, 48);
    const noisyJpeg = await noisy(page, 'image/jpeg', 64, 48);
    // Each row starts from the background the previous one left.
    const rows = [
        { file: { name: 'rosso.png', mimeType: 'image/png', buffer: png }, shownWidth: 64 },
        { file: { name: 'rotto.png', mimeType: 'image/png', buffer: corrupt }, message: '«rotto.png» non è un\'immagine leggibile. Lo sfondo resta quello di prima.' },
        { file: { name: 'blu.jpg', mimeType: 'image/jpeg', buffer: jpeg }, shownWidth: 80 },
        { file: { name: 'scansione.tif', mimeType: 'image/tiff', buffer: tiff() }, message: 'Questo browser non sa mostrare le immagini TIFF («scansione.tif»). Lo sfondo resta quello di prima.' },
        { file: { name: 'disegno.emf', mimeType: 'image/emf', buffer: emf() }, message: 'Questo browser non sa mostrare le immagini EMF («disegno.emf»). Lo sfondo resta quello di prima.' },
        { file: { name: 'vuoto.gif', mimeType: 'image/gif', buffer: Buffer.alloc(0) }, message: '«vuoto.gif» non è un\'immagine leggibile. Lo sfondo resta quello di prima.' },
        // The desktop reads no SVG, and a drawing can carry content that taints
        // the canvas the papyrus is saved from: refused by name and by content.
        { file: { name: 'disegno.svg', mimeType: 'image/svg+xml', buffer: Buffer.from(Svg) }, message: 'Questo browser non sa mostrare le immagini SVG («disegno.svg»). Lo sfondo resta quello di prima.' },
        { file: { name: 'figura', mimeType: 'image/svg+xml', buffer: Buffer.from(`\ufeff<?xml version="1.0"?>\n<!-- ${'commento '.repeat(20)}-->\n${ForeignSvg}`) }, message: 'Questo browser non sa mostrare le immagini SVG («figura»). Lo sfondo resta quello di prima.' },
        // Cut files, which a browser shows as far as they go.
        { file: { name: 'tagliato.png', mimeType: 'image/png', buffer: cut(noisyPng, 0.6) }, message: '«tagliato.png» non è un\'immagine leggibile. Lo sfondo resta quello di prima.' },
        { file: { name: 'tagliato.jpg', mimeType: 'image/jpeg', buffer: cut(noisyJpeg, 0.6) }, message: '«tagliato.jpg» non è un\'immagine leggibile. Lo sfondo resta quello di prima.' },
        { file: { name: 'tagliato.gif', mimeType: 'image/gif', buffer: cut(twoColourGif(60, 40), 0.6) }, message: '«tagliato.gif» non è un\'immagine leggibile. Lo sfondo resta quello di prima.' },
        { file: { name: 'intero.gif', mimeType: 'image/gif', buffer: twoColourGif(60, 40) }, shownWidth: 60 },
        // The desktop's limits: a side, the pixels in all (fewer for a GIF, decoded whole).
        { file: { name: 'enorme.png', mimeType: 'image/png', buffer: bilevelPng(20000, 20000) }, message: '«enorme.png» è troppo grande: 20.000 × 20.000 pixel, oltre il limite di 268.435.456 pixel in tutto. Lo sfondo resta quello di prima.' },
        { file: { name: 'striscia.png', mimeType: 'image/png', buffer: bilevelPng(70000, 2) }, message: '«striscia.png» è troppo grande: 70.000 × 2 pixel, oltre il limite di 65.535 pixel per lato. Lo sfondo resta quello di prima.' },
        { file: { name: 'enorme.gif', mimeType: 'image/gif', buffer: twoColourGif(10, 10, { screenWidth: 6000, screenHeight: 6000 }) }, message: '«enorme.gif» è troppo grande: 6000 × 6000 pixel, oltre il limite di 33.554.432 pixel in tutto. Lo sfondo resta quello di prima.' },
        { file: { name: 'ultimo.jpg', mimeType: 'image/jpeg', buffer: jpeg }, shownWidth: 80 },
    ];
    let before = stored;
    for (const row of rows) {
        await changePapyrus(page, row.file);
        const name = row.file.name;
        // Whichever comes first: a message, or a new picture shown.
        await page.waitForFunction((source) => document.querySelector('#ErrorReport[open]')
            || /** @type {HTMLImageElement} */ (document.getElementById('sfondo')).currentSrc !== source, before.source);
        if (row.shownWidth !== undefined) {
            await page.waitForFunction((width) => /** @type {HTMLImageElement} */ (document.getElementById('sfondo')).naturalWidth === width, row.shownWidth);
            const now = await background(page);
            assert.notEqual(now.source, before.source, `${name}: a new picture`);
            assert.equal(await page.isVisible('#ErrorReport'), false, `${name}: no message`);
            before = now;
        } else {
            assert.equal(await page.isVisible('#ErrorReport'), true, `${name}: refused`);
            assert.equal(await page.textContent('#ErrorReport .messaggio'), row.message, name);
            await page.click('#ErrorReport button');
            assert.equal(await page.isVisible('#ErrorReport'), false, `${name}: OK closes the message`);
            assert.deepEqual(await background(page), before, `${name}: the old background stays`);
        }
    }
    assert.deepEqual(errors, []);
    await context.close();
});

test('a picture larger than the papyrus is ever drawn is held at that size, and saving draws it', { timeout: 180000 }, async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    // The papyrus is 1080 × 722, drawn at most four times its size ("Salva immagine…" at 4×).
    await changePapyrus(page, { name: 'grande.png', mimeType: 'image/png', buffer: bilevelPng(9000, 7000) });
    await page.waitForFunction(() => !/** @type {HTMLImageElement} */ (document.getElementById('sfondo')).currentSrc.endsWith('papyrus.webp'), undefined, { timeout: 120000 });
    assert.equal(await page.isVisible('#ErrorReport'), false, 'accepted');
    assert.deepEqual(await page.$eval('#sfondo', (image) => [/** @type {HTMLImageElement} */ (image).naturalWidth, /** @type {HTMLImageElement} */ (image).naturalHeight]), [4320, 2888]);

    await page.click('[data-command="salvaImmagine1"]');
    await page.check('#SalvaImmagine input[value="png"]');
    await page.selectOption('#SalvaImmagine select[name="scala"]', '4');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#SalvaImmagine button[type="submit"]')]);
    const path = await download.path();
    assert.ok(path);
    const saved = readFileSync(path);
    // The picture's blue across the middle row, wherever no separator crosses it.
    const row = await page.evaluate(async (base64) => {
        const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))]));
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
        context.drawImage(bitmap, 0, 0);
        const pixels = context.getImageData(0, bitmap.height >> 1, bitmap.width, 1).data;
        const colours = [];
        for (let i = 0; i < pixels.length; i += 4)
            colours.push(`${pixels[i]},${pixels[i + 1]},${pixels[i + 2]}`);
        return { width: bitmap.width, height: bitmap.height, colours };
    }, saved.toString('base64'));
    assert.deepEqual([row.width, row.height], [4320, 2888]);
    const blue = row.colours.filter((colour) => colour === Blue.join(',')).length;
    assert.ok(blue > row.width * 0.8, `${blue} of ${row.width} pixels blue`);
    assert.deepEqual(errors, []);
    await context.close();
});

test('Papiro OFF and ON hide and show the background; a picture loaded meanwhile stays hidden', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    await page.click('[data-command="PapiroOFF1"]');
    await page.click('[data-command="PapiroOFF1"]');
    assert.equal((await background(page)).shown, false);
    // White shows where the background was.
    const box = await page.locator('#Papiro').boundingBox();
    assert.ok(box);
    const corner = await page.screenshot({ clip: { x: box.x + 10, y: box.y + 300, width: 1, height: 1 } });
    const white = await page.evaluate(async (base64) => {
        const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))]));
        const canvas = new OffscreenCanvas(1, 1);
        const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
        context.drawImage(bitmap, 0, 0);
        return Array.from(context.getImageData(0, 0, 1, 1).data.slice(0, 3));
    }, corner.toString('base64'));
    assert.deepEqual(white, [255, 255, 255]);

    const png = await encoded(page, 'image/png', 30, 20, '#00a000');
    await changePapyrus(page, { name: 'verde.png', mimeType: 'image/png', buffer: png });
    await page.waitForFunction(() => /** @type {HTMLImageElement} */ (document.getElementById('sfondo')).naturalWidth === 30);
    assert.equal((await background(page)).shown, false, 'still hidden after Cambia Papiro');
    await page.click('[data-command="PapiroON1"]');
    await page.click('[data-command="PapiroON1"]');
    const shown = await background(page);
    assert.deepEqual([shown.shown, shown.width], [true, 30]);
    assert.deepEqual(errors, []);
    await context.close();
});

test('a picture dropped on the papyrus becomes its background, like one chosen', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    const png = await encoded(page, 'image/png', 24, 16, '#806000');
    const drop = await page.evaluateHandle((base64) => {
        const transfer = new DataTransfer();
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        transfer.items.add(new File([bytes], 'trascinato.png', { type: 'image/png' }));
        return transfer;
    }, png.toString('base64'));
    await page.dispatchEvent('#Papiro', 'drop', { dataTransfer: drop });
    await page.waitForFunction(() => /** @type {HTMLImageElement} */ (document.getElementById('sfondo')).naturalWidth === 24);
    assert.equal(await page.isVisible('#ErrorReport'), false);
    assert.deepEqual(errors, []);
    await context.close();
});
