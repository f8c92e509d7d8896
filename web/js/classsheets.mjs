// "Schede per la classe…": a list of names (typed, pasted or opened from a
// .txt or .csv file) read by the core as the command line reads it, made
// into the class's sheets as a PDF in the page, or printed.

import { t } from './messages.mjs';
import { download } from './download.mjs';
import { drawingSvg } from './sheetart.mjs';
import { printDrawings } from './sheetprint.mjs';

/** @typedef {import('./core.mjs').Core} Core */
/** @typedef {import('./core.mjs').ClassSheets} ClassSheets */
/** @typedef {import('./sheetart.mjs').SheetArt} SheetArt */

/** A list file larger than this is no list of names. */
const MaxListBytes = 1024 * 1024;
/** CSS pixels per millimetre, the PDF writer's unit. */
const PixelsPerMm = 96 / 25.4;

/**
 * The class's sheets as a PDF file.
 * @param {SheetArt} sheetArt
 * @param {ClassSheets} sheets
 * @returns {Promise<Uint8Array>}
 */
export async function classSheetsPdf(sheetArt, sheets) {
    const { writePdf } = await import('./pdf.mjs');
    /** @type {import('./pdf.mjs').PdfDrawing['symbols']} */
    const symbols = new Map();
    const pages = sheets.pages.map((page) => {
        const drawing = sheetArt.page(page);
        for (const [name, symbol] of drawing.symbols) symbols.set(name, symbol);
        return {
            width: sheets.width * PixelsPerMm,
            height: sheets.height * PixelsPerMm,
            unit: PixelsPerMm,
            items: drawing.items,
        };
    });
    return writePdf({ title: t('sheets.documentTitle'), symbols, sheets: pages });
}

export class ClassSheetsDialog {
    /**
     * @param {object} parts
     * @param {HTMLDialogElement} parts.dialog   `SchedeClasse`
     * @param {HTMLInputElement} parts.picker    the file chooser for a list
     * @param {Core} parts.core
     * @param {SheetArt} parts.sheetArt
     * @param {(message: string) => void} parts.report
     * @param {(message: string) => void} parts.notify
     */
    constructor({ dialog, picker, core, sheetArt, report, notify }) {
        this.dialog = dialog;
        this.picker = picker;
        this.core = core;
        this.sheetArt = sheetArt;
        this.report = report;
        this.notify = notify;
        const form = /** @type {HTMLFormElement} */ (dialog.querySelector('form'));
        this.form = form;
        this.names = /** @type {HTMLTextAreaElement} */ (form.elements.namedItem('elenco'));
        this.names.placeholder = t('sheets.placeholder');
        this.paper = /** @type {HTMLSelectElement} */ (form.elements.namedItem('formato'));
        this.status = /** @type {HTMLElement} */ (dialog.querySelector('.stato'));
        this.buttons = /** @type {HTMLButtonElement[]} */ ([...dialog.querySelectorAll('[data-azione]')]);
        /** A list opened from a CSV file with a problem stays read as CSV until it is edited. */
        this.csv = false;
        /** @type {import('./core.mjs').NameList['names']} */
        this.list = [];
        this.names.addEventListener('input', () => {
            this.csv = false;
            this.update();
        });
        form.addEventListener('submit', (event) => event.preventDefault());
        dialog.querySelector('.apri')?.addEventListener('click', () => picker.click());
        picker.addEventListener('change', () => {
            const file = picker.files?.[0];
            picker.value = '';
            if (file) void this.open(file);
        });
        dialog.querySelector('.chiudi')?.addEventListener('click', () => dialog.close());
        dialog.addEventListener('click', (event) => {
            const action = /** @type {Element} */ (event.target).closest('[data-azione]')?.getAttribute('data-azione');
            if (action === 'pdf') void this.save();
            else if (action === 'stampa') this.print();
        });
    }

    get letter() {
        return this.paper.value === 'letter';
    }

    show() {
        this.update();
        this.dialog.showModal();
        // Whoever opens this will want the PDF writer: it comes while the names are typed.
        import('./pdf.mjs').catch(() => undefined);
    }

    update() {
        const bytes = new TextEncoder().encode(this.names.value);
        const list = this.core.readNameList(bytes, this.csv);
        this.list = list.names;
        const good = !list.reason;
        for (const button of this.buttons) button.disabled = !good;
        this.status.classList.toggle('problema', !good);
        if (!good) {
            // An empty box is where everyone starts: no error for it.
            this.status.textContent = this.names.value.trim() ? `${t('sheets.listProblem', list.reason)}.` : '';
            return;
        }
        let message =
            list.names.length === 1 ? t('sheets.one', list.names.length + 2) : t('sheets.count', list.names.length);
        if (list.notice) message += ` ${list.notice}.`;
        this.status.textContent = message;
    }

    /** @param {File} file */
    async open(file) {
        if (file.size > MaxListBytes) {
            this.report(t('sheets.fileTooLarge', file.name));
            return;
        }
        let bytes;
        try {
            bytes = new Uint8Array(await file.arrayBuffer());
        } catch {
            this.report(t('sheets.unreadable', file.name));
            return;
        }
        const csv = /\.csv$/i.test(file.name);
        const list = this.core.readNameList(bytes, csv);
        const text = list.notUtf8 ? '' : new TextDecoder().decode(bytes);
        // A file that is not UTF-8 would be shown garbled, an empty one not
        // at all: refused whole, with the command line's words, the box left as it was.
        if (list.notUtf8 || (list.reason && !text.trim())) {
            this.report(`${t('sheets.fileProblem', file.name, list.reason)}.`);
            return;
        }
        if (!list.reason) {
            // The names as read, quotes and heading taken away, one a line.
            this.names.value = list.names.map((entry) => entry.name).join('\n');
            this.csv = false;
        } else {
            this.names.value = text;
            this.csv = csv;
        }
        this.update();
    }

    layout() {
        return this.core.layoutClassSheets(
            this.list.map((entry) => entry.name),
            this.letter,
        );
    }

    async save() {
        if (this.list.length === 0) return;
        const fileName = 'schede.pdf';
        try {
            const bytes = await classSheetsPdf(this.sheetArt, this.layout());
            download(new Blob([bytes], { type: 'application/pdf' }), fileName);
            this.notify(t('sheets.saved', fileName));
        } catch (error) {
            this.report(t('save.failed', error instanceof Error ? error.message : String(error)));
        }
    }

    print() {
        if (this.list.length === 0) return;
        const sheets = this.layout();
        const pages = sheets.pages.map((page, i) =>
            drawingSvg(this.sheetArt.page(page), sheets.width, sheets.height, { symbolPrefix: `foglio${i}-` }),
        );
        printDrawings(pages, { width: sheets.width, height: sheets.height });
    }
}
