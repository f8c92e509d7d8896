// The page's one way into the core (core/ compiled to WebAssembly by
// web/CMakeLists.txt, bound in web/bindings/Bindings.cpp). Every rule of the
// papyrus (which character becomes which glyph, where each cell stands, what
// the 370-character limit lets through) is decided there; nothing here
// repeats it, this module only carries texts in and results out.
//
// What the page gets (names are stable; new ones may be added):
//
//   export async function loadCore() → Promise<Core>, where Core has
//     glyphNames: string[]            30 names in the alphabet's order, "a" … "spazio"
//     maxTextLength: number           370
//     countedLength(text): number     UTF-16 units, a line break (CR LF, CR, LF,
//                                     U+2028, U+2029) counting as two
//     fitInsertion(text, insertion): string
//                                     the head of `insertion` that fits after
//                                     `text` (nothing of `text` removed); '' if
//                                     none: typing stops, a paste is cut, never
//                                     inside a surrogate pair or a CR LF
//     mapCharToGlyph(unit): number    glyph index of one UTF-16 unit, -1 if skipped
//     layoutInput(text): string       the text as the layout takes it: every line
//                                     break (LF, CR, U+2028, U+2029) as CR LF, as the
//                                     desktop's text window hands it on
//     layoutText(text, backgroundHeight): Cell[]
//                                     one cell per accepted character, in text
//                                     order: {index (1-based UTF-16 position),
//                                     glyph, left, top, hint (the character as typed)}
//     toHieroglyphs(text): string     the text in Unicode hieroglyphs, each line
//                                     break one LF (what "Copia" puts on the clipboard)
//     signOf(glyph): {gardiner, codePoint, description}
//     moveCellFocus(cells, focused, key): number | undefined
//                                     where a key ('up', 'down', 'left', 'right',
//                                     'home', 'end', 'escape') takes the focus among
//                                     the cells (each {left, top}) from the focused
//                                     one (-1: none): the cell focused after it, -1
//                                     the papyrus itself, undefined when the key is
//                                     not for the cells
//     layoutCartouche(name, glyphMm, horizontal): CartoucheResult
//                                     the name in its cartouche, in mm (see below)
//     readNameList(bytes, csv): NameList
//                                     a class's names from a file's bytes (UTF-8);
//                                     `reason` the refusal in the command line's words
//     layoutClassSheets(names, letter): ClassSheets
//                                     the pages of a class's sheets, in mm
//     papyrus: {width: 1080, height: 722, separators: 20 × {x, y, width, height,
//               outline: {x, y, width, height, radius, lineWidth}}}  how each is drawn
//
// Files of the built site (build-web/site/), paths relative to its root:
//   js/core.mjs, js/nerumbo-wasm.mjs, js/nerumbo-wasm.wasm   this module and the core
//   img/papyrus.webp        the papyrus texture at 1080 × 722
//   img/chart.webp          the chart's texture at 325 × 447
//   img/glyphs.svg          every glyph drawing as <symbol id="g-NAME" viewBox="0 0 40 40">,
//                           e.g. <svg><use href="img/glyphs.svg#g-a"/></svg>
//   img/icon.svg, img/icon-128.png                            the program's icon
//   manifest.webmanifest, sw.js, js/offline.mjs               install and offline

import createNerumboCore from './nerumbo-wasm.mjs';

/**
 * @typedef {object} Cell
 * @property {number} index  1-based UTF-16 position in the text; skipped positions count
 * @property {number} glyph  index into glyphNames
 * @property {number} left   left edge in papyrus pixels
 * @property {number} top    top edge in papyrus pixels
 * @property {string} hint   the character exactly as typed
 */

/** @typedef {'up' | 'down' | 'left' | 'right' | 'home' | 'end' | 'escape'} CellKey */

/** The keys in the order of the core's CellKey. */
const cellKeys = /** @type {const} */ (['up', 'down', 'left', 'right', 'home', 'end', 'escape']);

