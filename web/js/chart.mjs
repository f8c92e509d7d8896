// The chart of glyphs `Lettere` ("Ideogrammi"): every glyph beside its
// letter, laid out as on the desktop, each naming the classical sign it shows
// (Gardiner code and Italian name, from the core's sign table).

import { glyphUse, SvgNamespace } from './glyphs.mjs';
import { t } from './messages.mjs';

/** @typedef {import('./core.mjs').Core} Core */
/** @typedef {import('./glyphs.mjs').GlyphArt} GlyphArt */

/** The chart's size in pixels, like the desktop window's client area. */
const ChartWidth = 325;
const ChartHeight = 447;

// The desktop chart's layout: glyph, its left and top, its letter's left and
// top, and the letter's group (Italian letters, foreign letters, digraphs;
// each has its colour). The blank has no letter.
/** @type {[string, number, number, number, number, string][]} */
const Layout = [
    ['a', 25, 14, 8, 27, 'italiana'],
    ['b', 25, 62, 8, 75, 'italiana'],
    ['c', 25, 110, 8, 123, 'italiana'],
    ['d', 25, 158, 8, 171, 'italiana'],
    ['e', 25, 206, 8, 219, 'italiana'],
    ['f', 25, 254, 8, 267, 'italiana'],
    ['g', 25, 302, 8, 315, 'italiana'],
    ['h', 25, 350, 8, 363, 'italiana'],
    ['i', 27, 396, 8, 411, 'italiana'],
    ['l', 105, 14, 88, 27, 'italiana'],
    ['m', 105, 62, 88, 75, 'italiana'],
    ['n', 105, 110, 88, 123, 'italiana'],
    ['o', 105, 158, 88, 171, 'italiana'],
    ['p', 105, 206, 88, 219, 'italiana'],
    ['q', 105, 254, 88, 267, 'italiana'],
    ['r', 105, 302, 88, 315, 'italiana'],
    ['s', 105, 350, 88, 363, 'italiana'],
    ['t', 105, 398, 88, 411, 'italiana'],
    ['u', 185, 14, 168, 27, 'italiana'],
    ['v', 185, 62, 168, 75, 'italiana'],
    ['z', 185, 110, 168, 123, 'italiana'],
    ['j', 185, 206, 168, 219, 'straniera'],
    ['k', 185, 254, 168, 267, 'straniera'],
    ['w', 185, 302, 168, 315, 'straniera'],
    ['x', 185, 350, 168, 363, 'straniera'],
    ['y', 185, 398, 168, 411, 'straniera'],
    ['gh', 273, 14, 248, 27, 'digramma'],
    ['gl', 273, 62, 248, 75, 'digramma'],
    ['gn', 273, 110, 248, 123, 'digramma'],
    ['spazio', 273, 206, 0, 0, ''],
];

/** Between a letter's end and its glyph, in chart pixels, as the single letters have it. */
const LabelGap = 6;

/** @param {number} value @param {number} whole */
const percent = (value, whole) => `${(value / whole) * 100}%`;

export class Chart {
    /**
     * @param {object} parts
     * @param {Core} parts.core
     * @param {GlyphArt} parts.art
     * @param {HTMLDialogElement} parts.dialog   `Lettere`
     */
    constructor({ core, art, dialog }) {
        this.core = core;
        this.art = art;
        this.dialog = dialog;
        this.built = false;
        /** @type {HTMLImageElement | undefined} kept, so the texture stays in the browser's memory */
        this.texture = undefined;
        this.board = /** @type {HTMLElement} */ (dialog.querySelector('.tavola'));
        this.caption = /** @type {HTMLElement} */ (dialog.querySelector('.didascalia'));
        dialog.querySelector('.chiudi')?.addEventListener('click', () => dialog.close());
        // A click on the backdrop closes the chart, as Escape does.
        dialog.addEventListener('click', (event) => {
            if (event.target === dialog) dialog.close();
        });
    }

    /** The chart is made on first use: the page opens faster without it. */
    build() {
        this.art.attach();
        const size = this.art.size;
        const fragment = document.createDocumentFragment();
        for (const [name, left, top, labelLeft, labelTop, group] of Layout) {
            const glyph = this.core.glyphNames.indexOf(name);
            if (glyph < 0) continue;
            const letter = name === 'spazio' ? '' : name.toUpperCase();
            const description = this.core.signOf(glyph).description;
            if (letter) {
                const label = document.createElement('span');
                label.className = `lettera ${group}`;
                label.textContent = letter;
                label.setAttribute('aria-hidden', 'true');
                // A digraph is placed by its end, a glyph's gap away from
                // its glyph: its letters' width is the font's.
                if (group === 'digramma') label.style.left = percent(left - LabelGap, ChartWidth);
                else label.style.left = percent(labelLeft, ChartWidth);
                label.style.top = percent(labelTop, ChartHeight);
                fragment.append(label);
            }
            const button = document.createElement('button');
            button.type = 'button';
            button.className = 'segno';
            button.id = `segno-${name}`;
            button.dataset.glyph = name;
            button.style.left = percent(left, ChartWidth);
            button.style.top = percent(top, ChartHeight);
            button.style.width = percent(size, ChartWidth);
            button.style.height = percent(size, ChartHeight);
            const spoken = letter ? t('chart.sign', letter, description) : description;
            button.setAttribute('aria-label', spoken);
            button.title = description;
            const picture = document.createElementNS(SvgNamespace, 'svg');
            picture.setAttribute('viewBox', `0 0 ${size} ${size}`);
            picture.setAttribute('aria-hidden', 'true');
            if (this.art.has(name)) picture.append(glyphUse(name));
            button.append(picture);
            const show = () => {
                this.caption.textContent = spoken;
            };
            button.addEventListener('focus', show);
            button.addEventListener('pointerenter', show);
            button.addEventListener('click', show);
            fragment.append(button);
        }
        this.board.replaceChildren(fragment);
        this.built = true;
    }

    /**
     * Fetches and decodes the chart's texture (its board's background) ahead
     * of the first opening, which would otherwise show white for a moment.
     */
    warmUp() {
        const url = /url\("?([^")]+)"?\)/.exec(getComputedStyle(this.board).backgroundImage)?.[1];
        if (!url) return;
        this.texture = new Image();
        this.texture.src = url;
        this.texture.decode().catch(() => undefined);
    }

    show() {
        if (!this.built) this.build();
        this.caption.textContent = t('chart.hint');
        this.dialog.showModal();
    }
}
