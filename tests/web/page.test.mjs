// The page as a user meets it: the cells of a text where the desktop's core
// puts them, the text box's limit, letters on the cells, the menu and the
// buttons, the chart, the keyboard, the language, print and a phone screen.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { root, start } from './harness.mjs';
import { cellsOnPage, openPage, translate } from './open.mjs';

const table = JSON.parse(readFileSync(join(root, 'tests', 'fixtures', 'texts.json'), 'utf8'));

/** The text window's sample as the page holds it (lines ended by LF). */
function sample() {
    const ui = readFileSync(join(root, 'windows', 'TextWindow.ui'), 'utf8');
    const match = /<property name="plainText">\s*<string[^>]*>([\s\S]*?)<\/string>/.exec(ui);
    assert.ok(match, 'no sample in TextWindow.ui');
    return match[1]
        .replace(/&apos;/g, "'")
        .replace(/&quot;/g, '"')
        .replace(/&lt;/g, '<')
        .replace(/&gt;/g, '>')
        .replace(/&amp;/g, '&');
}

/** @param {any} row */
function textOf(row) {
    if (row.repeat !== undefined) return row.repeat.repeat(row.times) + row.tail;
    if (row.sample) return sample();
    return row.text;
}

/** @type {Awaited<ReturnType<typeof start>>} */
let site;

before(async () => {
    site = await start();
});
after(async () => {
    await site?.close();
});

test('the page starts with the sample in the text box and an empty papyrus', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    assert.equal(await page.inputValue('#Testo'), sample());
    assert.deepEqual(await cellsOnPage(page), []);
    assert.equal(await page.locator('#separatori rect').count(), 20);
    assert.equal(await page.textContent('#conteggio'), '381 / 370');
    // The sample is over the limit, as on the desktop: the first screen says
    // so kindly, and only an edit brings back the limit's warning.
    assert.equal(
        await page.textContent('#limite'),
        "L'esempio conta 381 caratteri e il papiro ne accoglie 370: scrivi il tuo testo al suo posto o accorcialo.",
    );
    assert.deepEqual(await page.$eval('#conteggio', (count) => count.className), 'conteggio');
    await page.focus('#Testo');
    await page.keyboard.press('End');
    await page.keyboard.press('Backspace');
    assert.equal(
        await page.textContent('#limite'),
        'Il testo supera di 10 il limite di 370 caratteri: si può solo cancellare.',
    );
    assert.deepEqual(errors, []);
    await context.close();
});

/** @param {import('playwright-core').Page} page */
function rulesOn(page) {
    return page.$$eval('#separatori rect', (rules) =>
        rules.map((rule) =>
            ['x', 'y', 'width', 'height', 'rx', 'stroke-width'].map((name) => Number(rule.getAttribute(name))),
        ),
    );
}

test('the separators are in the page before any script runs, where the core puts them', async () => {
    const bare = await site.browser.newContext({ javaScriptEnabled: false });
    const page = await bare.newPage();
    await page.goto(site.url);
    const written = await rulesOn(page);
    await bare.close();
    const { context, page: ready, errors } = await openPage(site.browser, site.url);
    const places = await ready.evaluate(async () => {
        const { loadCore } = await import('./js/core.mjs');
        return (await loadCore()).papyrus.separators;
    });
    const drawn = places.map((rule) => {
        const shape = rule.outline;
        return [shape.x, shape.y, shape.width, shape.height, shape.radius, shape.lineWidth];
    });
    assert.equal(written.length, 20);
    assert.deepEqual(written, drawn, "the rules written into the page against the core's places");
    assert.deepEqual(await rulesOn(ready), written, "the page's script leaves them as written");
    assert.deepEqual(errors, []);
    await context.close();
});

test('the cells on the page are those of the shared table of texts', { timeout: 60000 }, async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    for (const row of table.texts) {
        await translate(page, textOf(row));
        const cells = await cellsOnPage(page);
        if (row.glyphs !== undefined) assert.equal(cells.map((cell) => cell.glyph).join(' '), row.glyphs, row.name);
        if (row.cells !== undefined) assert.equal(cells.length, row.cells, row.name);
        for (const at of row.at ?? []) {
            const cell = cells[at.n - 1];
            assert.deepEqual([cell?.left, cell?.top], [at.left, at.top], `${row.name}: cell ${at.n}`);
        }
    }
    assert.deepEqual(errors, []);
    await context.close();
});

