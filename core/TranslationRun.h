#pragma once

#include "ColumnLayout.h"
#include "GlyphSet.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nerumbo {

/// One accepted character of the text, placed on the papyrus.
struct PlacedCell {
    std::size_t Index; ///< 1-based UTF-16 position in the text; skipped positions count
    GlyphId Glyph;
    CellPosition Position;
    char16_t Hint; ///< the character exactly as typed
};

/// The translation run: one placed cell per accepted character of the text,
/// in text order, laid out in columns on a background of the given height.
/// Every run starts again at the top of the first column.
std::vector<PlacedCell> LayoutText(std::u16string_view text, std::int32_t backgroundHeight);

} // namespace nerumbo
