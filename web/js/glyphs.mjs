// The glyph drawings: one sprite of <symbol id="g-NAME"> elements. The
// papyrus paints their paths on its canvas; the chart draws them with
// <use href="#g-NAME">, once they are put into the page; and they are the
// source of the saved SVG.

const SvgNamespace = 'http://www.w3.org/2000/svg';

/**
 * @typedef {object} GlyphArt
 * @property {(name: string) => boolean} has   whether the sprite draws that glyph
 * @property {(name: string) => string} symbolMarkup   the symbol's markup, for a document of its own
 * @property {() => void} attach   puts the symbols into the page (once), for <use href="#g-NAME">
 * @property {number} size   the edge of a glyph drawing (its viewBox), which is the cell's edge
 * @property {(context: CanvasRenderingContext2D, name: string, left: number, top: number) => void} paint
 *     draws the glyph with its top left corner at (left, top) of the context's units
 * @property {(name: string) => readonly Stroke[]} paths   the glyph's paths, for a drawing of another kind (PDF)
 */

/**
 * One path of a drawing, with the paint the drawing gives it.
 * @typedef {object} Stroke
 * @property {string} d             the path's data, as in SVG
 * @property {Path2D} path
 * @property {string} fill          'none' for no fill
 * @property {CanvasFillRule} fillRule
 * @property {string} stroke        'none' for no outline
 * @property {number} strokeWidth
 * @property {CanvasLineCap} lineCap
 * @property {CanvasLineJoin} lineJoin
 */

/** @param {string} value  an attribute's value as written in XML */
function unescapeXml(value) {
    const named = /** @type {Record<string, string>} */ ({ amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" });
    return value.replace(/&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi, (whole, name) => {
        if (name[0] === '#')
            return String.fromCodePoint(
                Number(name[1] === 'x' || name[1] === 'X' ? `0${name.slice(1)}` : name.slice(1)),
            );
        return named[name] ?? whole;
    });
}

/**
 * An element's attributes from its start tag.
 * @param {string} tag
 * @returns {Map<string, string>}
 */
function attributesOf(tag) {
    /** @type {Map<string, string>} */
    const attributes = new Map();
    for (const [, name, double, single] of tag.matchAll(/([\w:-]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g))
        attributes.set(name, unescapeXml(double ?? single));
    return attributes;
}

/**
 * A symbol's paths ready for a canvas, with SVG's defaults where an
 * attribute is absent. The drawings are plain paths; anything else in one is
 * refused rather than left out of the papyrus.
 * @param {string} name
 * @param {string} body   the symbol's content
 * @returns {Stroke[]}
 */
function strokesOf(name, body) {
    /** @type {Stroke[]} */
    const strokes = [];
    for (const [, closing, tagName, rest] of body.matchAll(/<(\/?)([\w:-]+)([^>]*)>/g)) {
        if (tagName !== 'path') throw new Error(`g-${name}: <${tagName}> is not drawn on the papyrus`);
        if (closing) continue;
        const attributes = attributesOf(rest);
        const attribute = (/** @type {string} */ key, /** @type {string} */ otherwise) =>
            attributes.get(key) ?? otherwise;
        strokes.push({
            d: attribute('d', ''),
            path: new Path2D(attribute('d', '')),
            fill: attribute('fill', '#000'),
            fillRule: /** @type {CanvasFillRule} */ (attribute('fill-rule', 'nonzero')),
            stroke: attribute('stroke', 'none'),
            strokeWidth: Number(attribute('stroke-width', '1')),
            lineCap: /** @type {CanvasLineCap} */ (attribute('stroke-linecap', 'butt')),
            lineJoin: /** @type {CanvasLineJoin} */ (attribute('stroke-linejoin', 'miter')),
        });
    }
    return strokes;
}

/**
 * Fetches the sprite and reads its symbols. The sprite is the build's own,
 * <symbol id="g-NAME" viewBox="…"> after <symbol>, each holding paths: read
 * as text, it costs the page no document and no layout. Its symbols go into
 * a hidden <svg> in `host` only when something draws with <use> (attach).
 * @param {string} url
 * @param {Element} host
 * @returns {Promise<GlyphArt>}
 */
export async function loadGlyphs(url, host) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    const sprite = await response.text();
    /** @type {Map<string, string>} */
    const markup = new Map();
    /** @type {Map<string, Stroke[]>} */
    const strokes = new Map();
    let size = NaN;
    for (const [whole, tag, body] of sprite.matchAll(/(<symbol\b[^>]*>)([\s\S]*?)<\/symbol>/g)) {
        const attributes = attributesOf(tag);
        const id = attributes.get('id') ?? '';
        if (!id.startsWith('g-')) continue;
        const name = id.slice(2);
        markup.set(name, whole);
        strokes.set(name, strokesOf(name, body));
        if (Number.isNaN(size))
            size = Number(
                attributes
                    .get('viewBox')
                    ?.trim()
                    .split(/[\s,]+/)[2],
            );
    }
    if (!(size > 0)) throw new Error(`${url}: no glyph drawings`);
    /** @type {SVGSVGElement | undefined} */
    let holder;
    return {
        size,
        has: (name) => markup.has(name),
        symbolMarkup: (name) => markup.get(name) ?? '',
        paths: (name) => strokes.get(name) ?? [],
        attach() {
            if (holder) return;
            holder = /** @type {SVGSVGElement} */ (document.createElementNS(SvgNamespace, 'svg'));
            holder.setAttribute('aria-hidden', 'true');
            holder.setAttribute('focusable', 'false');
            holder.classList.add('sprite');
            holder.innerHTML = [...markup.values()].join('');
            host.append(holder);
        },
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
