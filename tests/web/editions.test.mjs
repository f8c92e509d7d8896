// The two editions side by side, not each core with itself: for every text of
// the shared table, what the page's "Copia" puts on the clipboard as text is
// what the desktop's `--unicode` prints for the same text.
//   NERUMBO_CLI   the desktop program (default: build-tests/, then build/)

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { root, start } from './harness.mjs';
import { openPage, translate } from './open.mjs';

const table = JSON.parse(readFileSync(join(root, 'tests', 'fixtures', 'texts.json'), 'utf8'));

/** @param {any} row */
function textOf(row) {
    return row.repeat !== undefined ? row.repeat.repeat(row.times) + row.tail : row.text;
}

function desktopProgram() {
    const program = [
        process.env.NERUMBO_CLI,
        join(root, 'build-tests', 'app', 'nerumbo'),
        join(root, 'build', 'app', 'nerumbo'),
    ].find((path) => path && existsSync(path));
    assert.ok(program, 'the desktop program is not built: set NERUMBO_CLI or build it');
    return /** @type {string} */ (program);
}

/**
 * The desktop's hieroglyphs for a text: its --unicode line without the line
 * end that closes it.
 * @param {string} program
 * @param {string} text
 */
function desktopHieroglyphs(program, text) {
    const run = spawnSync(program, ['--unicode', '--text', text], {
        encoding: 'utf8',
        env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
    });
    assert.equal(run.status, 0, `${JSON.stringify(text)}: ${run.stderr}`);
    return run.stdout.replace(/\n$/, '');
}

/** @type {Awaited<ReturnType<typeof start>>} */
let site;

before(async () => {
    site = await start();
});
after(async () => {
    await site?.close();
});

test('Copia on the page gives the text the desktop prints with --unicode', { timeout: 120000 }, async () => {
    const program = desktopProgram();
    const { context, page, errors } = await openPage(site.browser, site.url, {
        permissions: ['clipboard-read', 'clipboard-write'],
    });
    // The text alone, as a browser that copies no pictures does: the same
    // text, without encoding a PNG for every row.
    await page.evaluate(() => Reflect.deleteProperty(window, 'ClipboardItem'));
    // The desktop refuses a text over the limit whole; those rows have nothing to compare.
    const rows = table.texts.filter((/** @type {any} */ row) => !row.sample && row.counted <= 370);
    assert.ok(rows.length >= 8);
    /** @type {string[]} */
    const differing = [];
    for (const row of rows) {
        const text = textOf(row);
        await page.evaluate(() => navigator.clipboard.writeText('old'));
        await translate(page, text);
        await page.click('[data-command="copia1"]');
        let copied = 'old';
        for (let tries = 0; copied === 'old' && tries < 100; ++tries)
            copied = await page.evaluate(() => navigator.clipboard.readText());
        const printed = desktopHieroglyphs(program, text);
        if (copied !== printed)
            differing.push(`${row.name}: page ${JSON.stringify(copied)} ≠ desktop ${JSON.stringify(printed)}`);
    }
    assert.deepEqual(differing, []);
    assert.deepEqual(errors, []);
    await context.close();
});
