// A papyrus by link, and the papyrus following the text as it is typed.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { start } from './harness.mjs';
import { cellsOnPage, openPage, translate } from './open.mjs';

/** @type {Awaited<ReturnType<typeof start>>} */
let site;

before(async () => {
    site = await start();
});
after(async () => {
    await site?.close();
});

const Refused = 'Testo troppo lungo: 371 caratteri, al massimo 370 (un a capo conta due).';
const Malformed = 'Il collegamento contiene parti non valide: ignorate.';

test('an address with #t= opens that papyrus, refuses what is too long and ignores what is malformed', { timeout: 90000 }, async () => {
    const rows = [
        { name: 'plain', fragment: '#t=Ciao%20Roma', text: 'Ciao Roma', cells: 9 },
        { name: 'accents', fragment: '#t=Per%C3%B2%20%C3%A8%20gi%C3%A0', text: 'Però è già', cells: 10 },
        { name: 'line breaks', fragment: '#t=Ciao%0ARoma%0D%0Aantica', text: 'Ciao\nRoma\nantica', cells: 14 },
        { name: 'papyrus off', fragment: '#t=Ciao&papiro=off', text: 'Ciao', cells: 4, hidden: true },
        { name: '370 characters', fragment: `#t=${'a'.repeat(370)}`, text: 'a'.repeat(370), cells: 370 },
        { name: '371 characters', fragment: `#t=${'a'.repeat(371)}`, report: Refused },
        { name: '369 and a line break', fragment: `#t=${'a'.repeat(369)}%0Ab`, report: 'Testo troppo lungo: 372 caratteri, al massimo 370 (un a capo conta due).' },
        { name: 'malformed percent-encoding', fragment: '#t=Ciao%E0%A4%A', notice: Malformed },
        { name: 'a lone percent sign', fragment: '#t=100%', notice: Malformed },
        { name: 'an unknown background state', fragment: '#t=Ciao&papiro=forse', text: 'Ciao', cells: 4, notice: Malformed },
        {
            name: 'markup is text, never run',
            fragment: `#t=${encodeURIComponent('<img src=x onerror="window.pwned=1">')}`,
            text: '<img src=x onerror="window.pwned=1">',
            cells: 27,
        },
    ];
    for (const row of rows) {
        const { context, page, errors } = await openPage(site.browser, site.url + row.fragment);
        const sample = await page.$eval('#Testo', (field) => /** @type {HTMLTextAreaElement} */ (field).defaultValue);
        const cells = await cellsOnPage(page);
        if (row.text !== undefined) {
            assert.equal(await page.inputValue('#Testo'), row.text, `${row.name}: the text box`);
            assert.equal(cells.length, row.cells, `${row.name}: the cells`);
        } else {
            assert.equal(await page.inputValue('#Testo'), sample, `${row.name}: the text box keeps its text`);
            assert.equal(cells.length, 0, `${row.name}: nothing written`);
        }
        assert.equal(await page.isHidden('#sfondo'), row.hidden === true, `${row.name}: the background`);
        if (row.report) {
            await page.waitForSelector('#ErrorReport[open]');
            assert.equal(await page.textContent('#ErrorReport .messaggio'), row.report, row.name);
        } else {
            assert.equal(await page.isVisible('#ErrorReport'), false, `${row.name}: no error`);
        }
        if (row.notice)
            assert.equal(await page.textContent('#avviso .messaggio'), row.notice, row.name);
        const injected = await page.evaluate(() => ({
            ran: 'pwned' in window,
            images: document.querySelectorAll('img').length,
        }));
        assert.deepEqual(injected, { ran: false, images: 1 }, `${row.name}: only the background is an image`);
        assert.deepEqual(errors, []);
        await context.close();
    }
});

test('a new fragment on the open page writes its papyrus', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    await page.evaluate(() => {
        location.hash = '#t=Roma';
    });
    await page.waitForFunction(() => document.querySelectorAll('#celle > *').length === 4);
    assert.equal(await page.inputValue('#Testo'), 'Roma');
    assert.deepEqual(errors, []);
    await context.close();
});

