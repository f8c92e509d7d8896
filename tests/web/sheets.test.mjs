// "Cartiglio…" and "Schede per la classe…" on the page against the desktop's
// command line: the cartouche's glyphs are the ones the desktop's core gives
// the same name, a list is refused with the command line's own words, and
// the class's PDF made in the page has the command line's pages with every
// pupil's name in its text.
//   NERUMBO_CLI   the desktop program (default: build-tests/, then build/)

import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { desktopProgram, start } from './harness.mjs';
import { openPage } from './open.mjs';

/** @type {Awaited<ReturnType<typeof start>>} */
let site;
/** @type {string} */
let scratch;

before(async () => {
    site = await start();
    scratch = mkdtempSync(join(tmpdir(), 'nerumbo-sheets-'));
});
after(async () => {
    await site?.close();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
});

/**
 * Runs the desktop program in the scratch folder.
 * @param {string[]} args
 * @param {string} [input]
 */
function desktop(args, input) {
    return spawnSync(desktopProgram(), args, {
        cwd: scratch,
        input,
        encoding: 'utf8',
        env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
    });
}

/** @param {string} stderr  one line "program: message" */
function messageOf(stderr) {
    return stderr.trim().replace(/^[^:]*: /, '');
}

/** @param {import('playwright-core').Page} page */
async function openDialog(page, command) {
    // From the menu, as on a phone; the toolbar has the same command.
    await page.click('#Papiro', { button: 'right', position: { x: 100, y: 100 } });
    await page.click(`#${command}`);
}

const cartouches = [
    { name: 'Giulia', horizontal: false, lines: 1 },
    { name: 'Giulia', horizontal: true, lines: 1 },
    { name: "Zoë D'Amico", horizontal: false, lines: 1, dropped: "ë'" },
    { name: 'Maria Vittoria Esposito', horizontal: false, lines: 2 },
    { name: 'Maria Vittoria Esposito', horizontal: true, lines: 2 },
    { name: 'Ciò', horizontal: true, lines: 1, dropped: '' },
];

