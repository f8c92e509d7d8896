#include "ColumnLayout.h"

namespace nerumbo {

void PlacementCursor::ResetCursor()
{
    // One cell above the top, so that the first placement lands at top 0.
    CellTop = -CellSize;
    CellLeft = 1;
}

CellPosition PlacementCursor::PlaceNextCell(std::int32_t backgroundHeight)
{
    // 64-bit arithmetic: a cursor driven by a huge height must not overflow.
    std::int64_t top = std::int64_t {CellTop} + CellSize;
    if (top + CellSize >= backgroundHeight) {
        CellLeft += ColumnPitch;
        top = 0;
    }
    CellTop = static_cast<std::int32_t>(top);
    return CellPosition {CellLeft, CellTop};
}

} // namespace nerumbo