test('Condividi copies the link where there is no share sheet, and the link opens the same papyrus', { timeout: 60000 }, async () => {
    const { context, page, errors } = await openPage(site.browser, site.url, {
        permissions: ['clipboard-read', 'clipboard-write'],
    });
    await page.evaluate(() => Reflect.deleteProperty(Navigator.prototype, 'share'));
    const text = 'Però, Roma!\nÈ qui & là #1';
    await translate(page, text);
    await page.click('[data-command="PapiroOFF1"]');
    await page.click('[data-command="condividi1"]');
    await page.waitForSelector('#avviso.visibile');
    assert.equal(await page.textContent('#avviso .messaggio'), 'Collegamento copiato negli appunti.');
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(link.startsWith(`${site.url}#t=`), link);
    assert.ok(link.endsWith('&papiro=off'), link);
    const before = await cellsOnPage(page);

    const opened = await openPage(site.browser, link);
    assert.equal(await opened.page.inputValue('#Testo'), text);
    assert.deepEqual(await cellsOnPage(opened.page), before);
    assert.equal(await opened.page.isHidden('#sfondo'), true);
    assert.deepEqual(opened.errors, []);
    await opened.context.close();

    // A picture of one's own cannot travel in a link: the user is told.
    const picture = await page.evaluate(async () => {
        const canvas = new OffscreenCanvas(8, 8);
        canvas.getContext('2d')?.fillRect(0, 0, 8, 8);
        const bytes = new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer());
        return btoa(String.fromCharCode(...bytes));
    });
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('[data-command="cambiaPapiro1"]')]);
    await chooser.setFiles({ name: 'mio.png', mimeType: 'image/png', buffer: Buffer.from(picture, 'base64') });
    await page.waitForFunction(() => /** @type {HTMLImageElement} */ (document.getElementById('sfondo')).naturalWidth === 8);
    await page.click('[data-command="condividi1"]');
    await page.waitForFunction(() => document.querySelector('#avviso .messaggio')?.textContent?.includes('Cambia Papiro'));
    assert.deepEqual(errors, []);
    await context.close();
});

test('Condividi on a text beyond the limit that the box holds (the sample, or what deleting leaves of it) makes a link that opens it', { timeout: 90000 }, async () => {
    const rows = [
        { name: 'the untouched sample', deletions: 0 },
        { name: 'the sample less its last five characters', deletions: 5 },
        { name: 'the sample less its first word', deletions: -1 },
    ];
    for (const row of rows) {
        const { context, page, errors } = await openPage(site.browser, site.url, {
            permissions: ['clipboard-read', 'clipboard-write'],
        });
        await page.evaluate(() => Reflect.deleteProperty(Navigator.prototype, 'share'));
        // Deleted with the keyboard, as a user would.
        const field = page.locator('#Testo');
        await field.focus();
        if (row.deletions > 0) {
            await page.keyboard.press('Control+End');
            for (let i = 0; i < row.deletions; ++i)
                await page.keyboard.press('Backspace');
        } else if (row.deletions < 0) {
            await page.keyboard.press('Control+Home');
            await page.keyboard.press('Control+Delete');
        }
        await page.click('#traduci');
        const text = await page.inputValue('#Testo');
        assert.match(await page.textContent('#conteggio') ?? '', /^3(7[1-9]|8\d) \/ 370$/, `${row.name}: beyond the limit`);
        const before = await cellsOnPage(page);
        assert.ok(before.length > 0, `${row.name}: written`);
        await page.click('[data-command="condividi1"]');
        await page.waitForSelector('#avviso.visibile');
        const link = await page.evaluate(() => navigator.clipboard.readText());

        const opened = await openPage(site.browser, link);
        assert.equal(await opened.page.isVisible('#ErrorReport'), false, `${row.name}: no error`);
        assert.equal(await opened.page.inputValue('#Testo'), text, `${row.name}: the text box`);
        assert.deepEqual(await cellsOnPage(opened.page), before, `${row.name}: the same papyrus`);
        assert.deepEqual(opened.errors, []);
        await opened.context.close();
        assert.deepEqual(errors, []);
        await context.close();
    }
});

test('Condividi hands the link to the share sheet where there is one', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    await page.evaluate(() => {
        /** @type {ShareData[]} */
        const shared = [];
        Object.defineProperty(window, 'shared', { value: shared });
        navigator.share = async (data) => {
            shared.push(data ?? {});
        };
        navigator.canShare = () => true;
    });
    await translate(page, 'Ciao');
    await page.click('[data-command="condividi1"]');
    const shared = await page.evaluate(() => /** @type {any} */ (window).shared);
    assert.equal(shared.length, 1);
    assert.equal(shared[0].url, `${site.url}#t=Ciao`);
    assert.deepEqual(errors, []);
    await context.close();
});

test('the papyrus follows the text as it is typed, a paste in one layout', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    await page.evaluate(() => {
        Object.defineProperty(window, 'written', { value: { count: 0 }, writable: false });
        document.getElementById('Papiro')?.addEventListener('papyrus-written', () => {
            /** @type {any} */ (window).written.count += 1;
        });
    });
    const field = page.locator('#Testo');
    await field.fill('');
    await page.waitForFunction(() => document.querySelectorAll('#celle > *').length === 0);
    await field.focus();
    await page.keyboard.type('Roma');
    await page.waitForFunction(() => document.querySelectorAll('#celle > *').length === 4);
    assert.deepEqual((await cellsOnPage(page)).map((cell) => cell.glyph), ['r', 'o', 'm', 'a']);

    // A 360-character paste: one insertion, one layout of the papyrus.
    await field.fill('');
    await page.waitForFunction(() => document.querySelectorAll('#celle > *').length === 0);
    await page.evaluate(() => {
        /** @type {any} */ (window).written.count = 0;
    });
    await page.keyboard.insertText('abcdefghilmnopqrst'.repeat(20));
    await page.waitForFunction(() => document.querySelectorAll('#celle > *').length === 360);
    // Two more frames, in case a second layout were queued.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).written.count), 1);
    assert.deepEqual(errors, []);
    await context.close();
});
