// "Cartiglio…": a name in a cartouche, laid out by the core, shown live and
// saved as SVG or PNG at its size on paper, or printed.

import { t } from './messages.mjs';
import { download } from './download.mjs';
import { drawingSvg } from './sheetart.mjs';
import { printDrawings } from './sheetprint.mjs';

/** @typedef {import('./core.mjs').Core} Core */
/** @typedef {import('./core.mjs').CartoucheLayout} CartoucheLayout */
/** @typedef {import('./sheetart.mjs').SheetArt} SheetArt */

/** White round the cartouche in a saved picture, mm. */
const MarginMm = 5;
/** A saved PNG's resolution, as the desktop's. */
const PngDpi = 300;

/** @param {string} text  the papyrus's text */
export function firstLine(text) {
    return text.split(/\r\n|[\r\n\u2028\u2029]/)[0] ?? '';
}

/**
 * A name as a file name: letters and digits, the rest one dash.
 * @param {string} name
 */
export function cartoucheFileName(name) {
    const base = name
        .normalize('NFD')
        .replace(/\p{M}/gu, '')
        .replace(/[^\p{L}\p{N}]+/gu, '-')
        .replace(/^-+|-+$/g, '')
        .toLowerCase();
    return base || 'cartiglio';
}

/**
 * The cartouche with a white margin, as a drawing's SVG.
 * @param {SheetArt} sheetArt
 * @param {CartoucheLayout} layout
 * @param {string} name
 * @param {{standalone?: boolean, size?: string}} [options]
 */
export function cartoucheSvg(sheetArt, layout, name, options = {}) {
    const drawing = sheetArt.drawing();
    sheetArt.cartouche(drawing, layout, MarginMm, MarginMm, false);
    return drawingSvg(drawing, layout.width + 2 * MarginMm, layout.height + 2 * MarginMm, {
        title: name,
        symbolPrefix: 'cartiglio-',
        ...options,
    });
}

export class CartoucheDialog {
    /**
     * @param {object} parts
     * @param {HTMLDialogElement} parts.dialog   `Cartiglio`
     * @param {Core} parts.core
     * @param {SheetArt} parts.sheetArt
     * @param {() => string} parts.text   the papyrus's text, whose first line is the default name
     * @param {(message: string) => void} parts.report
     * @param {(message: string) => void} parts.notify
     */
    constructor({ dialog, core, sheetArt, text, report, notify }) {
        this.dialog = dialog;
        this.core = core;
        this.sheetArt = sheetArt;
        this.text = text;
        this.report = report;
        this.notify = notify;
        const form = /** @type {HTMLFormElement} */ (dialog.querySelector('form'));
        this.form = form;
        this.name = /** @type {HTMLInputElement} */ (form.elements.namedItem('nome'));
        this.size = /** @type {HTMLInputElement} */ (form.elements.namedItem('altezzaSegni'));
        this.preview = /** @type {HTMLElement} */ (dialog.querySelector('.anteprima'));
        this.status = /** @type {HTMLElement} */ (dialog.querySelector('.stato'));
        this.buttons = /** @type {HTMLButtonElement[]} */ ([...dialog.querySelectorAll('[data-azione]')]);
        /** A name typed here stays until the dialog is opened on another papyrus text. */
        this.typed = false;
        this.fromText = '';
        /** @type {CartoucheLayout | undefined} */
        this.layout = undefined;
        this.name.addEventListener('input', () => {
            this.typed = true;
        });
        form.addEventListener('input', () => this.update());
        form.addEventListener('change', () => this.update());
        form.addEventListener('submit', (event) => event.preventDefault());
        dialog.querySelector('.chiudi')?.addEventListener('click', () => dialog.close());
        dialog.addEventListener('click', (event) => {
            const action = /** @type {Element} */ (event.target).closest('[data-azione]')?.getAttribute('data-azione');
            if (action === 'svg' || action === 'png') void this.save(action);
            else if (action === 'stampa') this.print();
        });
    }

    get horizontal() {
        return /** @type {RadioNodeList} */ (this.form.elements.namedItem('verso')).value === 'orizzontale';
    }

    show() {
        const line = firstLine(this.text()).trim();
        if (!this.typed || line !== this.fromText) {
            this.name.value = line;
            this.typed = false;
        }
        this.fromText = line;
        this.update();
        this.dialog.showModal();
    }

    update() {
        // A decimal comma is how Italian writes it.
        const glyphMm = Number(this.size.value.replace(',', '.'));
        const result = this.core.layoutCartouche(this.name.value, glyphMm, this.horizontal);
        this.layout = result.layout;
        let message = '';
        if (result.problem === 'nothingToWrite') message = t('cartouche.nothing');
        else if (result.problem === 'tooLong')
            message = t('cartouche.tooLong', result.acceptedCount, result.maxCharacters);
        else if (result.problem === 'glyphSize' || !Number.isFinite(glyphMm))
            message = t('cartouche.sizeRange', result.minGlyphMm, result.maxGlyphMm);
        else if (result.layout?.dropped) message = t('dropped', [...result.layout.dropped].join(''));
        this.status.textContent = message;
        this.status.classList.toggle('problema', !this.layout);
        for (const button of this.buttons) button.disabled = !this.layout;
        // The preview shows the shape, fitted to its box, not the size.
        this.preview.innerHTML = this.layout
            ? cartoucheSvg(this.sheetArt, this.layout, this.name.value.trim(), { size: '' })
            : '';
    }

    /** @param {'svg' | 'png'} type */
    async save(type) {
        if (!this.layout) return;
        const name = this.name.value.trim();
        const fileName = `${cartoucheFileName(name)}.${type}`;
        try {
            const svg = cartoucheSvg(this.sheetArt, this.layout, name, { standalone: true });
            const blob =
                type === 'svg'
                    ? new Blob([svg], { type: 'image/svg+xml' })
                    : await svgToPng(svg, this.layout.width + 2 * MarginMm, this.layout.height + 2 * MarginMm);
            download(blob, fileName);
            this.notify(t('save.done', fileName));
        } catch (error) {
            this.report(t('save.failed', error instanceof Error ? error.message : String(error)));
        }
    }

    print() {
        if (!this.layout) return;
        printDrawings([cartoucheSvg(this.sheetArt, this.layout, this.name.value.trim())], null);
    }
}

/**
 * The drawing at 300 dots per inch.
 * @param {string} svg
 * @param {number} widthMm
 * @param {number} heightMm
 * @returns {Promise<Blob>}
 */
async function svgToPng(svg, widthMm, heightMm) {
    const canvas = document.createElement('canvas');
    try {
        const picture = new Image();
        picture.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
        await picture.decode();
        canvas.width = Math.round((widthMm / 25.4) * PngDpi);
        canvas.height = Math.round((heightMm / 25.4) * PngDpi);
        const context = canvas.getContext('2d');
        if (!context) throw new Error('no canvas');
        context.drawImage(picture, 0, 0, canvas.width, canvas.height);
        return await new Promise((resolve, reject) => {
            canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('PNG'))), 'image/png');
        });
    } finally {
        canvas.width = 0;
        canvas.height = 0;
    }
}