test('the latest text replaces the last, and each cell is named by its letter as typed', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    await translate(page, 'Roma antica');
    await translate(page, 'Può è');
    const cells = await cellsOnPage(page);
    assert.deepEqual(
        cells.map((cell) => cell.name),
        ['P', 'u', 'ò', 'spazio', 'è'],
    );
    assert.deepEqual(
        cells.map((cell) => cell.glyph),
        ['p', 'u', 'o', 'spazio', 'e'],
    );
    assert.equal(await page.getByRole('img', { name: 'ò', exact: true }).count(), 1);
    assert.deepEqual(errors, []);
    await context.close();
});

test('the text box takes what fits of a paste and stops typing at the limit', { timeout: 60000 }, async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    const field = page.locator('#Testo');
    for (const row of table.texts.filter((/** @type {any} */ r) => r.fits !== undefined)) {
        const text = textOf(row);
        await field.fill('');
        await field.focus();
        // One insertion of the whole text, as a paste or an input method gives it.
        await page.keyboard.insertText(text);
        const kept = text.slice(0, row.fits).replace(/\r\n?/g, '\n');
        assert.equal(await field.inputValue(), kept, row.name);
    }

    // At the limit, a key and a line break (which counts two) are refused.
    await field.fill('');
    await page.keyboard.insertText('a'.repeat(369));
    await page.keyboard.press('Enter');
    assert.equal(await field.inputValue(), 'a'.repeat(369), 'a line break at 369');
    await page.keyboard.type('bc');
    assert.equal(await field.inputValue(), `${'a'.repeat(369)}b`, 'typing stops at 370');
    assert.equal(await page.textContent('#conteggio'), '370 / 370');
    assert.match((await page.textContent('#limite')) ?? '', /370/);

    // The sample is longer than the limit: one may delete but not add.
    await translate(page, sample());
    await field.focus();
    await page.keyboard.press('End');
    await page.keyboard.type('x');
    assert.equal(await field.inputValue(), sample());
    await page.keyboard.press('Backspace');
    assert.equal(await field.inputValue(), sample().slice(0, -1));
    assert.deepEqual(errors, []);
    await context.close();
});

test('a real paste from the clipboard is cut to what fits', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url, {
        permissions: ['clipboard-read', 'clipboard-write'],
    });
    await page.evaluate((text) => navigator.clipboard.writeText(text), 'b'.repeat(400));
    const field = page.locator('#Testo');
    await field.fill('a'.repeat(300));
    await field.focus();
    await page.keyboard.press('Control+V');
    assert.equal(await field.inputValue(), 'a'.repeat(300) + 'b'.repeat(70));
    // Typing updates the count as it goes.
    assert.equal(await page.textContent('#conteggio'), '370 / 370');
    assert.deepEqual(errors, []);
    await context.close();
});

test('resting on a cell shows its letter, leaving the papyrus hides it', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    await translate(page, 'Ciao');
    const box = await page.locator('#Papiro').boundingBox();
    assert.ok(box);
    // The second cell, "i", is at (1, 40) on the papyrus at zoom 1.
    await page.mouse.move(box.x + 20, box.y + 60);
    await page.waitForSelector('#suggerimento:not([hidden])');
    assert.equal(await page.textContent('#suggerimento'), 'i');
    await page.mouse.move(box.x + box.width + 30, box.y + 60);
    assert.equal(await page.isHidden('#suggerimento'), true);
    assert.deepEqual(errors, []);
    await context.close();
});

test('the same menu opens on a cell, a separator and the bare papyrus', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    await translate(page, 'Ciao');
    const box = await page.locator('#Papiro').boundingBox();
    assert.ok(box);
    const places = [
        { name: 'a cell', x: 20, y: 20 },
        { name: 'a separator', x: 46, y: 300 },
        { name: 'the background', x: 600, y: 500 },
    ];
    for (const place of places) {
        await page.mouse.click(box.x + place.x, box.y + place.y, { button: 'right' });
        const items = await page.locator('#PopupMenu:not([hidden]) [role="menuitem"]').allTextContents();
        assert.deepEqual(
            items,
            [
                'Ideogrammi',
                'Traduci',
                'Papiro ON',
                'Papiro OFF',
                'Stampa',
                'Cambia Papiro',
                'Salva immagine…',
                'Copia',
                'Condividi',
                'Cartiglio…',
                'Schede per la classe…',
            ],
            place.name,
        );
        await page.keyboard.press('Escape');
        assert.equal(await page.isHidden('#PopupMenu'), true, `${place.name}: Escape closes`);
    }
    // The visible buttons carry the same commands.
    assert.deepEqual(
        await page.locator('#comandi button[data-command]').allTextContents(),
        await page.locator('#PopupMenu [role="menuitem"]').allTextContents(),
    );
    assert.deepEqual(errors, []);
    await context.close();
});

