// Cartouches and class sheets as drawings: the core lays them out in
// millimetres (core.mjs); here they become shapes in the same millimetres,
// with the glyphs from the page's own drawings (glyphs.mjs), as an SVG
// document (preview, save, print) or as the items of a PDF (pdf.mjs).

/** @typedef {import('./core.mjs').CartoucheLayout} CartoucheLayout */
/** @typedef {import('./core.mjs').MmBox} MmBox */
/** @typedef {import('./core.mjs').SheetPage} SheetPage */
/** @typedef {import('./core.mjs').SheetText} SheetText */
/** @typedef {import('./glyphs.mjs').GlyphArt} GlyphArt */
/** @typedef {import('./pdf.mjs').PdfPath} PdfPath */

/** Lines of the drawings to colour, in mm: clear on paper, easy to colour up to. */
const OutlineMm = 0.3;
/** The exercise's empty boxes. */
const BoxLineMm = 0.35;
const BoxRadiusMm = 1.2;
/** Lines of a glyph to colour are this many times as wide as the inked ones, so that there is room inside. */
const OutlineWidening = 1.9;
/** Millimetres per typographic point. */
export const MmPerPoint = 25.4 / 72;
/** The family of the sheets' texts, on screen and on paper. */
export const SheetFont = 'Helvetica, Arial, "Liberation Sans", sans-serif';

/**
 * A drawing's items, in mm, painted in order.
 * @typedef {{kind: 'path', path: PdfPath}
 *     | {kind: 'use', symbol: string, x: number, y: number, width: number, height: number}
 *     | {kind: 'text', x: number, y: number, width: number, height: number, text: string, size: number,
 *        bold: boolean, italic: boolean, colour: string, centre: boolean, wrap: boolean}} SheetItem
 */

/**
 * @typedef {object} Drawing
 * @property {SheetItem[]} items
 * @property {Map<string, {size: number, paths: readonly PdfPath[]}>} symbols   each used symbol, by name
 */

/**
 * @param {string} d
 * @param {Partial<PdfPath>} paint
 * @returns {PdfPath}
 */
function path(d, paint) {
    return {
        d,
        fill: 'none',
        fillRule: 'nonzero',
        stroke: 'none',
        strokeWidth: 0,
        lineCap: 'butt',
        lineJoin: 'miter',
        ...paint,
    };
}

/** @param {number} value */
function n(value) {
    return String(Math.round(value * 1000) / 1000);
}

/**
 * The ring's outline: its head round, its foot (bottom, or right end) flatter.
 * @param {number} x
 * @param {number} y
 * @param {number} width
 * @param {number} height
 * @param {number} head
 * @param {number} foot
 * @param {boolean} horizontal
 */
function ringPath(x, y, width, height, head, foot, horizontal) {
    const topRight = horizontal ? foot : head;
    const bottomRight = foot;
    const bottomLeft = horizontal ? head : foot;
    const right = x + width;
    const bottom = y + height;
    /** @param {number} r */
    const arc = (r) => `A ${n(r)} ${n(r)} 0 0 1`;
    return (
        `M ${n(x + head)} ${n(y)} H ${n(right - topRight)} ${arc(topRight)} ${n(right)} ${n(y + topRight)}` +
        ` V ${n(bottom - bottomRight)} ${arc(bottomRight)} ${n(right - bottomRight)} ${n(bottom)}` +
        ` H ${n(x + bottomLeft)} ${arc(bottomLeft)} ${n(x)} ${n(bottom - bottomLeft)}` +
        ` V ${n(y + head)} ${arc(head)} ${n(x + head)} ${n(y)} Z`
    );
}

/** @param {number} x @param {number} y @param {number} width @param {number} height */
function rectPath(x, y, width, height) {
    return `M ${n(x)} ${n(y)} H ${n(x + width)} V ${n(y + height)} H ${n(x)} Z`;
}

/**
 * A glyph's drawing as outlines to colour: everything in black a line
 * wider, then everything again in white a line narrower, so that the
 * outline of the whole remains, where strokes meet too.
 * @param {readonly PdfPath[]} inked
 * @param {number} line   in the drawing's units
 * @returns {PdfPath[]}
 */