/**
 * @typedef {object} Sign
 * @property {string} gardiner     Gardiner's code, "D36"; '' for the blank
 * @property {number} codePoint    the Unicode hieroglyph; 0x20 for the blank
 * @property {string} description  "D36 · avambraccio"; "spazio" for the blank
 */

/**
 * @typedef {object} Rect
 * @property {number} x
 * @property {number} y
 * @property {number} width
 * @property {number} height
 */

/**
 * @typedef {object} Outline  how a separator is painted: a black rounded
 *   rectangle with a black outline of `lineWidth` along this path
 * @property {number} x
 * @property {number} y
 * @property {number} width
 * @property {number} height
 * @property {number} radius     of the corners
 * @property {number} lineWidth  of the outline
 */

/**
 * @typedef {Rect & {outline: Outline}} Separator
 */

/**
 * @typedef {object} Papyrus
 * @property {number} width
 * @property {number} height
 * @property {Separator[]} separators  left to right
 */

/** @typedef {[x: number, y: number, width: number, height: number]} MmBox  millimetres, y down */

/**
 * @typedef {object} CartoucheLayout  a name in its cartouche, in mm from the drawing's top left
 * @property {number} width
 * @property {number} height
 * @property {number} glyphMm
 * @property {boolean} horizontal
 * @property {MmBox} ring           stroked along this rounded rectangle
 * @property {number} ringRadius     of its head
 * @property {number} footRadius     of its foot, where the bar ties it
 * @property {number} ringStroke
 * @property {MmBox} bar            filled
 * @property {{glyph: number, hint: string, box: MmBox}[]} cells  reading order; blanks are gaps
 * @property {number} lines
 * @property {string} accepted       the characters written
 * @property {string} dropped        those with no glyph, once each
 */

/**
 * @typedef {object} CartoucheResult
 * @property {'' | 'nothingToWrite' | 'tooLong' | 'glyphSize'} problem
 * @property {number} acceptedCount    what made a name too long
 * @property {number} maxCharacters    24
 * @property {number} minGlyphMm       5
 * @property {number} maxGlyphMm       60
 * @property {CartoucheLayout} [layout]   without a problem
 */

/**
 * @typedef {object} NameList
 * @property {string} reason    '' or why the list is refused: "non è UTF-8 valido (riga 3)"
 * @property {boolean} notUtf8
 * @property {string} notice    '' or the names that lost characters, one sentence without its full stop
 * @property {{name: string, line: number, dropped: string}[]} names   only when not refused
 */

/**
 * @typedef {object} SheetText
 * @property {MmBox} box
 * @property {string} text
 * @property {number} points    made smaller if it does not fit its box
 * @property {boolean} bold
 * @property {boolean} italic
 * @property {number} rgb
 * @property {boolean} centre
 * @property {boolean} wrap
 */

/**
 * @typedef {object} SheetPage
 * @property {{x: number, y: number, outline: boolean, layout: CartoucheLayout}[]} cartouches
 * @property {{glyph: number, box: MmBox}[]} glyphs
 * @property {MmBox[]} boxes    the exercise's empty boxes
 * @property {SheetText[]} texts
 */

/**
 * @typedef {object} ClassSheets
 * @property {number} width     of a page, mm
 * @property {number} height
 * @property {SheetPage[]} pages   one per pupil, then the answers, then the alphabet
 * @property {{page: number, pupil: string, word: string, glyphs: number[], solution: string}[]} exercises
 */

/**
 * @typedef {object} Core
 * @property {string[]} glyphNames
 * @property {number} maxTextLength
 * @property {(text: string) => number} countedLength
 * @property {(text: string, insertion: string) => string} fitInsertion
 * @property {(unit: number) => number} mapCharToGlyph
 * @property {(text: string) => string} layoutInput
 * @property {(text: string, backgroundHeight: number) => Cell[]} layoutText
 * @property {(text: string) => string} toHieroglyphs
 * @property {(glyph: number) => Sign} signOf
 * @property {(cells: readonly {left: number, top: number}[], focused: number, key: CellKey) => number | undefined} moveCellFocus
 * @property {(name: string, glyphMm: number, horizontal: boolean) => CartoucheResult} layoutCartouche
 * @property {(bytes: Uint8Array, csv: boolean) => NameList} readNameList
 * @property {(names: readonly string[], letter: boolean) => ClassSheets} layoutClassSheets
 * @property {Papyrus} papyrus
 */