test('everything is reachable by keyboard', { timeout: 60000 }, async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    await translate(page, 'Ciao Roma');

    // From the top of the page, Tab goes through the buttons, the papyrus,
    // the text box and its button, and then out of the page.
    await page.click('h1');
    /** @type {string[]} */
    const visited = [];
    for (let i = 0; i < 16; ++i) {
        await page.keyboard.press('Tab');
        visited.push(
            await page.evaluate(() => {
                const active = /** @type {HTMLElement} */ (document.activeElement);
                return (
                    active.id ||
                    active.dataset.command ||
                    (active.dataset.zoom && `zoom ${active.dataset.zoom}`) ||
                    active.tagName
                );
            }),
        );
    }
    // At the fitted size only "+" of the zoom's buttons does something.
    assert.deepEqual(visited, [
        'alfabeto1',
        'Traduci1',
        'PapiroON1',
        'PapiroOFF1',
        'Stampa1',
        'cambiaPapiro1',
        'salvaImmagine1',
        'copia1',
        'condividi1',
        'cartiglio1',
        'schedeClasse1',
        'Papiro',
        'zoom in',
        'Testo',
        'traduci',
        'BODY',
    ]);

    // Arrows go through the cells, each named by its letter; Escape goes back.
    // A column holds 18 cells: "u v z" stand in the second column.
    await translate(page, 'abcdefghilmnopqrstuvz');
    await page.focus('#Papiro');
    /** @param {string} key */
    const step = async (key) => {
        await page.keyboard.press(key);
        return page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.id);
    };
    assert.equal(await step('ArrowDown'), 'a');
    assert.equal(await step('ArrowDown'), 'b');
    assert.equal(await page.textContent('#suggerimento'), 'b', 'the focused cell shows its letter');
    assert.equal(await step('ArrowRight'), 'v', 'the next column at the same height');
    assert.equal(await step('End'), 'z');
    assert.equal(await step('ArrowLeft'), 'c');
    assert.equal(await step('ArrowUp'), 'b');
    assert.equal(await step('Home'), 'a');
    assert.equal(await step('Escape'), 'Papiro');

    // The menu from the keyboard starts on its first item; Enter runs one.
    await page.keyboard.press('Shift+F10');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'alfabeto1');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'PapiroOFF1');
    await page.keyboard.press('Enter');
    assert.equal(await page.isHidden('#sfondo'), true, 'Papiro OFF from the keyboard');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'Papiro', 'focus back on the papyrus');
    await page.keyboard.press('Shift+F10');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'schedeClasse1', 'ArrowUp wraps to the last');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'Papiro', 'Escape gives the focus back');
    // "Traduci" takes the user to the text box, which is always on the page.
    await page.keyboard.press('Shift+F10');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'Testo');

    // The chart opens from the keyboard and its glyphs are named.
    await page.focus('[data-command="alfabeto1"]');
    await page.keyboard.press('Enter');
    assert.equal(await page.isVisible('#Lettere'), true);
    const focusedName = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label'));
    assert.equal(await focusedName(), 'A: D36 · avambraccio', 'the chart opens on its first glyph');
    await page.keyboard.press('Tab');
    assert.equal(await focusedName(), 'B: D58 · gamba con piede');
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#Lettere'), false);
    assert.deepEqual(errors, []);
    await context.close();
});

