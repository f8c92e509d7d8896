// A vector drawing as a PDF document: sheets in CSS pixels (96 to the inch,
// y downwards, as the page and the desktop's PDF measure them) holding
// pictures, paths and uses of symbols. A symbol (a glyph) is written once, as
// a form of its own, and each use only places it: a full papyrus stays small.
// This module is loaded only when a PDF is asked for; it carries the PDF
// library, which the page's first visit does without.

import {
    LineCapStyle,
    StandardFonts,
    beginText,
    endText,
    moveText,
    setFillingRgbColor,
    setFontAndSize,
    showText,
    LineJoinStyle,
    PDFDocument,
    PDFOperator,
    PDFOperatorNames,
    concatTransformationMatrix,
    drawObject,
    drawSvgPath,
    popGraphicsState,
    pushGraphicsState,
    rgb,
    setLineJoin,
} from 'pdf-lib';
import { fitText } from './sheetart.mjs';

/** PDF points per CSS pixel: 72 to the inch against 96. */
export const PointsPerPixel = 72 / 96;

/**
 * One path, painted as SVG paints it.
 * @typedef {object} PdfPath
 * @property {string} d
 * @property {string} fill          a colour (#rgb, #rrggbb, black, white) or 'none'
 * @property {CanvasFillRule} fillRule
 * @property {string} stroke        a colour or 'none'
 * @property {number} strokeWidth
 * @property {CanvasLineCap} lineCap
 * @property {CanvasLineJoin} lineJoin
 */

/**
 * What a sheet holds, painted in order.
 * @typedef {{kind: 'path', path: PdfPath}
 *     | {kind: 'picture', bytes: Uint8Array, type: 'png' | 'jpeg', x: number, y: number, width: number, height: number}
 *     | {kind: 'use', symbol: string, x: number, y: number, width: number, height: number}
 *     | {kind: 'text', x: number, y: number, width: number, height: number, text: string, size: number,
 *        bold: boolean, italic: boolean, colour: string, centre: boolean, wrap: boolean}} PdfItem
 * A text is set in its box from its top, broken at blanks if it may wrap and
 * made smaller until it fits; it stays text, for search and screen readers.
 */

/**
 * @typedef {object} PdfSheet
 * @property {number} width    CSS pixels
 * @property {number} height
 * @property {number} [unit]   CSS pixels per unit of the items' coordinates (1)
 * @property {PdfItem[]} items
 */

/**
 * @typedef {object} PdfDrawing
 * @property {string} [title]
 * @property {Map<string, {size: number, paths: readonly PdfPath[]}>} symbols   by name, each drawn in a size × size box
 * @property {PdfSheet[]} sheets
 */

