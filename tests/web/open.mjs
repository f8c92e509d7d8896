// Opens the page in a fresh browser context and waits until it is ready for
// the user: the core loaded, the glyph drawings in, the commands bound.

import { watchedPage } from './harness.mjs';

/**
 * @param {import('playwright-core').Browser} browser
 * @param {string} url    the site's address, with a fragment if wanted
 * @param {import('playwright-core').BrowserContextOptions} [options]
 */
export async function openPage(browser, url, options = {}) {
    const context = await browser.newContext({ locale: 'it-IT', ...options });
    const { page, errors } = await watchedPage(context);
    await page.goto(url);
    await page.waitForSelector('html[data-ready]');
    return { context, page, errors };
}

/**
 * The cells on the papyrus, in text order, as the page shows them.
 * @param {import('playwright-core').Page} page
 * @returns {Promise<{glyph: string, left: number, top: number, name: string}[]>}
 */
export function cellsOnPage(page) {
    return page.$$eval('#celle > *', (cells) =>
        cells.map((cell) => ({
            glyph: cell.getAttribute('data-glyph') ?? '',
            left: Number(cell.getAttribute('x')),
            top: Number(cell.getAttribute('y')),
            name: cell.getAttribute('aria-label') ?? '',
        })),
    );
}

/**
 * Writes a text on the papyrus the way a user does: into the text box, then
 * "Traduci in ideogrammi". The box is filled directly, so texts beyond its
 * limit (like the sample) can be written too.
 * @param {import('playwright-core').Page} page
 * @param {string} text
 */
export async function translate(page, text) {
    await page.$eval(
        '#Testo',
        (field, value) => {
            /** @type {HTMLTextAreaElement} */ (field).value = value;
        },
        text,
    );
    await page.click('#traduci');
    // Back to the top, where the papyrus is, for whatever the test does next.
    await page.evaluate(() => window.scrollTo(0, 0));
}