export function outlinePaths(inked, line) {
    /** @type {PdfPath[]} */
    const paths = [];
    for (const colour of ['#000', '#fff']) {
        const grow = colour === '#000' ? line : -line;
        for (const shape of inked) {
            if (shape.fill !== 'none') {
                paths.push(
                    colour === '#000'
                        ? path(shape.d, {
                              fill: colour,
                              fillRule: shape.fillRule,
                              stroke: colour,
                              strokeWidth: 2 * line,
                              lineCap: 'round',
                              lineJoin: 'round',
                          })
                        : path(shape.d, { fill: colour, fillRule: shape.fillRule }),
                );
            }
            if (shape.stroke !== 'none' && shape.strokeWidth > 0) {
                paths.push(
                    path(shape.d, {
                        stroke: colour,
                        strokeWidth: Math.max(shape.strokeWidth * OutlineWidening + grow, line),
                        lineCap: shape.lineCap,
                        lineJoin: shape.lineJoin,
                    }),
                );
            }
        }
    }
    return paths;
}

export class SheetArt {
    /**
     * @param {GlyphArt} art
     * @param {readonly string[]} glyphNames   the core's, by glyph index
     */
    constructor(art, glyphNames) {
        this.art = art;
        this.glyphNames = glyphNames;
    }

    /** @returns {Drawing} */
    drawing() {
        return { items: [], symbols: new Map() };
    }

    /**
     * A glyph in its box; the blank draws nothing.
     * @param {Drawing} drawing
     * @param {number} glyph
     * @param {MmBox} box
     * @param {boolean} outline
     */
    glyph(drawing, glyph, [x, y, width, height], outline) {
        const name = this.glyphNames[glyph];
        if (!name || !this.art.has(name)) return;
        const size = this.art.size;
        // An outline's line is OutlineMm on paper whatever the glyph's size.
        const line = Math.round(((OutlineMm * size) / width) * 1000) / 1000;
        const symbol = outline ? `o${line}-${name}` : `g-${name}`;
        if (!drawing.symbols.has(symbol)) {
            const inked = this.art.paths(name);
            drawing.symbols.set(symbol, { size, paths: outline ? outlinePaths(inked, line) : inked });
        }
        drawing.items.push({ kind: 'use', symbol, x, y, width, height });
    }

    /**
     * The cartouche with its drawing's top left corner at (left, top).
     * @param {Drawing} drawing
     * @param {CartoucheLayout} cartouche
     * @param {number} left
     * @param {number} top
     * @param {boolean} outline   to colour: the rope as a band, the glyphs as outlines
     */
    cartouche(drawing, cartouche, left, top, outline) {
        const [x, y, width, height] = cartouche.ring;
        const { ringRadius: head, footRadius: foot, ringStroke: stroke, horizontal } = cartouche;
        const [bx, by, bw, bh] = cartouche.bar;
        const bar = rectPath(left + bx, top + by, bw, bh);
        if (!outline) {
            drawing.items.push(
                {
                    kind: 'path',
                    path: path(ringPath(left + x, top + y, width, height, head, foot, horizontal), {
                        stroke: '#000',
                        strokeWidth: stroke,
                    }),
                },
                { kind: 'path', path: path(bar, { fill: '#000' }) },
            );
        } else {
            // The band's outer edge and the bar as one shape: both outlined
            // twice as wide, then filled white, which leaves the outer half
            // of the line round the two together.
            const half = stroke / 2;
            const outer = ringPath(
                left + x - half,
                top + y - half,
                width + stroke,
                height + stroke,
                head + half,
                foot + half,
                horizontal,
            );
            const inner = ringPath(
                left + x + half,
                top + y + half,
                width - stroke,
                height - stroke,
                Math.max(head - half, 0),
                Math.max(foot - half, 0),
                horizontal,
            );
            const edge = { stroke: '#000', strokeWidth: 2 * OutlineMm, lineJoin: /** @type {const} */ ('round') };
            drawing.items.push(
                { kind: 'path', path: path(outer, edge) },
                { kind: 'path', path: path(bar, edge) },
                { kind: 'path', path: path(outer, { fill: '#fff' }) },
                { kind: 'path', path: path(bar, { fill: '#fff' }) },
                { kind: 'path', path: path(inner, { stroke: '#000', strokeWidth: OutlineMm, lineJoin: 'round' }) },
            );
        }
        for (const cell of cartouche.cells) {
            const [cx, cy, cw, ch] = cell.box;
            this.glyph(drawing, cell.glyph, [left + cx, top + cy, cw, ch], outline);
        }
    }

