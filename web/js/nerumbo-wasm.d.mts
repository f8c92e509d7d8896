// The shape of the loader that emscripten generates from web/CMakeLists.txt
// (js/nerumbo-wasm.mjs in the built site), for the type checker only.

export interface NerumboModule {
    HEAP32: Int32Array;
    HEAPU8: Uint8Array;
    HEAPU16: Uint16Array;
    HEAPU32: Uint32Array;
    HEAPF64: Float64Array;
    _malloc(bytes: number): number;
    _free(address: number): void;
    _nerumbo_max_text_length(): number;
    _nerumbo_glyph_count(): number;
    _nerumbo_glyph_name(glyph: number, out: number): void;
    _nerumbo_counted_length(text: number, length: number): number;
    _nerumbo_fit_insertion(text: number, textLength: number, insertion: number, insertionLength: number): number;
    _nerumbo_map_char_to_glyph(unit: number): number;
    _nerumbo_layout_text(text: number, length: number, backgroundHeight: number, cells: number): number;
    _nerumbo_to_hieroglyphs(text: number, length: number, out: number): number;
    _nerumbo_sign_of(glyph: number, out: number): void;
    _nerumbo_move_cell_focus(positions: number, count: number, focused: number, key: number): number;
    _nerumbo_papyrus_width(): number;
    _nerumbo_papyrus_height(): number;
    _nerumbo_separator_count(): number;
    _nerumbo_separator(k: number, out: number): void;
    _nerumbo_separator_outline(k: number, out: number): void;
    _nerumbo_layout_input(text: number, length: number, out: number): number;
    _nerumbo_layout_cartouche(name: number, length: number, glyphMm: number, horizontal: number, out: number): void;
    _nerumbo_read_name_list(bytes: number, length: number, csv: number, out: number): void;
    _nerumbo_layout_class_sheets(names: number, length: number, letter: number, out: number): void;
}

export default function createNerumboCore(options?: object): Promise<NerumboModule>;
