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

/// Where the run puts its cells: the papyrus window, or a plain list.
class CellSink {
public:
    virtual ~CellSink() = default;
    /// Current height of the papyrus background, asked afresh for every cell.
    virtual std::int32_t BackgroundHeight() const = 0;
    virtual void CreateCell(const PlacedCell& cell) = 0;
};

/// Reset the cursor, then hand the sink one placed cell per accepted
/// character, in text order.
void RunTranslation(std::u16string_view text, PlacementCursor& cursor, CellSink& sink);

/// The cells of a text on a background of fixed height.
std::vector<PlacedCell> LayoutText(std::u16string_view text, std::int32_t backgroundHeight);

} // namespace nerumbo
