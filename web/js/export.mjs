// The papyrus as a picture of its own: an SVG document that holds everything
// it shows (background, separators, glyph drawings), a PNG drawn from it at
// any scale, and a PDF with the same vectors at the papyrus's size at 96
// pixels to the inch. "Salva immagine…" saves any of them; "Copia" puts the
// PNG on the clipboard.

import { t } from './messages.mjs';
import { download } from './download.mjs';

/** @typedef {import('./papyrus.mjs').Papyrus} Papyrus */
/** @typedef {import('./background.mjs').Background} Background */

/** The desktop saves PNG at twice the window's size unless told otherwise. */
export const DefaultPngScale = 2;

/** The desktop papyrus window's caption, which its saved drawings carry as their title. */
const DrawingTitle = 'Valtrisco Papiro     di Ardelmo ver. 7-12-2009';

/** @param {string} text */
function escapeXml(text) {
    return text.replace(/[<>&"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

/**
 * The papyrus as shown, as a standalone SVG document in its own pixels.
 * @param {Papyrus} papyrus
 * @param {Background} background
 * @param {boolean} [portable]  for a file that other programs read: the background as PNG, JPEG or GIF
 * @param {boolean} [withBackground]  false: the separators and glyphs alone, over nothing
 * @returns {Promise<string>}
 */
export async function papyrusSvg(papyrus, background, portable = false, withBackground = true) {
    const { width, height, cellSize } = papyrus;
    const names = papyrus.core.glyphNames;
    const parts = [
        '<?xml version="1.0" encoding="UTF-8"?>\n',
        `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" version="1.1"`,
        ` width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">\n`,
        `<title>${escapeXml(DrawingTitle)}</title>\n`,
    ];
    // The glyphs used, once each.
    const used = new Set(papyrus.cells.map((cell) => names[cell.glyph]).filter((name) => papyrus.art.has(name)));
    parts.push('<defs>\n');
    for (const name of used) parts.push(papyrus.art.symbolMarkup(name), '\n');
    parts.push('</defs>\n');
    // Wherever the picture is hidden or transparent, the window's white shows.
    if (withBackground) parts.push(`<rect width="${width}" height="${height}" fill="#fff"/>\n`);
    if (withBackground && background.shown) {
        parts.push(
            `<image width="${width}" height="${height}" preserveAspectRatio="none" xlink:href="`,
            await (portable ? background.portableDataUrl() : background.dataUrl()),
            '"/>\n',
        );
    }
    const separators = papyrus.core.papyrus.separators;
    parts.push(`<g fill="#000" stroke="#000" stroke-width="${separators[0]?.outline.lineWidth ?? 1}">\n`);
    for (const { outline: r } of separators) {
        parts.push(
            `<rect x="${r.x}" y="${r.y}" width="${r.width}" height="${r.height}" rx="${r.radius}" ry="${r.radius}"/>\n`,
        );
    }
    parts.push('</g>\n');
    for (const cell of papyrus.cells) {
        const name = names[cell.glyph];
        if (used.has(name)) {
            parts.push(
                `<use xlink:href="#g-${name}" x="${cell.left}" y="${cell.top}" width="${cellSize}" height="${cellSize}"/>\n`,
            );
        }
    }
    parts.push('</svg>\n');
    return parts.join('');
}

/**
 * The worker that draws PNGs, a file of its own beside this module's: the
 * first visit does not fetch it. A classic worker, which every browser with
 * an OffscreenCanvas starts.
 */
const PaintWorker = new URL('./paint-worker.mjs', import.meta.url);

/**
 * How long the worker stays after its last drawing, with the background it
 * decoded, in ms: a save and a copy in a row start it and decode the
 * background once; a page left alone holds neither.
 */
const PainterRest = 20_000;

/**
 * The worker while it lasts, and the drawings it owes, by number.
 * @typedef {object} Painter
 * @property {Worker} worker
 * @property {Map<number, {resolve: (png: Blob | undefined) => void, reject: (error: Error) => void}>} waiting
 * @property {number | undefined} rest
 */
/** @type {Painter | undefined} */
let painter;
let drawings = 0;

/** Each background file's number, which tells the worker whether it has it decoded already. */
const backgroundKeys = new WeakMap();
let backgroundCount = 0;

/** @param {Blob} file */
function backgroundKey(file) {
    let key = backgroundKeys.get(file);
    if (key === undefined) backgroundKeys.set(file, (key = ++backgroundCount));
    return key;
}

/**
 * Ends the worker; what it still owes is drawn in the page.
 * @param {Painter} ending
 */
function stopPainter(ending) {
    if (painter === ending) painter = undefined;
    clearTimeout(ending.rest);
    ending.worker.terminate();
    for (const { resolve } of ending.waiting.values()) resolve(undefined);
    ending.waiting.clear();
}

/** @returns {Painter} */
function startPainter() {
    /** @type {Painter} */
    const started = { worker: new Worker(PaintWorker), waiting: new Map(), rest: undefined };
    started.worker.onmessage = (/** @type {MessageEvent<{id: number, png?: Blob, error?: string}>} */ event) => {
        const { id, png, error } = event.data;
        const owed = started.waiting.get(id);
        started.waiting.delete(id);
        if (png) owed?.resolve(png);
        else owed?.reject(new Error(error ?? 'PNG'));
        if (started.waiting.size === 0) started.rest = setTimeout(() => stopPainter(started), PainterRest);
    };
    // The worker catches every failure of its drawings: an error here is a
    // worker that did not start (its file not reachable offline, say).
    started.worker.onerror = (event) => {
        event.preventDefault();
        stopPainter(started);
    };
    return started;
}

/**
 * Everything the worker draws, as plain data: the glyphs' paths as the
 * sprite gives them (the drawings the papyrus shows), the separators'
 * outlines, each glyph's place, and the background.
 * @param {Papyrus} papyrus
 * @param {Background} background
 * @param {number} width
 * @param {number} height
 * @returns {Promise<import('./paint-worker.mjs').Order>}
 */
async function paintOrder(papyrus, background, width, height) {
    const names = papyrus.core.glyphNames;
    /** @type {Record<string, import('./paint-worker.mjs').Shape[]>} */
    const glyphs = {};
    const cells = [];
    for (const cell of papyrus.cells) {
        const name = names[cell.glyph];
        if (!papyrus.art.has(name)) continue;
        // A Path2D does not cross to a worker; its data does.
        glyphs[name] ??= papyrus.art.paths(name).map(({ path, ...shape }) => shape);
        cells.push({ name, left: cell.left, top: cell.top });
    }
    return {
        width,
        height,
        papyrusWidth: papyrus.width,
        papyrusHeight: papyrus.height,
        background: background.shown
            ? await background.file().then((file) => ({ key: backgroundKey(file), file }))
            : undefined,
        rules: papyrus.core.papyrus.separators.map((rule) => ({
            d: rulePath(rule),
            lineWidth: rule.outline.lineWidth,
        })),
        glyphs,
        cells,
        cellSize: papyrus.cellSize,
    };
}

/**
 * The PNG drawn by the worker; undefined when no worker could start.
 * @param {import('./paint-worker.mjs').Order} order
 * @returns {Promise<Blob | undefined>}
 */
function drawnInWorker(order) {
    try {
        painter ??= startPainter();
    } catch {
        return Promise.resolve(undefined);
    }
    const drawing = painter;
    clearTimeout(drawing.rest);
    const id = ++drawings;
    return new Promise((resolve, reject) => {
        drawing.waiting.set(id, { resolve, reject });
        drawing.worker.postMessage({ id, order });
    });
}

/**
 * The papyrus as a PNG at `scale` times its size: drawn and encoded by a
 * worker, away from the page; by the page itself, from the papyrus's SVG,
 * where no worker can.
 * @param {Papyrus} papyrus
 * @param {Background} background
 * @param {number} scale
 * @returns {Promise<Blob>}
 */
export async function papyrusPng(papyrus, background, scale) {
    const width = Math.round(papyrus.width * scale);
    const height = Math.round(papyrus.height * scale);
    if (typeof OffscreenCanvas === 'function' && typeof Worker === 'function') {
        const drawn = await drawnInWorker(await paintOrder(papyrus, background, width, height));
        if (drawn) return drawn;
    }
    return drawnHere(papyrus, background, width, height);
}

/**
 * The papyrus as a PNG of `width` × `height`, drawn in the page from its SVG.
 * @param {Papyrus} papyrus
 * @param {Background} background
 * @param {number} width
 * @param {number} height
 * @returns {Promise<Blob>}
 */
async function drawnHere(papyrus, background, width, height) {
    // The background is painted from the picture the page holds, already
    // decoded at most at the largest size drawn; the SVG brings the vectors.
    const svg = await papyrusSvg(papyrus, background, false, false);
    // A data: URL, not a blob: one, which Chromium would keep decoded after
    // every save and copy.
    const url = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
    const canvas = document.createElement('canvas');
    try {
        const picture = new Image();
        picture.src = url;
        await picture.decode();
        canvas.width = width;
        canvas.height = height;
        const context = canvas.getContext('2d');
        if (!context) throw new Error('no canvas');
        context.fillStyle = '#fff';
        context.fillRect(0, 0, canvas.width, canvas.height);
        if (background.shown) await background.paint(context, canvas.width, canvas.height);
        // Drawn at the target's size, the vectors are sharp at any scale.
        context.drawImage(picture, 0, 0, canvas.width, canvas.height);
        return await new Promise((resolve, reject) => {
            canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('PNG'))), 'image/png');
        });
    } finally {
        // A canvas keeps its pixels until it is collected, which a page
        // with little script may put off for many saves: they go now.
        canvas.width = 0;
        canvas.height = 0;
    }
}

