#pragma once

#include <cstdint>

namespace nerumbo {

/// Edge of a glyph cell and the vertical step within a column, in pixels.
inline constexpr std::int32_t CellSize = 40;
/// Distance between the left edges of neighbouring columns: the cell plus the
/// margin in which the column's separator rule stands.
inline constexpr std::int32_t ColumnPitch = 54;

struct CellPosition {
    std::int32_t Left;
    std::int32_t Top;

    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

/// Running position of the layout: columns top to bottom, left to right.
struct PlacementCursor {
    std::int32_t CellTop = -40; ///< top edge of the cell placed last
    std::int32_t CellLeft = 1; ///< left edge of the column in use

    void ResetCursor();
    /// Place the next 40 × 40 cell on a background of the given height and
    /// advance. A cell whose bottom edge would not lie strictly above the
    /// height starts the next column; only one column is skipped per cell.
    CellPosition PlaceNextCell(std::int32_t backgroundHeight);
};

} // namespace nerumbo
