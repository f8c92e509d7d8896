// "Copia": the picture of the papyrus and its text in Unicode hieroglyphs on
// the clipboard; where the browser refuses pictures, the hieroglyphs alone.
// The hieroglyphs are those the desktop's command line prints for the text.
//   NERUMBO_CLI   the desktop program (default: build-tests/, then build/)

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { root, start } from './harness.mjs';
import { openPage, translate } from './open.mjs';

const Text = 'Però è già qui,\nRoma';

/** The text in hieroglyphs as the desktop writes it. */
function desktopHieroglyphs() {
    const program = [
        process.env.NERUMBO_CLI,
        join(root, 'build-tests', 'app', 'nerumbo'),
        join(root, 'build', 'app', 'nerumbo'),
    ].find((path) => path && existsSync(path));
    assert.ok(program, 'the desktop program is not built: set NERUMBO_CLI or build it');
    const printed = execFileSync(program, ['--unicode', '--text', Text], {
        encoding: 'utf8',
        env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
        stdio: ['ignore', 'pipe', 'ignore'],
    });
    return printed.replace(/\r?\n$/, '');
}

/** @type {Awaited<ReturnType<typeof start>>} */
let site;

before(async () => {
    site = await start();
});
after(async () => {
    await site?.close();
});

/**
 * What the clipboard holds: each type, the text, and the picture's size and
 * the colour of one of its separators.
 * @param {import('playwright-core').Page} page
 */
function clipboardContents(page) {
    return page.evaluate(async () => {
        const items = await navigator.clipboard.read();
        const types = items.flatMap((item) => [...item.types]).sort();
        /** @type {{width: number, height: number, rule: number[]} | null} */
        let picture = null;
        /** @type {string | null} */
        let text = null;
        for (const item of items) {
            if (item.types.includes('text/plain')) text = await (await item.getType('text/plain')).text();
            if (item.types.includes('image/png')) {
                const bitmap = await createImageBitmap(await item.getType('image/png'));
                const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
                const context = /** @type {OffscreenCanvasRenderingContext2D} */ (canvas.getContext('2d'));
                context.drawImage(bitmap, 0, 0);
                const scale = bitmap.width / 1080;
                // The middle of the first separator (44 to 48, 8 to 713).
                const rule = Array.from(
                    context.getImageData(Math.round(46 * scale), Math.round(360 * scale), 1, 1).data.slice(0, 3),
                );
                picture = { width: bitmap.width, height: bitmap.height, rule };
            }
        }
        return { types, text, picture };
    });
}

test(
    'Copia puts the picture and the hieroglyphs on the clipboard, or the hieroglyphs alone',
    { timeout: 60000 },
    async () => {
        const expected = desktopHieroglyphs();
        assert.ok(expected.length > 0);
        const rows = [
            { name: 'a browser that copies pictures', refusesPictures: false, command: 'button' },
            { name: 'Ctrl+C on the papyrus', refusesPictures: false, command: 'keys' },
            { name: 'a browser without ClipboardItem', refusesPictures: true, command: 'button' },
        ];
        for (const row of rows) {
            const { context, page, errors } = await openPage(site.browser, site.url, {
                permissions: ['clipboard-read', 'clipboard-write'],
            });
            if (row.refusesPictures) await page.evaluate(() => Reflect.deleteProperty(window, 'ClipboardItem'));
            await page.evaluate(() => navigator.clipboard.writeText('old'));
            await translate(page, Text);
            if (row.command === 'keys') {
                await page.focus('#Papiro');
                await page.keyboard.press('Control+C');
            } else {
                await page.click('[data-command="copia1"]');
            }
            await page.waitForSelector('#avviso.visibile');
            const held = await clipboardContents(page);
            assert.equal(held.text, expected, `${row.name}: the hieroglyphs`);
            if (row.refusesPictures) {
                assert.deepEqual(held.types, ['text/plain'], row.name);
                assert.match((await page.textContent('#avviso')) ?? '', /solo|come testo/);
            } else {
                assert.deepEqual(held.types, ['image/png', 'text/plain'], row.name);
                assert.deepEqual(
                    [held.picture?.width, held.picture?.height],
                    [1080, 722],
                    `${row.name}: at the screen's scale`,
                );
                assert.deepEqual(held.picture?.rule, [0, 0, 0], `${row.name}: a separator is black`);
            }
            assert.deepEqual(errors, []);
            await context.close();
        }
    },
);