test(
    'a cartouche holds the glyphs the desktop core gives its name, in reading order',
    { timeout: 120000 },
    async () => {
        const { context, page, errors } = await openPage(site.browser, site.url);
        await page.fill('#Testo', 'Giulia\nseconda riga');
        await openDialog(page, 'cartiglio1');
        assert.equal(await page.inputValue('#Cartiglio input[name="nome"]'), 'Giulia', "the text's first line");
        for (const row of cartouches) {
            const label = `${row.name} ${row.horizontal ? 'orizzontale' : 'verticale'}`;
            await page.fill('#Cartiglio input[name="nome"]', row.name);
            await page.check(`#Cartiglio input[value="${row.horizontal ? 'orizzontale' : 'verticale'}"]`);
            const shown = await page.$$eval('#Cartiglio .anteprima use', (uses) =>
                uses.map((use) => ({
                    glyph: (use.getAttribute('href') ?? '').replace(/^#cartiglio-g-/, ''),
                    x: Number(use.getAttribute('x')),
                    y: Number(use.getAttribute('y')),
                })),
            );
            const signs = await page.evaluate(
                async (names) => {
                    const { loadCore } = await import('./js/core.mjs');
                    const core = await loadCore();
                    return names.map((name) => core.signOf(core.glyphNames.indexOf(name)).codePoint);
                },
                shown.map((cell) => cell.glyph),
            );
            const run = desktop(['--unicode', '--text', row.name]);
            assert.equal(run.status, 0, run.stderr);
            const expected = [...run.stdout.replace(/\s/g, '')].map((sign) => sign.codePointAt(0));
            assert.deepEqual(signs, expected, `${label}: glyphs`);

            // Reading order: down each column, columns left to right; or along each row, rows downwards.
            const along = row.horizontal ? 'x' : 'y';
            const across = row.horizontal ? 'y' : 'x';
            const lines = [...new Set(shown.map((cell) => cell[across]))];
            assert.equal(lines.length, row.lines, `${label}: lines`);
            for (let i = 1; i < shown.length; ++i) {
                const [before, cell] = [shown[i - 1], shown[i]];
                if (cell[across] === before[across]) assert.ok(cell[along] > before[along], `${label}: cell ${i}`);
                else assert.ok(cell[across] > before[across], `${label}: next line at ${i}`);
            }
            const status = await page.textContent('#Cartiglio .stato');
            if (row.dropped) assert.equal(status, `Tralasciati i caratteri senza geroglifico: ${row.dropped}`, label);
            else assert.equal(status, '', label);
            assert.equal(await page.isEnabled('#Cartiglio [data-azione="svg"]'), true, label);
        }

        // What the command line refuses, the dialog says, and nothing can be saved.
        const refused = [
            {
                name: 'Abcdefghilmnopqrstuvzabcd',
                glyphMm: '15',
                status: /^Nome troppo lungo per un cartiglio: 25 caratteri da scrivere, al massimo 24\.$/,
            },
            { name: '1234', glyphMm: '15', status: /^Scrivere un nome con almeno una lettera\.$/ },
            { name: 'Giulia', glyphMm: '61', status: /^L'altezza dei segni va da 5 a 60 mm\.$/ },
        ];
        for (const row of refused) {
            await page.fill('#Cartiglio input[name="nome"]', row.name);
            await page.fill('#Cartiglio input[name="altezzaSegni"]', row.glyphMm);
            assert.match((await page.textContent('#Cartiglio .stato')) ?? '', row.status, row.name);
            assert.equal(await page.isDisabled('#Cartiglio [data-azione="png"]'), true, row.name);
            assert.equal(await page.locator('#Cartiglio .anteprima use').count(), 0, row.name);
        }
        assert.deepEqual(errors, []);
        await context.close();
    },
);

test('a saved cartouche is at its size on paper and carries its name', { timeout: 120000 }, async () => {
    const { context, page, errors } = await openPage(site.browser, site.url, { acceptDownloads: true });
    await openDialog(page, 'cartiglio1');
    await page.fill('#Cartiglio input[name="nome"]', 'Giulia');
    await page.fill('#Cartiglio input[name="altezzaSegni"]', '20');
    const [svg] = await Promise.all([page.waitForEvent('download'), page.click('#Cartiglio [data-azione="svg"]')]);
    assert.equal(svg.suggestedFilename(), 'giulia.svg');
    const file = join(scratch, 'giulia.svg');
    await svg.saveAs(file);
    const markup = readFileSync(file, 'utf8');
    assert.match(markup, /<title>Giulia<\/title>/);
    assert.doesNotMatch(markup, /<image/, 'vectors only');
    // Six glyphs 20 mm high, one under the other, within the drawing's height.
    const height = Number(/height="([\d.]+)mm"/.exec(markup)?.[1]);
    assert.ok(height > 6 * 20 && height < 6 * 20 + 60, `height ${height} mm`);
    const [png] = await Promise.all([page.waitForEvent('download'), page.click('#Cartiglio [data-azione="png"]')]);
    const pngFile = join(scratch, 'giulia.png');
    await png.saveAs(pngFile);
    const bytes = readFileSync(pngFile);
    // At 300 dots per inch.
    assert.equal(Math.round((bytes.readUInt32BE(20) / 300) * 25.4), Math.round(height));
    assert.deepEqual(errors, []);
    await context.close();
});

const badLists = [
    { file: 'latin1.txt', bytes: Buffer.from('Giulia\nZo\xeb\n', 'latin1') },
    { file: 'vuoto.txt', bytes: Buffer.from('\n  \n') },
    {
        file: 'troppi.txt',
        bytes: Buffer.from(Array.from({ length: 201 }, (_, i) => `Alunno ${'abcdefghil'[i % 10]}${i}`).join('\n')),
    },
    { file: 'lungo.csv', bytes: Buffer.from('nome\nGiulia\n"Maria Vittoria Esposito Bianchi"\n') },
    { file: 'colonne.csv', bytes: Buffer.from('Giulia;Rossi\n') },
];

test('a bad list is refused with the command line words', { timeout: 120000 }, async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    await openDialog(page, 'schedeClasse1');
    const kept = 'Giulia\nMarco';
    for (const row of badLists) {
        writeFileSync(join(scratch, row.file), row.bytes);
        const run = desktop(['--sheets', row.file, '--output', 'rifiutato.pdf']);
        assert.equal(run.status, 2, row.file);
        const refusal = messageOf(run.stderr);
        await page.fill('#SchedeClasse textarea', kept);
        await page.setInputFiles('#ApriElenco', { name: row.file, mimeType: 'text/plain', buffer: row.bytes });
        // Shown as it is where it can be mended in the box, refused whole where it cannot.
        const reported = page.locator('#ErrorReport[open]');
        await page.waitForFunction(
            (before) =>
                document.querySelector('#ErrorReport[open]') ||
                /** @type {HTMLTextAreaElement} */ (document.querySelector('#SchedeClasse textarea')).value !== before,
            kept,
        );
        if (await reported.count()) {
            assert.equal(await page.textContent('#ErrorReport-testo'), refusal, row.file);
            assert.equal(await page.inputValue('#SchedeClasse textarea'), kept, `${row.file}: box kept`);
            await page.click('#ErrorReport button');
        } else {
            const reason = refusal.replace(/^Elenco dei nomi "[^"]*": /, '');
            assert.equal(await page.textContent('#SchedeClasse .stato'), `L'elenco dei nomi: ${reason}`, row.file);
            assert.equal(await page.isDisabled('#SchedeClasse [data-azione="pdf"]'), true, row.file);
        }
    }
    // Names that lose characters are named, and their sheets still made.
    await page.fill('#SchedeClasse textarea', "Giulia\nZoë\nD'Amico");
    const run = desktop(['--sheets', '-', '--output', 'tre.pdf'], "Giulia\nZoë\nD'Amico\n");
    assert.equal(run.status, 0);
    assert.equal(await page.textContent('#SchedeClasse .stato'), `3 nomi. ${messageOf(run.stderr)}`);
    assert.equal(await page.isEnabled('#SchedeClasse [data-azione="pdf"]'), true);
    assert.deepEqual(errors, []);
    await context.close();
});

// Thirty pupils, with an accent, an apostrophe, two-word and long names.
const pupils = readFileSync(new URL('../fixtures/class30.txt', import.meta.url), 'utf8')
    .trim()
    .split('\n');

/** @param {string} file @param {number} page */
function textOf(file, page) {
    return execFileSync('pdftotext', ['-f', String(page), '-l', String(page), '-layout', file, '-'], {
        encoding: 'utf8',
    });
}

test(
    "the class's PDF has the command line's pages, every name in its text and no glyph as a picture",
    { timeout: 180000 },
    async () => {
        const { context, page, errors } = await openPage(site.browser, site.url, { acceptDownloads: true });
        await openDialog(page, 'schedeClasse1');
        await page.fill('#SchedeClasse textarea', pupils.join('\n'));
        assert.match((await page.textContent('#SchedeClasse .stato')) ?? '', /^30 nomi\./);
        for (const paper of [
            { value: 'a4', size: /595\.2\d* x 841\.8\d* pts/ },
            { value: 'letter', size: /612 x 792 pts/ },
        ]) {
            await page.selectOption('#SchedeClasse select', paper.value);
            const [download] = await Promise.all([
                page.waitForEvent('download'),
                page.click('#SchedeClasse [data-azione="pdf"]'),
            ]);
            assert.equal(download.suggestedFilename(), 'schede.pdf');
            const file = join(scratch, `classe-${paper.value}.pdf`);
            await download.saveAs(file);
            writeFileSync(join(scratch, 'classe.txt'), pupils.join('\n'));
            const run = desktop([
                '--sheets',
                'classe.txt',
                '--paper',
                paper.value,
                '--output',
                `cli-${paper.value}.pdf`,
            ]);
            assert.equal(run.status, 0, run.stderr);
            const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
            const cliInfo = execFileSync('pdfinfo', [join(scratch, `cli-${paper.value}.pdf`)], { encoding: 'utf8' });
            assert.equal(/^Pages:\s+(\d+)/m.exec(info)?.[1], /^Pages:\s+(\d+)/m.exec(cliInfo)?.[1], 'pages');
            assert.match(info, /^Pages:\s+32$/m);
            assert.match(info, paper.size);
            assert.ok(readFileSync(file).length < 1024 * 1024, 'under 1 MB');
            const pictures = execFileSync('pdfimages', ['-list', file], { encoding: 'utf8' }).trim().split('\n');
            assert.equal(pictures.length, 2, 'no pictures: a heading only');
            // Each pupil's page starts with the name; the key names each page's pupil and the classmate to decode.
            const key = textOf(file, 31).replace(/\s+/g, ' ');
            pupils.forEach((name, i) => {
                assert.equal(
                    textOf(file, i + 1)
                        .trim()
                        .split('\n')[0]
                        .trim(),
                    name,
                    `page ${i + 1}`,
                );
                assert.ok(key.includes(`Pagina ${i + 1} · ${name} `), `key: ${name}`);
                assert.ok(key.includes(`(${pupils[(i + 1) % pupils.length]})`), `key: ${name}'s classmate`);
            });
            assert.match(textOf(file, 32), /L'alfabeto dei geroglifici/);
        }
        assert.deepEqual(errors, []);
        await context.close();
    },
);

test('printing puts the sheets on pages of their paper, or the cartouche alone', { timeout: 120000 }, async () => {
    const { context, page, errors } = await openPage(site.browser, site.url);
    // Headless Chromium has no print dialog: what would go on paper is printed to PDF instead.
    await page.evaluate(() => {
        window.print = () => undefined;
    });
    const printed = async (/** @type {string} */ name) => {
        const file = join(scratch, name);
        writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
        await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
        return file;
    };
    await openDialog(page, 'schedeClasse1');
    await page.fill('#SchedeClasse textarea', 'Giulia\nMarco');
    // A4, where the browser's own default is letter.
    await page.selectOption('#SchedeClasse select', 'a4');
    await page.click('#SchedeClasse [data-azione="stampa"]');
    const sheets = await printed('stampa-schede.pdf');
    const info = execFileSync('pdfinfo', [sheets], { encoding: 'utf8' });
    assert.match(info, /^Pages:\s+4$/m, 'two pupils, the key, the alphabet');
    assert.match(info, /59[45](\.\d+)? x 84[12](\.\d+)? pts \(A4\)/);
    assert.equal(textOf(sheets, 2).trim().split('\n')[0].trim(), 'Marco');
    assert.equal(await page.locator('#stampa').count(), 0, 'gone after printing');

    await page.click('#SchedeClasse .chiudi');
    await openDialog(page, 'cartiglio1');
    await page.fill('#Cartiglio input[name="nome"]', 'Giulia');
    await page.click('#Cartiglio [data-azione="stampa"]');
    const cartouche = await printed('stampa-cartiglio.pdf');
    assert.match(execFileSync('pdfinfo', [cartouche], { encoding: 'utf8' }), /^Pages:\s+1$/m);
    const pictures = execFileSync('pdfimages', ['-list', cartouche], { encoding: 'utf8' }).trim().split('\n');
    assert.equal(pictures.length, 2, 'the cartouche as vectors, without the papyrus');
    assert.deepEqual(errors, []);
    await context.close();
});