/**
 * A separator's outline as SVG path data, the same rounded rectangle the SVG draws.
 * @param {import('./core.mjs').Separator} rule
 */
function rulePath(rule) {
    const { x, y, width, height, radius: r } = rule.outline;
    const arc = `A ${r} ${r} 0 0 1`;
    return (
        `M ${x + r} ${y} H ${x + width - r} ${arc} ${x + width} ${y + r} V ${y + height - r} ${arc} ${x + width - r} ${y + height}` +
        ` H ${x + r} ${arc} ${x} ${y + height - r} V ${y + r} ${arc} ${x + r} ${y} Z`
    );
}

/**
 * A picture's bytes as a PDF holds them: PNG or JPEG as they are, anything
 * else redrawn as PNG.
 * @param {string} dataUrl
 * @returns {Promise<{bytes: Uint8Array, type: 'png' | 'jpeg'}>}
 */
async function pdfPicture(dataUrl) {
    const blob = await (await fetch(dataUrl)).blob();
    if (blob.type === 'image/png' || blob.type === 'image/jpeg')
        return { bytes: new Uint8Array(await blob.arrayBuffer()), type: blob.type === 'image/png' ? 'png' : 'jpeg' };
    const bitmap = await createImageBitmap(blob);
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    canvas.getContext('2d')?.drawImage(bitmap, 0, 0);
    bitmap.close();
    const png = await new Promise((resolve, reject) => {
        canvas.toBlob((made) => (made ? resolve(made) : reject(new Error('PNG'))), 'image/png');
    });
    return { bytes: new Uint8Array(await /** @type {Blob} */ (png).arrayBuffer()), type: 'png' };
}

