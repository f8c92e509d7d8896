#include "TranslationRun.h"

namespace nerumbo {

void RunTranslation(std::u16string_view text, PlacementCursor& cursor, CellSink& sink)
{
    cursor.ResetCursor();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        const auto glyph = MapCharToGlyph(ch);
        if (!glyph)
            continue;
        const CellPosition position = cursor.PlaceNextCell(sink.BackgroundHeight());
        sink.CreateCell(PlacedCell {i + 1, *glyph, position, ch});
    }
}

namespace {

class ListSink final : public CellSink {
public:
    explicit ListSink(std::int32_t height, std::vector<PlacedCell>& cells)
        : m_height(height)
        , m_cells(cells)
    {
    }
    std::int32_t BackgroundHeight() const override { return m_height; }
    void CreateCell(const PlacedCell& cell) override { m_cells.push_back(cell); }

private:
    std::int32_t m_height;
    std::vector<PlacedCell>& m_cells;
};

} // namespace

std::vector<PlacedCell> LayoutText(std::u16string_view text, std::int32_t backgroundHeight)
{
    std::vector<PlacedCell> cells;
    cells.reserve(text.size());
    ListSink sink(backgroundHeight, cells);
    PlacementCursor cursor;
    RunTranslation(text, cursor, sink);
    return cells;
}

} // namespace nerumbo
