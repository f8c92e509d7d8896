// The papyrus: the separators, the glyphs and the cells, in layers drawn in
// the papyrus's own pixels, so any scale of the page keeps the geometry. The
// glyphs are painted on a canvas, each drawn from its vectors once per scale
// and then copied to its cells: a full papyrus costs a few milliseconds and
// nothing to the page's styles. Zoomed in, and on paper, the glyphs are SVG
// <use>s of their drawings instead, vectors at any size, where a canvas would
// need more memory than a phone has. Over them, one invisible SVG shape per
// cell carries the cell's letter for assistive technology, the keyboard
// focus and the tests. The core places every cell; this module only draws
// what it gets.

import { glyphUse, SvgNamespace } from './glyphs.mjs';
import { t } from './messages.mjs';

/** @typedef {import('./core.mjs').Core} Core */
/** @typedef {import('./core.mjs').Cell} Cell */
/** @typedef {import('./glyphs.mjs').GlyphArt} GlyphArt */

/** How long the pointer rests on a cell before its letter shows, in ms. */
const RestDelay = 300;

/**
 * The keys that move the focus among the cells, by the browser's key names.
 * @type {ReadonlyMap<string, import('./core.mjs').CellKey>}
 */
const cellKeyOf = new Map([
    ['ArrowUp', 'up'],
    ['ArrowDown', 'down'],
    ['ArrowLeft', 'left'],
    ['ArrowRight', 'right'],
    ['Home', 'home'],
    ['End', 'end'],
    ['Escape', 'escape'],
]);

/**
 * What a cell's letter reads as: the character as typed, or a word for one
 * that shows nothing.
 * @param {string} hint
 */
export function hintText(hint) {
    if (hint === ' ' || hint === '\u00a0') return t('cell.blank');
    return hint;
}

/**
 * The canvas's size for one of its pixels per device pixel.
 * @param {HTMLCanvasElement} canvas
 * @returns {[number, number]}
 */
function deviceSize(canvas) {
    return [Math.round(canvas.clientWidth * devicePixelRatio), Math.round(canvas.clientHeight * devicePixelRatio)];
}

/**
 * Gives the glyphs' canvas its size and its memory, which takes a large
 * canvas a while: called while the core and the drawings are still loading,
 * that time is not spent after them.
 * @param {HTMLCanvasElement} canvas
 */
export function readyCanvas(canvas) {
    const [width, height] = deviceSize(canvas);
    canvas.width = Math.max(1, width);
    canvas.height = Math.max(1, height);
    // Any drawing makes the canvas take its memory; clearing a pixel of a
    // blank canvas changes nothing else.
    canvas.getContext('2d')?.clearRect(0, 0, 1, 1);
}

export class Papyrus {
    /**
     * @param {object} parts
     * @param {Core} parts.core
     * @param {GlyphArt} parts.art
     * @param {HTMLElement} parts.root        `Papiro`
     * @param {SVGSVGElement} parts.rulesLayer  the separators, in the page as built
     * @param {HTMLCanvasElement} parts.canvas  the glyphs
     * @param {SVGSVGElement} parts.layer      the cells and the focus ring
     * @param {HTMLElement} parts.tooltip      where a cell's letter shows
     */
    constructor({ core, art, root, rulesLayer, canvas, layer, tooltip }) {
        this.core = core;
        this.art = art;
        this.root = root;
        this.layer = layer;
        this.canvas = canvas;
        /** Whether the canvas holds nothing (a new size clears it). */
        this.canvasBlank = true;
        /** @type {{scaleX: number, scaleY: number, canvas: HTMLCanvasElement, width: number, height: number, places: Map<string, number>} | undefined} */
        this.sheet = undefined;
        this.tooltip = tooltip;
        this.width = core.papyrus.width;
        this.height = core.papyrus.height;
        this.cellSize = art.size;
        /** @type {Cell[]} */
        this.cells = [];
        /** The text of the latest run, as it was handed over. */
        this.text = '';
        /** @type {number | undefined} */
        this.restTimer = undefined;
        /** @type {number} index of the cell whose letter shows, -1 for none */
        this.shownCell = -1;
        /** Whether the glyphs are drawn as vectors (zoomed in). */
        this.zoomed = false;
        this.printing = false;
        this.vectorGroup = /** @type {SVGGElement} */ (layer.querySelector('#segni'));

        // The built page has the layers' boxes, and the separators (written
        // by the build from the core's places): setting them again would only
        // cost a layout.
        const box = `0 0 ${this.width} ${this.height}`;
        for (const svg of [layer, rulesLayer]) {
            if (svg.getAttribute('viewBox') !== box) svg.setAttribute('viewBox', box);
        }
        this.cellGroup = /** @type {SVGGElement} */ (layer.querySelector('#celle'));
        this.focusRing = /** @type {SVGRectElement} */ (layer.querySelector('#fuoco'));
        this.focusRing.setAttribute('width', String(this.cellSize + 4));
        this.focusRing.setAttribute('height', String(this.cellSize + 4));
        this.listen();
        this.followCanvasSize();
        // A canvas already sized (readyCanvas) gets its glyph sheet now.
        if (this.canvas.width > 1 && this.canvas.height > 1) this.warmUp();
    }