/** @param {string} colour */
function parseColour(colour) {
    const named = /** @type {Record<string, string>} */ ({ black: '#000000', white: '#ffffff' })[colour.toLowerCase()];
    let hex = (named ?? colour).replace(/^#/, '');
    if (/^[0-9a-f]{3}$/i.test(hex)) hex = [...hex].map((digit) => digit + digit).join('');
    if (!/^[0-9a-f]{6}$/i.test(hex)) throw new Error(`colour ${colour} is not drawn in a PDF`);
    const value = Number.parseInt(hex, 16);
    return rgb(((value >> 16) & 255) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255);
}

const Caps = { butt: LineCapStyle.Butt, round: LineCapStyle.Round, square: LineCapStyle.Projecting };
const Joins = { miter: LineJoinStyle.Miter, round: LineJoinStyle.Round, bevel: LineJoinStyle.Bevel };
const EvenOdd = new Map([
    [PDFOperatorNames.FillNonZero, PDFOperatorNames.FillEvenOdd],
    [PDFOperatorNames.FillNonZeroAndStroke, PDFOperatorNames.FillEvenOddAndStroke],
]);

/**
 * A path's operators, its SVG coordinates (y down) placed so that SVG's
 * origin lands at (left, top) of a space whose y goes up.
 * @param {PdfPath} path
 * @param {number} left
 * @param {number} top
 */
function pathOperators(path, left, top) {
    const filled = path.fill !== 'none';
    const stroked = path.stroke !== 'none' && path.strokeWidth > 0;
    const operators = drawSvgPath(path.d, {
        x: left,
        y: top,
        scale: 1,
        color: filled ? parseColour(path.fill) : undefined,
        borderColor: stroked ? parseColour(path.stroke) : undefined,
        borderWidth: stroked ? path.strokeWidth : 0,
        borderLineCap: Caps[path.lineCap] ?? LineCapStyle.Butt,
    });
    if (!filled && !stroked) return [];
    // The library knows neither the line join nor the even-odd rule.
    operators.splice(1, 0, setLineJoin(Joins[path.lineJoin] ?? LineJoinStyle.Miter));
    if (filled && path.fillRule === 'evenodd') {
        return operators.map((operator) => {
            const evenOdd = EvenOdd.get(/** @type {any} */ (operator).name);
            return evenOdd ? PDFOperator.of(evenOdd) : operator;
        });
    }
    return operators;
}

/** Characters of the standard fonts' encoding that other characters may stand for. */
const StandIns = new Map([
    ['\u2002', ' '],
    ['\u00a0', ' '],
]);

/**
 * The text as the standard fonts can set it: a letter they lack loses its
 * accent, or becomes "?".
 * @param {string} text
 * @param {Set<number>} known
 */
function encodable(text, known) {
    let result = '';
    for (const character of text) {
        const code = /** @type {number} */ (character.codePointAt(0));
        if (known.has(code)) {
            result += character;
            continue;
        }
        const stand = StandIns.get(character) ?? character.normalize('NFD').replace(/\p{M}/gu, '');
        result += [...stand].every((c) => known.has(/** @type {number} */ (c.codePointAt(0)))) && stand ? stand : '?';
    }
    return result;
}

/**
 * @param {PdfDrawing} drawing
 * @returns {Promise<Uint8Array>} the PDF file
 */
export async function writePdf(drawing) {
    const pdf = await PDFDocument.create();
    if (drawing.title) pdf.setTitle(drawing.title);
    pdf.setCreator('Nerumbo');
    const context = pdf.context;

    /** @type {Map<string, {size: number, ref: import('pdf-lib').PDFRef}>} */
    const forms = new Map();
    for (const [name, symbol] of drawing.symbols) {
        const operators = symbol.paths.flatMap((path) => pathOperators(path, 0, symbol.size));
        const form = context.formXObject(operators, { BBox: [0, 0, symbol.size, symbol.size] });
        forms.set(name, { size: symbol.size, ref: context.register(form) });
    }

    /** @type {Map<string, import('pdf-lib').PDFFont>} */
    const fonts = new Map();
    /** @type {Map<import('pdf-lib').PDFFont, Set<number>>} */
    const characters = new Map();
    /** @param {boolean} bold @param {boolean} italic */
    async function fontFor(bold, italic) {
        const name = bold
            ? italic
                ? StandardFonts.HelveticaBoldOblique
                : StandardFonts.HelveticaBold
            : italic
              ? StandardFonts.HelveticaOblique
              : StandardFonts.Helvetica;
        let font = fonts.get(name);
        if (!font) {
            font = await pdf.embedFont(name);
            fonts.set(name, font);
            characters.set(font, new Set(font.getCharacterSet()));
        }
        return font;
    }

    for (const sheet of drawing.sheets) {
        const page = pdf.addPage([sheet.width * PointsPerPixel, sheet.height * PointsPerPixel]);
        const unit = sheet.unit ?? 1;
        const height = sheet.height / unit;
        /** @type {Map<string, import('pdf-lib').PDFName>} */
        const placed = new Map();
        /** @type {Map<import('pdf-lib').PDFFont, import('pdf-lib').PDFName>} */
        const fontNames = new Map();
        // Everything below in the items' units, y up from the sheet's bottom.
        const scale = PointsPerPixel * unit;
        const operators = [pushGraphicsState(), concatTransformationMatrix(scale, 0, 0, scale, 0, 0)];
        for (const item of sheet.items) {
            if (item.kind === 'text') {
                const font = await fontFor(item.bold, item.italic);
                let fontName = fontNames.get(font);
                if (!fontName) {
                    fontName = page.node.newFontDictionary(font.name, font.ref);
                    fontNames.set(font, fontName);
                }
                const known = /** @type {Set<number>} */ (characters.get(font));
                const text = encodable(item.text, known);
                const measure = (/** @type {string} */ line, /** @type {number} */ size) =>
                    font.widthOfTextAtSize(line, size);
                const { size, lines } = fitText(measure, text, item.size, item.width, item.height, item.wrap);
                const colour = parseColour(item.colour);
                operators.push(
                    beginText(),
                    setFontAndSize(fontName, size),
                    setFillingRgbColor(colour.red, colour.green, colour.blue),
                );
                let previousX = 0;
                let previousY = 0;
                lines.forEach((line, i) => {
                    const x = item.centre ? item.x + (item.width - measure(line, size)) / 2 : item.x;
                    const y = height - (item.y + size * (0.9 + 1.2 * i));
                    operators.push(moveText(x - previousX, y - previousY), showText(font.encodeText(line)));
                    previousX = x;
                    previousY = y;
                });
                operators.push(endText());
            } else if (item.kind === 'path') {
                operators.push(...pathOperators(item.path, 0, height));
            } else if (item.kind === 'picture') {
                const picture = item.type === 'png' ? await pdf.embedPng(item.bytes) : await pdf.embedJpg(item.bytes);
                const name = page.node.newXObject('Picture', picture.ref);
                operators.push(
                    pushGraphicsState(),
                    concatTransformationMatrix(item.width, 0, 0, item.height, item.x, height - item.y - item.height),
                    drawObject(name),
                    popGraphicsState(),
                );
            } else {
                const form = forms.get(item.symbol);
                if (!form) throw new Error(`no symbol ${item.symbol}`);
                let name = placed.get(item.symbol);
                if (!name) {
                    name = page.node.newXObject('Symbol', form.ref);
                    placed.set(item.symbol, name);
                }
                operators.push(
                    pushGraphicsState(),
                    concatTransformationMatrix(
                        item.width / form.size,
                        0,
                        0,
                        item.height / form.size,
                        item.x,
                        height - item.y - item.height,
                    ),
                    drawObject(name),
                    popGraphicsState(),
                );
            }
        }
        operators.push(popGraphicsState());
        page.pushOperators(...operators);
    }
    return pdf.save();
}
