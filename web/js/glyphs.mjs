// The glyph drawings: one sprite of <symbol id="g-NAME"> elements. It is
// put into the page once, so the papyrus and the chart draw every glyph with
// <use href="#g-NAME">, and its symbols are the source of the saved SVG.

const SvgNamespace = 'http://www.w3.org/2000/svg';

/**
 * @typedef {object} GlyphArt
 * @property {(name: string) => boolean} has   whether the sprite draws that glyph
 * @property {(name: string) => string} symbolMarkup   the symbol's markup, for a document of its own
 * @property {number} size   the edge of a glyph drawing (its viewBox), which is the cell's edge
 */

/**
 * Fetches the sprite and puts its symbols into a hidden <svg> in `host`.
 * @param {string} url
 * @param {Element} host
 * @returns {Promise<GlyphArt>}
 */
export async function loadGlyphs(url, host) {
    const response = await fetch(url);
    if (!response.ok)
        throw new Error(`${url}: ${response.status}`);
    const sprite = new DOMParser().parseFromString(await response.text(), 'image/svg+xml');
    const holder = document.createElementNS(SvgNamespace, 'svg');
    holder.setAttribute('aria-hidden', 'true');
    holder.setAttribute('focusable', 'false');
    holder.classList.add('sprite');
    /** @type {Map<string, string>} */
    const markup = new Map();
    const serializer = new XMLSerializer();
    for (const symbol of sprite.querySelectorAll('symbol[id^="g-"]')) {
        markup.set(symbol.id.slice(2), serializer.serializeToString(symbol));
        holder.append(document.importNode(symbol, true));
    }
    host.append(holder);
    const first = sprite.querySelector('symbol[id^="g-"]');
    const size = Number(first?.getAttribute('viewBox')?.trim().split(/[\s,]+/)[2]);
    if (!(size > 0))
        throw new Error(`${url}: no glyph drawings`);
    return {
        size,
        has: (name) => markup.has(name),
        symbolMarkup: (name) => markup.get(name) ?? '',
    };
}

/**
 * A <use> of one glyph's symbol.
 * @param {string} name
 * @returns {SVGUseElement}
 */
export function glyphUse(name) {
    const use = document.createElementNS(SvgNamespace, 'use');
    use.setAttribute('href', `#g-${name}`);
    return use;
}

export { SvgNamespace };