    /**
     * Keeps the canvas at one of its pixels per device pixel, whatever the
     * papyrus's scale, the zoom or the screen; and finer on paper.
     */
    followCanvasSize() {
        // Hidden while zoomed in: the canvas keeps its fitted size and pixels.
        const fit = () => {
            if (this.canvas.clientWidth > 0) this.sizeCanvas(...deviceSize(this.canvas));
        };
        // The observer's first call comes with the page's first layout, before
        // its first paint: asking for the size here would force one more.
        new ResizeObserver(fit).observe(this.canvas);
        // A zoom or a move to another screen changes the device pixels
        // without changing the layout.
        const watchResolution = () =>
            matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener(
                'change',
                () => {
                    fit();
                    watchResolution();
                },
                { once: true },
            );
        watchResolution();
        // On paper the glyphs are vectors (the print style sheet shows them
        // and hides the canvas).
        window.addEventListener('beforeprint', () => {
            this.printing = true;
            this.drawVectors();
        });
        window.addEventListener('afterprint', () => {
            this.printing = false;
            this.drawVectors();
        });
    }

    /**
     * Zoomed in, the glyphs are drawn as vectors; at the fitted size, on the canvas.
     * @param {boolean} zoomed
     */
    setZoomed(zoomed) {
        if (zoomed === this.zoomed) return;
        this.zoomed = zoomed;
        this.drawVectors();
    }

    /** The vector glyphs, one <use> per cell, while zoomed in or printing; none otherwise. */
    drawVectors() {
        if (!this.zoomed && !this.printing) {
            this.vectorGroup.replaceChildren();
            return;
        }
        this.art.attach();
        const names = this.core.glyphNames;
        const size = String(this.cellSize);
        const fragment = document.createDocumentFragment();
        for (const cell of this.cells) {
            const name = names[cell.glyph];
            if (!this.art.has(name)) continue;
            const use = glyphUse(name);
            use.setAttribute('x', String(cell.left));
            use.setAttribute('y', String(cell.top));
            use.setAttribute('width', size);
            use.setAttribute('height', size);
            fragment.append(use);
        }
        this.vectorGroup.replaceChildren(fragment);
    }

    /**
     * @param {number} width   canvas pixels
     * @param {number} height
     */
    sizeCanvas(width, height) {
        width = Math.max(1, width);
        height = Math.max(1, height);
        if (width === this.canvas.width && height === this.canvas.height) return;
        this.canvas.width = width;
        this.canvas.height = height;
        this.canvasBlank = true;
        this.warmUp();
        this.paintGlyphs();
    }

    paintGlyphs() {
        // A canvas's first drawing costs it its memory: a blank papyrus
        // leaves it untouched.
        if (this.cells.length === 0 && this.canvasBlank) return;
        const context = this.canvas.getContext('2d');
        if (!context) return;
        if (!this.canvasBlank) context.clearRect(0, 0, this.canvas.width, this.canvas.height);
        this.canvasBlank = this.cells.length === 0;
        // A blank canvas stays hidden, so that the compositor is not handed
        // its empty pixels on every frame before the first papyrus.
        this.canvas.style.visibility = this.canvasBlank ? 'hidden' : 'visible';
        if (this.canvasBlank) return;
        const scaleX = this.canvas.width / this.width;
        const scaleY = this.canvas.height / this.height;
        const sheet = this.glyphSheet(scaleX, scaleY);
        const names = this.core.glyphNames;
        for (const cell of this.cells) {
            const from = sheet.places.get(names[cell.glyph]);
            // Whole device pixels: the glyph lands unresampled, as crisp as drawn.
            if (from !== undefined) {
                context.drawImage(
                    sheet.canvas,
                    from,
                    0,
                    sheet.width,
                    sheet.height,
                    Math.round(cell.left * scaleX),
                    Math.round(cell.top * scaleY),
                    sheet.width,
                    sheet.height,
                );
            }
        }
    }

