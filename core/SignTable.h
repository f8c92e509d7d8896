#pragma once

#include "GlyphSet.h"

#include <string>
#include <string_view>

namespace nerumbo {

/// The classical hieroglyph that a glyph's picture shows.
struct Sign {
    std::string_view gardiner; ///< Gardiner's sign-list code, "D36"; empty for the blank
    char32_t codePoint; ///< the Unicode Egyptian hieroglyph, U+0020 for the blank
    /// UTF-8 tooltip text as the chart shows it, "D36 · avambraccio"; "spazio" for the blank.
    std::string_view description;
};

/// The sign of a glyph. An id outside the alphabet gives an empty sign with
/// code point 0.
const Sign& SignOf(GlyphId id);

/// The text written in Unicode hieroglyphs: every character that has a glyph
/// becomes its sign's code point (the blank stays a blank), each line break
/// (CR LF, a lone CR or LF, U+2028, U+2029) becomes one LF, the line end of
/// a terminal's or a document's text, and everything else is dropped.
std::u32string ToHieroglyphs(std::u16string_view text);

} // namespace nerumbo
