/*
 * Turns text into placed cells: a unit that MapCharToGlyph accepts takes the cursor's next cell,
 * while a refused one takes none but still advances the index.
 */
#include "TranslationRun.h"

namespace nerumbo {

std::vector<PlacedCell> LayoutText(std::u16string_view text, std::int32_t backgroundHeight)
{
    std::vector<PlacedCell> cells;
    cells.reserve(text.size());
    PlacementCursor cursor;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        const auto glyph = MapCharToGlyph(ch);
        if (!glyph)
            continue;
        cells.push_back(PlacedCell {i + 1, *glyph, cursor.PlaceNextCell(backgroundHeight), ch});
    }
    return cells;
}

} // namespace nerumbo