/**
 * The papyrus as a PDF page of its size at 96 pixels to the inch: the
 * background as a picture, separators and glyphs as vectors.
 * @param {Papyrus} papyrus
 * @param {Background} background
 * @returns {Promise<Blob>}
 */
export async function papyrusPdf(papyrus, background) {
    const { writePdf } = await import('./pdf.mjs');
    const { width, height, cellSize } = papyrus;
    const names = papyrus.core.glyphNames;
    /** @type {import('./pdf.mjs').PdfItem[]} */
    const items = [
        {
            kind: 'path',
            path: {
                d: `M 0 0 H ${width} V ${height} H 0 Z`,
                fill: '#fff',
                fillRule: 'nonzero',
                stroke: 'none',
                strokeWidth: 0,
                lineCap: 'butt',
                lineJoin: 'miter',
            },
        },
    ];
    if (background.shown)
        items.push({
            kind: 'picture',
            ...(await pdfPicture(await background.portableDataUrl())),
            x: 0,
            y: 0,
            width,
            height,
        });
    for (const rule of papyrus.core.papyrus.separators) {
        items.push({
            kind: 'path',
            path: {
                d: rulePath(rule),
                fill: '#000',
                fillRule: 'nonzero',
                stroke: '#000',
                strokeWidth: rule.outline.lineWidth,
                lineCap: 'butt',
                lineJoin: 'miter',
            },
        });
    }
    /** @type {Map<string, {size: number, paths: readonly import('./pdf.mjs').PdfPath[]}>} */
    const symbols = new Map();
    for (const cell of papyrus.cells) {
        const name = names[cell.glyph];
        if (!papyrus.art.has(name)) continue;
        if (!symbols.has(name)) symbols.set(name, { size: papyrus.art.size, paths: papyrus.art.paths(name) });
        items.push({ kind: 'use', symbol: name, x: cell.left, y: cell.top, width: cellSize, height: cellSize });
    }
    const bytes = await writePdf({ title: DrawingTitle, symbols, sheets: [{ width, height, items }] });
    return new Blob([bytes], { type: 'application/pdf' });
}