test('the chart shows every glyph with its letter and its classical sign', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    await page.click('[data-command="alfabeto1"]');
    const signs = await page
        .locator('#Lettere .segno')
        .evaluateAll((buttons) =>
            buttons.map((button) => [
                button.getAttribute('data-glyph'),
                button.getAttribute('aria-label'),
                button.querySelector('use') !== null,
            ]),
        );
    assert.equal(signs.length, 30);
    const named = new Map(signs.map(([glyph, name]) => [glyph, name]));
    // A few rows of the desktop's sign table, and the blank that draws nothing.
    assert.equal(named.get('d'), 'D: D46 · mano');
    assert.equal(named.get('m'), 'M: G17 · gufo');
    assert.equal(named.get('spazio'), 'spazio');
    assert.deepEqual(
        signs.filter(([, , drawn]) => !drawn).map(([glyph]) => glyph),
        ['spazio'],
    );
    assert.equal(new Set(signs.map(([, name]) => name)).size, 30, 'every sign named apart');
    // The letters' colours: Italian, foreign and digraphs.
    const colours = await page
        .locator('#Lettere .lettera')
        .evaluateAll((labels) =>
            Object.fromEntries(labels.map((label) => [label.textContent, getComputedStyle(label).color])),
        );
    assert.deepEqual([colours.A, colours.J, colours.GN], ['rgb(0, 64, 0)', 'rgb(0, 64, 128)', 'rgb(255, 128, 0)']);
    // Pointing at a glyph names its sign under the chart too (phones have no tooltips).
    await page.hover('#segno-m');
    assert.equal(await page.textContent('#Lettere .didascalia'), 'M: G17 · gufo');
    assert.deepEqual(errors, []);
    await context.close();
});

test("the chart's texture is in before the chart first opens", async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    await page.waitForFunction(() =>
        performance.getEntriesByType('resource').some((entry) => entry.name.endsWith('/img/chart.webp')),
    );
    assert.equal(
        await page.$eval('#Lettere', (chart) => /** @type {HTMLDialogElement} */ (chart).open),
        false,
        'fetched without opening the chart',
    );
    assert.deepEqual(errors, []);
    await context.close();
});

test('the page speaks English when the browser prefers it, Italian otherwise, from its first layout', async () => {
    const rows = [
        {
            locale: 'it-IT',
            lang: 'it',
            chart: 'Ideogrammi',
            translate: 'Traduci in ideogrammi',
            toolbar: 'Comandi',
            scale: '1× (1080 × 722 pixel)',
        },
        {
            locale: 'en-GB',
            lang: 'en',
            chart: 'Glyphs',
            translate: 'Translate into glyphs',
            toolbar: 'Commands',
            scale: '1× (1080 × 722 pixels)',
        },
        {
            locale: 'de-DE',
            lang: 'it',
            chart: 'Ideogrammi',
            translate: 'Traduci in ideogrammi',
            toolbar: 'Comandi',
            scale: '1× (1080 × 722 pixel)',
        },
    ];
    /** @param {import('playwright-core').Page} page */
    const shown = (page) =>
        page.evaluate(() => ({
            lang: document.documentElement.lang,
            chart: document.querySelector('[data-command="alfabeto1"]')?.textContent,
            translate: document.getElementById('traduci')?.textContent,
            toolbar: document.getElementById('comandi')?.getAttribute('aria-label'),
            buttons: [...document.querySelectorAll('#comandi button[data-command]')].map(
                (button) => button.textContent,
            ),
            items: [...document.querySelectorAll('#PopupMenu [role="menuitem"]')].map((item) => item.textContent),
        }));
    for (const row of rows) {
        // With none of its modules, the page shows what its first layout shows.
        const bare = await site.browser.newContext({ locale: row.locale });
        const early = await bare.newPage();
        await early.route(/\.mjs$/, (route) => route.abort());
        await early.goto(site.url);
        const before = await shown(early);
        await bare.close();

        const { context, page, errors } = await openPage(site.browser, site.url, { locale: row.locale });
        const ready = await shown(page);
        const expected = { lang: row.lang, chart: row.chart, translate: row.translate, toolbar: row.toolbar };
        const { buttons, items, ...texts } = before;
        assert.deepEqual(texts, expected, `${row.locale}: first layout`);
        assert.deepEqual(buttons, items, `${row.locale}: the buttons carry the menu's commands`);
        assert.deepEqual(ready, before, `${row.locale}: the page's script leaves its texts as they were`);
        assert.equal(
            await page.textContent('#SalvaImmagine option[value="1"]'),
            row.scale,
            `${row.locale}: the script's own texts`,
        );
        assert.deepEqual(errors, []);
        await context.close();
    }
});

