// The page's core (the WebAssembly build behind web/js/core.mjs) against the
// shared table of texts and against the desktop's core, which
// nerumbo_dump_texts prints for the same table.
//   NERUMBO_DUMP_TEXTS   that tool (default: build-tests/, then build/)

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { root, start, watchedPage } from './harness.mjs';

const table = JSON.parse(readFileSync(join(root, 'tests', 'fixtures', 'texts.json'), 'utf8'));

/** The text window's sample, its lines ended by CR LF as the window hands them on. */
function sample() {
    const ui = readFileSync(join(root, 'windows', 'TextWindow.ui'), 'utf8');
    const match = /<property name="plainText">\s*<string[^>]*>([\s\S]*?)<\/string>/.exec(ui);
    assert.ok(match, 'no sample in TextWindow.ui');
    const entities = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };
    return match[1]
        .replace(/&(amp|lt|gt|quot|apos);/g, (_, name) => entities[/** @type {keyof entities} */ (name)])
        .replace(/\n/g, '\r\n');
}

/** @param {any} row */
function textOf(row) {
    if (row.repeat !== undefined) return row.repeat.repeat(row.times) + row.tail;
    if (row.sample) return sample();
    return row.text;
}

function desktopCore() {
    const candidates = [
        process.env.NERUMBO_DUMP_TEXTS,
        join(root, 'build-tests', 'tests', 'core', 'nerumbo_dump_texts'),
        join(root, 'build', 'tests', 'core', 'nerumbo_dump_texts'),
    ].filter((path) => path && existsSync(path));
    assert.ok(candidates.length > 0, 'nerumbo_dump_texts not built: set NERUMBO_DUMP_TEXTS or build the tests');
    return JSON.parse(execFileSync(/** @type {string} */ (candidates[0]), { encoding: 'utf8', maxBuffer: 1 << 26 }));
}

/** @type {Awaited<ReturnType<typeof start>>} */
let site;
/** @type {any} */
let page;
/** @type {string[]} */
let errors;

before(async () => {
    site = await start();
    ({ page, errors } = await watchedPage(await site.browser.newContext()));
    await page.goto(site.url);
});
after(async () => {
    await site?.close();
});

/**
 * Everything the page's core makes of the texts and its own tables, in the
 * dump's shape.
 * @param {string[]} texts
 * @param {number} height
 */
function pageCore(texts, height) {
    return page.evaluate(
        async (/** @type {{texts: string[], height: number}} */ { texts, height }) => {
            const { loadCore } = await import('./js/core.mjs');
            const core = await loadCore();
            const units = [];
            for (let unit = 0; unit <= 0xffff; ++unit) units.push(core.mapCharToGlyph(unit));
            return {
                maxTextLength: core.maxTextLength,
                glyphs: core.glyphNames.map((name, glyph) => ({ name, ...core.signOf(glyph) })),
                units,
                papyrus: core.papyrus,
                texts: texts.map((text) => ({
                    cells: core
                        .layoutText(text, height)
                        .map((c) => [c.index, c.glyph, c.left, c.top, c.hint.charCodeAt(0)]),
                    counted: core.countedLength(text),
                    fits: core.fitInsertion('', text).length,
                    hieroglyphs: Array.from(core.toHieroglyphs(text), (sign) => sign.codePointAt(0)),
                    layoutInput: core.layoutInput(text),
                    names: core.layoutText(text, height).map((c) => core.glyphNames[c.glyph]),
                })),
            };
        },
        { texts, height },
    );
}

test('the table of texts: what the page makes of each row', { timeout: 120000 }, async () => {
    const rows = table.texts;
    const made = await pageCore(rows.map(textOf), table.backgroundHeight);
    rows.forEach((/** @type {any} */ row, /** @type {number} */ i) => {
        const got = made.texts[i];
        const name = row.name;
        assert.equal(got.counted, row.counted, `${name}: counted length`);
        if (row.fits !== undefined) assert.equal(got.fits, row.fits, `${name}: what the text box takes`);
        if (row.cells !== undefined) assert.equal(got.cells.length, row.cells, `${name}: cells`);
        if (row.glyphs !== undefined) {
            assert.equal(got.names.join(' '), row.glyphs, `${name}: glyphs`);
            assert.deepEqual(
                got.cells.map((/** @type {number[]} */ c) => c[0]),
                row.indices,
                `${name}: indices`,
            );
        }
        for (const at of row.at ?? []) {
            const cell = got.cells[at.n - 1];
            assert.deepEqual([cell?.[2], cell?.[3]], [at.left, at.top], `${name}: cell ${at.n}`);
        }
    });
    assert.deepEqual(errors, []);
});