    /**
     * One page of the class's sheets.
     * @param {SheetPage} page
     * @returns {Drawing}
     */
    page(page) {
        const drawing = this.drawing();
        for (const cartouche of page.cartouches)
            this.cartouche(drawing, cartouche.layout, cartouche.x, cartouche.y, cartouche.outline);
        for (const glyph of page.glyphs) this.glyph(drawing, glyph.glyph, glyph.box, false);
        for (const [x, y, width, height] of page.boxes) {
            const r = BoxRadiusMm;
            const arc = `A ${r} ${r} 0 0 1`;
            const d =
                `M ${n(x + r)} ${n(y)} H ${n(x + width - r)} ${arc} ${n(x + width)} ${n(y + r)} V ${n(y + height - r)}` +
                ` ${arc} ${n(x + width - r)} ${n(y + height)} H ${n(x + r)} ${arc} ${n(x)} ${n(y + height - r)}` +
                ` V ${n(y + r)} ${arc} ${n(x + r)} ${n(y)} Z`;
            drawing.items.push({ kind: 'path', path: path(d, { stroke: '#404040', strokeWidth: BoxLineMm }) });
        }
        for (const text of page.texts) drawing.items.push(textItem(text));
        return drawing;
    }
}

/**
 * @param {SheetText} text
 * @returns {SheetItem}
 */
function textItem(text) {
    const [x, y, width, height] = text.box;
    return {
        kind: 'text',
        x,
        y,
        width,
        height,
        text: text.text,
        size: text.points * MmPerPoint,
        bold: text.bold,
        italic: text.italic,
        colour: `#${text.rgb.toString(16).padStart(6, '0')}`,
        centre: text.centre,
        wrap: text.wrap,
    };
}

/**
 * A text's lines and size in its box: broken at blanks if it may wrap, made
 * smaller until it fits, as the desktop sets the sheets' texts.
 * @param {(text: string, size: number) => number} measure   a line's width at a size
 * @param {string} text
 * @param {number} size
 * @param {number} width
 * @param {number} height
 * @param {boolean} wrap
 * @param {number} [leading]   line height per unit of size
 */
export function fitText(measure, text, size, width, height, wrap, leading = 1.2) {
    let lines = [text];
    for (let attempt = 0; attempt < 16; ++attempt) {
        lines = wrap ? breakLines(measure, text, size, width) : [text];
        const widest = Math.max(...lines.map((line) => measure(line, size)));
        if (widest <= width * 1.01 && lines.length * size * leading <= height * 1.05) break;
        size *= 0.9;
    }
    return { size, lines };
}

/**
 * @param {(text: string, size: number) => number} measure
 * @param {string} text
 * @param {number} size
 * @param {number} width
 */
function breakLines(measure, text, size, width) {
    /** @type {string[]} */
    const lines = [];
    let line = '';
    for (const word of text.split(' ')) {
        const longer = line ? `${line} ${word}` : word;
        if (line && measure(longer, size) > width) {
            lines.push(line);
            line = word;
        } else {
            line = longer;
        }
    }
    lines.push(line);
    return lines;
}