    /**
     * Readies the canvas and the glyph sheet at the present scale, so the
     * first papyrus written costs only its copies. Done whenever the canvas
     * takes a new size, which the first layout gives it before any text can
     * be written.
     */
    warmUp() {
        // Any drawing makes the canvas take its memory; clearing a pixel of a
        // blank canvas changes nothing else.
        this.canvas.getContext('2d')?.clearRect(0, 0, 1, 1);
        if (this.canvas.width > 1 && this.canvas.height > 1)
            this.glyphSheet(this.canvas.width / this.width, this.canvas.height / this.height);
    }

    /**
     * Every glyph drawn from its vectors at the canvas's scale, side by side
     * on one sheet, once per scale: a papyrus then costs one copy per cell.
     * @param {number} scaleX  canvas pixels per papyrus pixel
     * @param {number} scaleY
     */
    glyphSheet(scaleX, scaleY) {
        if (this.sheet?.scaleX === scaleX && this.sheet.scaleY === scaleY) return this.sheet;
        const names = this.core.glyphNames.filter((name) => this.art.has(name));
        const width = Math.max(1, Math.round(this.cellSize * scaleX));
        const height = Math.max(1, Math.round(this.cellSize * scaleY));
        const canvas = document.createElement('canvas');
        canvas.width = width * names.length;
        canvas.height = height;
        /** @type {Map<string, number>} */
        const places = new Map();
        const context = canvas.getContext('2d');
        names.forEach((name, k) => {
            places.set(name, k * width);
            if (!context) return;
            // Each glyph kept to its own cell, as an SVG symbol is.
            context.save();
            context.beginPath();
            context.rect(k * width, 0, width, height);
            context.clip();
            context.translate(k * width, 0);
            context.scale(width / this.cellSize, height / this.cellSize);
            this.art.paint(context, name, 0, 0);
            context.restore();
        });
        this.sheet = { scaleX, scaleY, canvas, width, height, places };
        return this.sheet;
    }

    /**
     * The translation run: the text's cells replace those of the last run.
     * @param {string} text
     */
    write(text) {
        this.text = text;
        this.cells = this.core.layoutText(this.core.layoutInput(text), this.height);
        this.hideLetter();
        const names = this.core.glyphNames;
        const fragment = document.createDocumentFragment();
        // What every cell shares is set once and copied.
        const model = document.createElementNS(SvgNamespace, 'rect');
        model.setAttribute('width', String(this.cellSize));
        model.setAttribute('height', String(this.cellSize));
        model.setAttribute('role', 'img');
        model.setAttribute('tabindex', '-1');
        this.cells.forEach((cell, position) => {
            const shape = /** @type {SVGRectElement} */ (model.cloneNode(false));
            shape.setAttribute('x', String(cell.left));
            shape.setAttribute('y', String(cell.top));
            shape.setAttribute('aria-label', hintText(cell.hint));
            shape.setAttribute('data-glyph', names[cell.glyph]);
            shape.setAttribute('data-position', String(position));
            fragment.append(shape);
        });
        this.cellGroup.replaceChildren(fragment);
        this.paintGlyphs();
        if (this.zoomed || this.printing) this.drawVectors();
        this.focusRing.setAttribute('visibility', 'hidden');
        this.root.dispatchEvent(new CustomEvent('papyrus-written', { detail: { cells: this.cells.length } }));
    }

    /**
     * The cell under a point of the papyrus, the topmost one if cells overlap.
     * @param {number} x
     * @param {number} y
     * @returns {number} its position in `cells`, or -1
     */
    cellAt(x, y) {
        const size = this.cellSize;
        for (let i = this.cells.length - 1; i >= 0; --i) {
            const cell = this.cells[i];
            if (x >= cell.left && x < cell.left + size && y >= cell.top && y < cell.top + size) return i;
        }
        return -1;
    }