test('the page core and the desktop core agree on every text and table', { timeout: 120000 }, async () => {
    const desktop = desktopCore();
    const made = await pageCore(
        desktop.texts.map((/** @type {any} */ t) => t.text),
        table.backgroundHeight,
    );
    assert.equal(made.maxTextLength, desktop.maxTextLength);
    assert.deepEqual(made.glyphs, desktop.glyphs);
    assert.deepEqual(made.papyrus, desktop.papyrus);
    const differing = made.units.flatMap((/** @type {number} */ glyph, /** @type {number} */ unit) =>
        glyph === desktop.units[unit] ? [] : [`U+${unit.toString(16)}: ${glyph} ≠ ${desktop.units[unit]}`],
    );
    assert.deepEqual(differing, [], 'glyph of each UTF-16 unit');
    desktop.texts.forEach((/** @type {any} */ expected, /** @type {number} */ i) => {
        const { names, ...got } = made.texts[i];
        const { name, text, ...want } = expected;
        assert.deepEqual(got, want, name);
    });
    assert.deepEqual(errors, []);
});

test('keys move the focus among the cells as the core decides, from any cell or none', async () => {
    // Three columns: tops 0 40 80, then 20 60, then 50; cell 1 (top 40) is as
    // near to both cells of the next column, cell 3 to the first two.
    const cells = [
        { left: 10, top: 0 },
        { left: 10, top: 40 },
        { left: 10, top: 80 },
        { left: 60, top: 20 },
        { left: 60, top: 60 },
        { left: 110, top: 50 },
    ];
    /** @type {[string, number, string, number | undefined][]} what, focused, key, focused after (-1 the papyrus) */
    const rows = [
        ['from the papyrus, down to the first cell', -1, 'down', 0],
        ['from the papyrus, left to the first cell', -1, 'left', 0],
        ['from the papyrus, End to the last cell', -1, 'end', 5],
        ['Escape on the papyrus is not for the cells', -1, 'escape', undefined],
        ['down in text order, into the next column', 2, 'down', 3],
        ['down stops at the last cell', 5, 'down', 5],
        ['up stops at the first cell', 0, 'up', 0],
        ['right to the nearest in height', 0, 'right', 3],
        ['right between two as near: the earlier', 1, 'right', 3],
        ['left between two as near: the earlier', 3, 'left', 0],
        ['right from the last column stays', 5, 'right', 5],
        ['left from the first column stays', 1, 'left', 1],
        ['Home', 4, 'home', 0],
        ['Escape from a cell to the papyrus', 2, 'escape', -1],
        ['a cell of an older, longer run counts as none', 9, 'down', 0],
        ['Escape from a cell no longer there', 9, 'escape', undefined],
    ];
    const got = await page.evaluate(
        async (
            /** @type {{cells: {left: number, top: number}[], rows: [string, number, string][]}} */ { cells, rows },
        ) => {
            const { loadCore } = await import('./js/core.mjs');
            const core = await loadCore();
            return {
                moves: rows.map(([, focused, key]) => core.moveCellFocus(cells, focused, key)),
                empty: ['down', 'end', 'escape'].map((key) => core.moveCellFocus([], -1, key)),
            };
        },
        { cells, rows: rows.map(([what, focused, key]) => [what, focused, key]) },
    );
    rows.forEach(([what, , , want], i) => assert.equal(got.moves[i], want, what));
    assert.deepEqual(got.empty, [undefined, undefined, undefined], 'no cells: no key is for them');
    assert.deepEqual(errors, []);
});