/** @param {string} text */
export function escapeXml(text) {
    return text.replace(/[<>&"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

/** @type {CanvasRenderingContext2D | null | undefined} */
let measuring;

/**
 * A line's width in mm in the sheets' font, as the browser sets it.
 * @param {boolean} bold
 * @param {boolean} italic
 */
function browserMeasure(bold, italic) {
    measuring ??= document.createElement('canvas').getContext('2d');
    return (/** @type {string} */ text, /** @type {number} */ size) => {
        if (!measuring) return text.length * size * 0.5;
        measuring.font = `${italic ? 'italic ' : ''}${bold ? 'bold ' : ''}100px ${SheetFont}`;
        return (measuring.measureText(text).width * size) / 100;
    };
}

/**
 * A drawing as an SVG element's markup in mm.
 * @param {Drawing} drawing
 * @param {number} width    mm
 * @param {number} height
 * @param {object} [options]
 * @param {string} [options.title]       the drawing's <title>, for search and screen readers
 * @param {boolean} [options.standalone] a document of its own (with the XML declaration and namespaces)
 * @param {string} [options.size]        the element's width and height: 'mm' for its size on paper, '' for none
 * @param {string} [options.symbolPrefix]  keeps ids apart when several drawings share a document
 */
export function drawingSvg(drawing, width, height, options = {}) {
    const { title, standalone = false, size = 'mm', symbolPrefix = '' } = options;
    const dimensions = size === 'mm' ? ` width="${n(width)}mm" height="${n(height)}mm"` : '';
    const parts = [
        standalone ? '<?xml version="1.0" encoding="UTF-8"?>\n' : '',
        `<svg xmlns="http://www.w3.org/2000/svg"${dimensions} viewBox="0 0 ${n(width)} ${n(height)}"`,
        title ? ' role="img">' : ' aria-hidden="true">',
        title ? `<title>${escapeXml(title)}</title>` : '',
        `<rect width="${n(width)}" height="${n(height)}" fill="#fff"/>`,
        '<defs>',
    ];
    /** @param {string} name */
    const id = (name) => `${symbolPrefix}${name.replace(/[^\w-]/g, '_')}`;
    for (const [name, symbol] of drawing.symbols) {
        parts.push(`<symbol id="${id(name)}" viewBox="0 0 ${symbol.size} ${symbol.size}">`);
        for (const shape of symbol.paths) parts.push(pathSvg(shape));
        parts.push('</symbol>');
    }
    parts.push('</defs>');
    for (const item of drawing.items) {
        if (item.kind === 'path') parts.push(pathSvg(item.path));
        else if (item.kind === 'use')
            parts.push(
                `<use href="#${id(item.symbol)}" x="${n(item.x)}" y="${n(item.y)}" width="${n(item.width)}" height="${n(item.height)}"/>`,
            );
        else parts.push(textSvg(item));
    }
    parts.push('</svg>');
    return parts.join('');
}

/** @param {PdfPath} shape */
function pathSvg(shape) {
    let attributes = `d="${shape.d}" fill="${shape.fill}"`;
    if (shape.fillRule === 'evenodd') attributes += ' fill-rule="evenodd"';
    if (shape.stroke !== 'none' && shape.strokeWidth > 0) {
        attributes += ` stroke="${shape.stroke}" stroke-width="${n(shape.strokeWidth)}"`;
        if (shape.lineCap !== 'butt') attributes += ` stroke-linecap="${shape.lineCap}"`;
        if (shape.lineJoin !== 'miter') attributes += ` stroke-linejoin="${shape.lineJoin}"`;
    }
    return `<path ${attributes}/>`;
}

/** @param {Extract<SheetItem, {kind: 'text'}>} item */
function textSvg(item) {
    const { size, lines } = fitText(
        browserMeasure(item.bold, item.italic),
        item.text,
        item.size,
        item.width,
        item.height,
        item.wrap,
    );
    const x = item.centre ? item.x + item.width / 2 : item.x;
    const style =
        `font-family:${SheetFont.replace(/"/g, "'")};font-size:${n(size)}px` +
        (item.bold ? ';font-weight:bold' : '') +
        (item.italic ? ';font-style:italic' : '');
    const anchor = item.centre ? ' text-anchor="middle"' : '';
    return lines
        .map(
            (line, i) =>
                `<text x="${n(x)}" y="${n(item.y + size * (0.9 + 1.2 * i))}" fill="${item.colour}"${anchor} style="${style}" xml:space="preserve">${escapeXml(line)}</text>`,
        )
        .join('');
}