const utf8 = new TextDecoder();

/** @type {Promise<Core> | undefined} */
let loading;

/**
 * Loads the core once; later calls get the same object.
 * @returns {Promise<Core>}
 */
export function loadCore() {
    loading ??= createNerumboCore().then(bind);
    return loading;
}

// Loading starts as soon as this module runs: the page runs it on its own
// (an async module script), so the core is compiled, from the response the
// page preloads, while the page's other modules are still coming. A failure
// reaches whoever asks for the core.
loadCore().catch(() => undefined);

/**
 * @param {import('./nerumbo-wasm.mjs').NerumboModule} m
 * @returns {Core}
 */
function bind(m) {
    /**
     * Runs `use` with scratch memory of `bytes` bytes, freed afterwards.
     * @template T
     * @param {number} bytes
     * @param {(address: number) => T} use
     * @returns {T}
     */
    function withMemory(bytes, use) {
        const address = m._malloc(Math.max(bytes, 8));
        try {
            return use(address);
        } finally {
            m._free(address);
        }
    }

    /**
     * Copies a text into the module's memory as UTF-16 units.
     * @param {string} text
     * @param {number} address
     */
    function putText(text, address) {
        const units = m.HEAPU16;
        for (let i = 0; i < text.length; ++i) units[(address >> 1) + i] = text.charCodeAt(i);
    }

    /**
     * @param {number} address
     * @param {number} length
     */
    function utf8At(address, length) {
        return utf8.decode(m.HEAPU8.subarray(address, address + length));
    }

    /**
     * Calls `call` with a place for the answer's address and length and
     * parses the JSON the core left there.
     * @param {(out: number) => void} call
     */
    function answer(call) {
        return withMemory(8, (out) => {
            call(out);
            return JSON.parse(utf8At(m.HEAPU32[out >> 2], m.HEAPU32[(out >> 2) + 1]));
        });
    }

    const glyphNames = withMemory(8, (out) =>
        Array.from({ length: m._nerumbo_glyph_count() }, (_, glyph) => {
            m._nerumbo_glyph_name(glyph, out);
            return utf8At(m.HEAPU32[out >> 2], m.HEAPU32[(out >> 2) + 1]);
        }),
    );

    const separators = withMemory(48, (out) =>
        Array.from({ length: m._nerumbo_separator_count() }, (_, k) => {
            m._nerumbo_separator(k, out);
            const [x, y, width, height] = m.HEAP32.subarray(out >> 2, (out >> 2) + 4);
            m._nerumbo_separator_outline(k, out);
            const [ox, oy, owidth, oheight, radius, lineWidth] = m.HEAPF64.subarray(out >> 3, (out >> 3) + 6);
            return {
                x,
                y,
                width,
                height,
                outline: { x: ox, y: oy, width: owidth, height: oheight, radius, lineWidth },
            };
        }),
    );

    return {
        glyphNames,
        maxTextLength: m._nerumbo_max_text_length(),

        countedLength(text) {
            return withMemory(text.length * 2, (at) => {
                putText(text, at);
                return m._nerumbo_counted_length(at, text.length);
            });
        },

        fitInsertion(text, insertion) {
            return withMemory((text.length + insertion.length) * 2, (at) => {
                const insertionAt = at + text.length * 2;
                putText(text, at);
                putText(insertion, insertionAt);
                return insertion.slice(0, m._nerumbo_fit_insertion(at, text.length, insertionAt, insertion.length));
            });
        },

        mapCharToGlyph(unit) {
            return m._nerumbo_map_char_to_glyph(unit >>> 0);
        },

        layoutInput(text) {
            const outBytes = text.length * 4;
            return withMemory(outBytes + text.length * 2, (outAt) => {
                const textAt = outAt + outBytes;
                putText(text, textAt);
                const length = m._nerumbo_layout_input(textAt, text.length, outAt);
                return String.fromCharCode(...m.HEAPU16.subarray(outAt >> 1, (outAt >> 1) + length));
            });
        },

        layoutText(text, backgroundHeight) {
            const cellsBytes = text.length * 5 * 4;
            return withMemory(cellsBytes + text.length * 2, (cellsAt) => {
                const textAt = cellsAt + cellsBytes;
                putText(text, textAt);
                const count = m._nerumbo_layout_text(textAt, text.length, backgroundHeight | 0, cellsAt);
                const numbers = m.HEAP32.subarray(cellsAt >> 2, (cellsAt >> 2) + count * 5);
                /** @type {Cell[]} */
                const cells = [];
                for (let i = 0; i < numbers.length; i += 5) {
                    cells.push({
                        index: numbers[i],
                        glyph: numbers[i + 1],
                        left: numbers[i + 2],
                        top: numbers[i + 3],
                        hint: String.fromCharCode(numbers[i + 4]),
                    });
                }
                return cells;
            });
        },

        toHieroglyphs(text) {
            const signsBytes = text.length * 4;
            return withMemory(signsBytes + text.length * 2, (signsAt) => {
                const textAt = signsAt + signsBytes;
                putText(text, textAt);
                const count = m._nerumbo_to_hieroglyphs(textAt, text.length, signsAt);
                let signs = '';
                for (const codePoint of m.HEAPU32.subarray(signsAt >> 2, (signsAt >> 2) + count))
                    signs += String.fromCodePoint(codePoint);
                return signs;
            });
        },

        signOf(glyph) {
            return withMemory(20, (out) => {
                m._nerumbo_sign_of(glyph | 0, out);
                const [gardinerAt, gardinerLength, codePoint, descriptionAt, descriptionLength] = m.HEAPU32.subarray(
                    out >> 2,
                    (out >> 2) + 5,
                );
                return {
                    gardiner: utf8At(gardinerAt, gardinerLength),
                    codePoint,
                    description: utf8At(descriptionAt, descriptionLength),
                };
            });
        },

        moveCellFocus(cells, focused, key) {
            return withMemory(cells.length * 8, (at) => {
                const positions = m.HEAP32.subarray(at >> 2, (at >> 2) + cells.length * 2);
                cells.forEach((cell, i) => positions.set([cell.left, cell.top], i * 2));
                const from = Number.isInteger(focused) && focused >= 0 ? focused : -1;
                const moved = m._nerumbo_move_cell_focus(at, cells.length, from, cellKeys.indexOf(key));
                return moved === -2 ? undefined : moved;
            });
        },

        layoutCartouche(name, glyphMm, horizontal) {
            return withMemory(name.length * 2, (at) => {
                putText(name, at);
                return answer((out) => m._nerumbo_layout_cartouche(at, name.length, glyphMm, horizontal ? 1 : 0, out));
            });
        },

        readNameList(bytes, csv) {
            return withMemory(bytes.length, (at) => {
                m.HEAPU8.set(bytes, at);
                return answer((out) => m._nerumbo_read_name_list(at, bytes.length, csv ? 1 : 0, out));
            });
        },

        layoutClassSheets(names, letter) {
            const joined = names.join('\n');
            return withMemory(joined.length * 2, (at) => {
                putText(joined, at);
                return answer((out) => m._nerumbo_layout_class_sheets(at, joined.length, letter ? 1 : 0, out));
            });
        },

        papyrus: {
            width: m._nerumbo_papyrus_width(),
            height: m._nerumbo_papyrus_height(),
            separators,
        },
    };
}