test('printing puts the papyrus alone on one page, as large as the page allows, its glyphs as vectors', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    await translate(page, 'Ciao Roma');
    await page.emulateMedia({ media: 'print' });
    const shown = await page.evaluate(() =>
        ['.testata', '#MTesto', '.ingrandimento', '#Papiro'].map((selector) => {
            const element = /** @type {HTMLElement} */ (document.querySelector(selector));
            return element.getBoundingClientRect().width > 0;
        }),
    );
    assert.deepEqual(shown, [false, false, false, true]);
    const scratch = mkdtempSync(join(tmpdir(), 'nerumbo-print-'));
    try {
        const file = join(scratch, 'stampa.pdf');
        writeFileSync(file, await page.pdf({ format: 'A4', landscape: true, printBackground: false }));
        assert.match(execFileSync('pdfinfo', [file], { encoding: 'utf8' }), /^Pages:\s+1$/m, 'one page');
        // The texture is the only picture on paper: the glyphs are drawn from
        // their vectors, not copied from the screen's canvas.
        const pictures = execFileSync('pdfimages', ['-list', file], { encoding: 'utf8' }).trim().split('\n').slice(2);
        assert.deepEqual(
            pictures.map((line) => line.trim().split(/\s+/).slice(2, 5).join(' ')),
            ['image 1080 722'],
            pictures.join('\n'),
        );
        // …and they are there: the first cell's square is inked.
        execFileSync('pdftoppm', ['-r', '48', '-gray', '-png', file, join(scratch, 'stampa')]);
        const inked = await page.evaluate(
            async (base64) => {
                const bitmap = await createImageBitmap(
                    new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], { type: 'image/png' }),
                );
                const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
                const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
                context.drawImage(bitmap, 0, 0);
                const papyrus = /** @type {Element} */ (document.getElementById('Papiro')).getBoundingClientRect();
                // The page at 48 dpi is half its CSS pixels; the first cell is (1, 0) to (41, 40) on the papyrus.
                const scale = papyrus.width / 1080 / 2;
                const left = Math.round((papyrus.left + (1 * papyrus.width) / 1080) / 2);
                const top = Math.round(papyrus.top / 2);
                const size = Math.round(40 * scale);
                const { data } = context.getImageData(left, top, size, size);
                let dark = 0;
                for (let i = 0; i < data.length; i += 4) dark += data[i] < 80 ? 1 : 0;
                return dark;
            },
            readFileSync(join(scratch, 'stampa-1.png')).toString('base64'),
        );
        assert.ok(inked > 10, `${inked} dark pixels in the first cell`);
    } finally {
        rmSync(scratch, { recursive: true, force: true });
    }
    assert.deepEqual(errors, []);
    await context.close();
});

test('on a phone the papyrus is scaled down whole and keeps its geometry', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url, {
        viewport: { width: 390, height: 844 },
        hasTouch: true,
        isMobile: true,
    });
    await translate(page, 'Ciao');
    const papyrus = await page.locator('#Papiro').boundingBox();
    assert.ok(papyrus);
    assert.ok(papyrus.width <= 390 && papyrus.width > 350, `papyrus ${papyrus.width} wide`);
    assert.ok(Math.abs(papyrus.width / papyrus.height - 1080 / 722) < 0.01, 'proportions kept');
    const scale = papyrus.width / 1080;
    // The second cell, at (1, 40) and 40 wide on the papyrus, where the screen shows it.
    const cell = await page
        .locator('#celle > *')
        .nth(1)
        .evaluate((element) => {
            const shape = /** @type {SVGGraphicsElement} */ (element);
            const matrix = /** @type {DOMMatrix} */ (shape.getScreenCTM());
            const x = Number(shape.getAttribute('x'));
            const y = Number(shape.getAttribute('y'));
            const size = Number(shape.getAttribute('width'));
            return { x: matrix.a * x + matrix.e, y: matrix.d * y + matrix.f, width: matrix.a * size };
        });
    assert.ok(Math.abs(cell.x - (papyrus.x + 1 * scale)) < 0.5, `cell at x ${cell.x}`);
    assert.ok(Math.abs(cell.y - (papyrus.y + 40 * scale)) < 0.5, `cell at y ${cell.y}`);
    assert.ok(Math.abs(cell.width - 40 * scale) < 0.5, `cell ${cell.width} wide`);
    // A touch on a cell shows its letter.
    await page.touchscreen.tap(cell.x + cell.width / 2, cell.y + cell.width / 2);
    assert.equal(await page.textContent('#suggerimento'), 'i');
    // No command is out of reach: every button is on screen.
    const buttons = await page.locator('#comandi button').evaluateAll((list) =>
        list.every((button) => {
            const box = button.getBoundingClientRect();
            return box.left >= 0 && box.right <= window.innerWidth;
        }),
    );
    assert.equal(buttons, true);
    assert.deepEqual(errors, []);
    await context.close();
});
