// The glyph drawings: one sprite of <symbol id="g-NAME"> elements. It is
// put into the page once, so the papyrus and the chart draw every glyph with
// <use href="#g-NAME">, and its symbols are the source of the saved SVG.

const SvgNamespace = 'http://www.w3.org/2000/svg';

/**
 * @typedef {object} GlyphArt
 * @property {(name: string) => boolean} has   whether the sprite draws that glyph
 * @property {(name: string) => string} symbolMarkup   the symbol's markup, for a document of its own
 * @property {number} size   the edge of a glyph drawing (its viewBox), which is the cell's edge
 * @property {(context: CanvasRenderingContext2D, name: string, left: number, top: number) => void} paint
 *     draws the glyph with its top left corner at (left, top) of the context's units
 */

/**
 * One path of a drawing, with the paint the drawing gives it.
 * @typedef {object} Stroke
 * @property {Path2D} path
 * @property {string} fill          'none' for no fill
 * @property {CanvasFillRule} fillRule
 * @property {string} stroke        'none' for no outline
 * @property {number} strokeWidth
 * @property {CanvasLineCap} lineCap
 * @property {CanvasLineJoin} lineJoin
 */

/**
 * A symbol's paths ready for a canvas, with SVG's defaults where an
 * attribute is absent. The drawings are plain paths; anything else in one is
 * refused rather than left out of the papyrus.
 * @param {Element} symbol
 * @returns {Stroke[]}
 */
function strokesOf(symbol) {
    return [...symbol.children].map((element) => {
        if (element.localName !== 'path')
            throw new Error(`${symbol.id}: <${element.localName}> is not drawn on the papyrus`);
        const attribute = (/** @type {string} */ name, /** @type {string} */ otherwise) => element.getAttribute(name) ?? otherwise;
        return {
            path: new Path2D(attribute('d', '')),
            fill: attribute('fill', '#000'),
            fillRule: /** @type {CanvasFillRule} */ (attribute('fill-rule', 'nonzero')),
            stroke: attribute('stroke', 'none'),
            strokeWidth: Number(attribute('stroke-width', '1')),
            lineCap: /** @type {CanvasLineCap} */ (attribute('stroke-linecap', 'butt')),
            lineJoin: /** @type {CanvasLineJoin} */ (attribute('stroke-linejoin', 'miter')),
        };
    });
}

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
    /** @type {Map<string, Stroke[]>} */
    const strokes = new Map();
    const serializer = new XMLSerializer();
    for (const symbol of sprite.querySelectorAll('symbol[id^="g-"]')) {
        markup.set(symbol.id.slice(2), serializer.serializeToString(symbol));
        strokes.set(symbol.id.slice(2), strokesOf(symbol));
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
        paint(context, name, left, top) {
            context.save();
            context.translate(left, top);
            // In SVG's order: the fill, then the outline over it.
            for (const shape of strokes.get(name) ?? []) {
                if (shape.fill !== 'none') {
                    context.fillStyle = shape.fill;
                    context.fill(shape.path, shape.fillRule);
                }
                if (shape.stroke !== 'none') {
                    context.strokeStyle = shape.stroke;
                    context.lineWidth = shape.strokeWidth;
                    context.lineCap = shape.lineCap;
                    context.lineJoin = shape.lineJoin;
                    context.stroke(shape.path);
                }
            }
            context.restore();
        },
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
