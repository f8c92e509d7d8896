// The page on a phone and on a desktop's screen: what is in view without
// scrolling, zooming (buttons, double tap, pinch) with vector glyphs, and a
// tap that shows a cell's letter.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { start } from './harness.mjs';
import { openPage, translate } from './open.mjs';

/** @type {Awaited<ReturnType<typeof start>>} */
let site;

before(async () => {
    site = await start();
});
after(async () => {
    await site?.close();
});

const Phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };

const Screens = [
    { name: 'a phone', options: Phone, phone: true },
    { name: 'a 1280 × 800 desktop', options: { viewport: { width: 1280, height: 800 } }, phone: false },
    { name: 'a 1400 × 1000 desktop', options: { viewport: { width: 1400, height: 1000 } }, phone: false },
];

for (const screen of Screens) {
    test(`on ${screen.name} the papyrus, the text box and its button are in view at once`, async () => {
        const { context, page, errors } = await openPage(site.browser, site.url, screen.options);
        await page.click('#traduci');
        const inView = await page.evaluate(() =>
            ['#Papiro', '#Testo', '#traduci', '.spiega'].map((selector) => {
                const box = /** @type {Element} */ (document.querySelector(selector)).getBoundingClientRect();
                const fits =
                    box.width > 0 &&
                    box.left >= 0 &&
                    box.top >= 0 &&
                    box.right <= innerWidth &&
                    box.bottom <= innerHeight;
                return `${selector} ${fits ? 'in view' : `at ${[box.left, box.top, box.right, box.bottom].map(Math.round)}`}`;
            }),
        );
        assert.deepEqual(inView, ['#Papiro in view', '#Testo in view', '#traduci in view', '.spiega in view']);
        // Every command that shows has a name, and they share one row: on a
        // phone the first command and the menu, on a desktop every command.
        const commands = await page.locator('.comandi button').evaluateAll((buttons) =>
            buttons
                .filter((button) => button.getBoundingClientRect().width > 0)
                .map((button) => ({
                    name: button.textContent?.trim() ?? '',
                    top: Math.round(button.getBoundingClientRect().top),
                    right: button.getBoundingClientRect().right,
                })),
        );
        assert.ok(
            commands.every((command) => command.name && command.right <= innerWidthOf(screen.options)),
            JSON.stringify(commands),
        );
        assert.equal(new Set(commands.map((command) => command.top)).size, 1, `one row: ${JSON.stringify(commands)}`);
        if (screen.phone) {
            assert.deepEqual(
                commands.map((command) => command.name),
                ['Ideogrammi', 'Menu'],
            );
        } else {
            assert.equal(commands.length, 11, 'every command as a button');
        }
        assert.deepEqual(errors, []);
        await context.close();
    });
}

/** @param {import('playwright-core').BrowserContextOptions} options */
function innerWidthOf(options) {
    return options.viewport?.width ?? 0;
}

/**
 * The papyrus's width on screen, and how its glyphs are drawn.
 * @param {import('playwright-core').Page} page
 */
function zoomState(page) {
    return page.evaluate(() => ({
        width: /** @type {Element} */ (document.getElementById('Papiro')).getBoundingClientRect().width,
        vectors: document.querySelectorAll('#segni use').length,
        canvasShown: /** @type {Element} */ (document.getElementById('glifi')).getBoundingClientRect().width > 0,
        value: document.getElementById('zoom-valore')?.textContent,
    }));
}

/**
 * Where a papyrus point is on screen.
 * @param {import('playwright-core').Page} page
 * @param {number} x
 * @param {number} y
 */
async function onScreen(page, x, y) {
    const box = /** @type {{x: number, y: number, width: number, height: number}} */ (
        await page.locator('#Papiro').boundingBox()
    );
    return { x: box.x + (x * box.width) / 1080, y: box.y + (y * box.height) / 722 };
}