/**
 * A file name with the chosen type's extension, as the desktop's save dialog does.
 * @param {string} typed
 * @param {'png' | 'svg' | 'pdf'} type
 */
export function savedName(typed, type) {
    const name = typed.trim().replace(/[\\/:*?"<>|]/g, '_') || 'papiro';
    return name.toLowerCase().endsWith(`.${type}`) ? name : `${name.replace(/\.(png|svg|pdf)$/i, '')}.${type}`;
}

export class SaveDialog {
    /**
     * @param {object} parts
     * @param {HTMLDialogElement} parts.dialog   `SalvaImmagine`
     * @param {Papyrus} parts.papyrus
     * @param {Background} parts.background
     * @param {(message: string) => void} parts.report
     * @param {(message: string) => void} parts.notify
     */
    constructor({ dialog, papyrus, background, report, notify }) {
        this.dialog = dialog;
        this.papyrus = papyrus;
        this.background = background;
        this.report = report;
        this.notify = notify;
        this.form = /** @type {HTMLFormElement} */ (dialog.querySelector('form'));
        this.name = /** @type {HTMLInputElement} */ (this.form.elements.namedItem('nome'));
        this.scale = /** @type {HTMLSelectElement} */ (this.form.elements.namedItem('scala'));
        for (const option of this.scale.options) {
            const scale = Number(option.value);
            option.textContent = t('save.scale', scale, papyrus.width * scale, papyrus.height * scale);
        }
        this.scale.value = String(DefaultPngScale);
        this.form.addEventListener('change', () => this.typeChanged());
        dialog.querySelector('.annulla')?.addEventListener('click', () => dialog.close());
        this.form.addEventListener('submit', (event) => {
            event.preventDefault();
            dialog.close();
            void this.save();
        });
    }

    /** @returns {'png' | 'svg' | 'pdf'} */
    get type() {
        const chosen = /** @type {RadioNodeList} */ (this.form.elements.namedItem('tipo')).value;
        return chosen === 'svg' || chosen === 'pdf' ? chosen : 'png';
    }

    typeChanged() {
        this.scale.disabled = this.type !== 'png';
        this.name.value = savedName(this.name.value, this.type);
    }

    show() {
        this.typeChanged();
        this.dialog.showModal();
    }

    async save() {
        const fileName = savedName(this.name.value, this.type);
        try {
            let blob;
            if (this.type === 'svg')
                blob = new Blob([await papyrusSvg(this.papyrus, this.background, true)], { type: 'image/svg+xml' });
            else if (this.type === 'pdf') blob = await papyrusPdf(this.papyrus, this.background);
            else blob = await papyrusPng(this.papyrus, this.background, Number(this.scale.value));
            download(blob, fileName);
            this.notify(t('save.done', fileName));
        } catch (error) {
            this.report(t('save.failed', error instanceof Error ? error.message : String(error)));
        }
    }
}