    /**
     * A point of the page in papyrus pixels.
     * @param {number} clientX
     * @param {number} clientY
     */
    toPapyrus(clientX, clientY) {
        const box = this.root.getBoundingClientRect();
        return {
            x: ((clientX - box.left) * this.width) / box.width,
            y: ((clientY - box.top) * this.height) / box.height,
        };
    }

    /** @param {number} position */
    showLetter(position) {
        const cell = this.cells[position];
        if (!cell) return;
        this.shownCell = position;
        this.tooltip.textContent = hintText(cell.hint);
        // Below the cell, or above it near the bottom edge; in percentages,
        // so it stays on its cell at any scale.
        const size = this.cellSize;
        const below = cell.top + size + 30 < this.height;
        this.tooltip.style.left = `${((cell.left + size / 2) / this.width) * 100}%`;
        this.tooltip.style.top = `${((below ? cell.top + size : cell.top) / this.height) * 100}%`;
        this.tooltip.classList.toggle('sopra', !below);
        this.tooltip.hidden = false;
    }

    /**
     * A tap (touch or pen) on the page: a cell shows its letter, a second tap
     * on it or a tap anywhere else hides it.
     * @param {number} clientX
     * @param {number} clientY
     */
    tapAt(clientX, clientY) {
        const point = this.toPapyrus(clientX, clientY);
        const position = this.cellAt(point.x, point.y);
        if (position < 0 || position === this.shownCell) this.hideLetter();
        else this.showLetter(position);
    }

    hideLetter() {
        clearTimeout(this.restTimer);
        this.shownCell = -1;
        this.tooltip.hidden = true;
    }

    /** @param {number} position */
    focusCell(position) {
        const element = /** @type {SVGElement | null} */ (this.cellGroup.children[position] ?? null);
        if (!element) return;
        element.focus();
    }

    listen() {
        const root = this.root;
        root.addEventListener('pointermove', (event) => {
            if (event.pointerType === 'touch') return;
            const point = this.toPapyrus(event.clientX, event.clientY);
            const position = this.cellAt(point.x, point.y);
            if (position === this.shownCell && !this.tooltip.hidden) return;
            clearTimeout(this.restTimer);
            if (position < 0) {
                this.hideLetter();
                return;
            }
            if (!this.tooltip.hidden) {
                // Moving from one cell to the next keeps the letters coming.
                this.showLetter(position);
                return;
            }
            this.restTimer = window.setTimeout(() => this.showLetter(position), RestDelay);
        });
        // A finger "leaves" as it lifts: its letter stays until the next tap.
        root.addEventListener('pointerleave', (event) => {
            if (event.pointerType !== 'touch') this.hideLetter();
        });
        // A tap beside the papyrus hides the letter a tap showed (taps on it
        // come through tapAt).
        document.addEventListener('pointerdown', (event) => {
            if (event.pointerType !== 'mouse' && !root.contains(/** @type {Node} */ (event.target))) this.hideLetter();
        });

        this.cellGroup.addEventListener('focusin', (event) => {
            const target = /** @type {SVGElement} */ (event.target);
            const position = Number(target.getAttribute('data-position'));
            const cell = this.cells[position];
            if (!cell) return;
            this.focusRing.setAttribute('x', String(cell.left - 2));
            this.focusRing.setAttribute('y', String(cell.top - 2));
            this.focusRing.setAttribute('visibility', 'visible');
            this.showLetter(position);
        });
        this.cellGroup.addEventListener('focusout', () => {
            this.focusRing.setAttribute('visibility', 'hidden');
            this.hideLetter();
        });

        root.addEventListener('keydown', (event) => {
            if (event.altKey || event.ctrlKey || event.metaKey) return;
            const active = document.activeElement;
            const onCell = active instanceof SVGElement && active.parentNode === this.cellGroup;
            const position = onCell ? Number(active.getAttribute('data-position')) : -1;
            const key = cellKeyOf.get(event.key);
            const target = key && this.core.moveCellFocus(this.cells, position, key);
            if (target === undefined) return;
            event.preventDefault();
            if (target < 0) root.focus();
            else this.focusCell(target);
        });
    }
}