test(
    'on a phone the papyrus zooms by its buttons, a double tap and a pinch, its glyphs drawn as vectors',
    { timeout: 60000 },
    async () => {
        const { context, page, errors } = await openPage(site.browser, site.url, Phone);
        await translate(page, 'Ciao Roma');
        const fitted = await zoomState(page);
        assert.ok(fitted.width < 390, `fitted ${fitted.width}`);
        assert.deepEqual(
            [fitted.vectors, fitted.canvasShown, fitted.value],
            [0, true, `${Math.round((fitted.width / 1080) * 100)}%`],
        );

        await page.click('[data-zoom="in"]');
        const larger = await zoomState(page);
        assert.ok(Math.abs(larger.width / fitted.width - 1.5) < 0.01, `one step: ${larger.width}`);
        assert.deepEqual([larger.vectors, larger.canvasShown], [8, false], 'the glyphs of "Ciao Roma" as vectors');
        const scroller = await page.$eval('#scorri', (box) => [
            box.scrollWidth > box.clientWidth,
            box.clientHeight > 0,
        ]);
        assert.deepEqual(scroller, [true, true], 'the zoomed papyrus pans in its box');
        await page.click('[data-zoom="fit"]');
        assert.deepEqual(await zoomState(page), fitted, '"Adatta" goes back to the fitted papyrus');

        // A double tap zooms to the papyrus's own size around the finger, and back.
        const finger = await onScreen(page, 300, 200);
        await page.touchscreen.tap(finger.x, finger.y);
        await page.touchscreen.tap(finger.x, finger.y);
        const natural = await zoomState(page);
        assert.ok(Math.abs(natural.width - 1080) < 1, `double tap: ${natural.width}`);
        const under = await onScreen(page, 300, 200);
        assert.ok(Math.hypot(under.x - finger.x, under.y - finger.y) < 2, 'the tapped point stays under the finger');
        await page.waitForTimeout(400);
        await page.touchscreen.tap(finger.x, finger.y);
        await page.touchscreen.tap(finger.x, finger.y);
        assert.ok(Math.abs((await zoomState(page)).width - fitted.width) < 1, 'a second double tap fits it again');

        // Two fingers moving apart zoom in by their spread.
        const cdp = await context.newCDPSession(page);
        const centre = await onScreen(page, 540, 361);
        /** @param {string} type @param {number} spread */
        const touch = (type, spread) =>
            cdp.send('Input.dispatchTouchEvent', {
                type,
                touchPoints:
                    type === 'touchEnd'
                        ? []
                        : [
                              { x: centre.x - spread, y: centre.y, id: 1 },
                              { x: centre.x + spread, y: centre.y, id: 2 },
                          ],
            });
        await touch('touchStart', 20);
        for (const spread of [30, 40, 50, 60]) await touch('touchMove', spread);
        await touch('touchEnd', 0);
        const pinched = await zoomState(page);
        assert.ok(
            Math.abs(pinched.width / fitted.width - 3) < 0.1,
            `pinched to three times: ${pinched.width / fitted.width}`,
        );
        assert.equal(pinched.vectors, 8);
        assert.deepEqual(errors, []);
        await context.close();
    },
);

test('a tap on a cell shows its letter; a second tap, or one elsewhere, hides it', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url, Phone);
    await translate(page, 'Ciao');
    const letter = () =>
        page.evaluate(() => {
            const tip = /** @type {HTMLElement} */ (document.getElementById('suggerimento'));
            return tip.hidden ? null : tip.textContent;
        });
    // Cells are 40 papyrus pixels high from y 0 in the first column.
    /** @param {number} n */
    const cell = (n) => onScreen(page, 21, 40 * n + 20);
    const tapCell = async (/** @type {number} */ n) => {
        const at = await cell(n);
        await page.touchscreen.tap(at.x, at.y);
        // Apart from the next tap, so that two are never a double tap.
        await page.waitForTimeout(400);
    };
    await tapCell(1);
    assert.equal(await letter(), 'i');
    await tapCell(2);
    assert.equal(await letter(), 'a', 'another cell shows its own');
    await tapCell(2);
    assert.equal(await letter(), null, 'a second tap hides it');
    await tapCell(0);
    assert.equal(await letter(), 'C');
    const field = /** @type {{x: number, y: number, width: number, height: number}} */ (
        await page.locator('#MTesto h2').boundingBox()
    );
    await page.touchscreen.tap(field.x + 5, field.y + 5);
    assert.equal(await letter(), null, 'a tap beside the papyrus hides it');
    assert.deepEqual(errors, []);
    await context.close();
});
