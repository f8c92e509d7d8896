#include "CellNavigation.h"

#include <cstdlib>
#include <limits>

namespace nerumbo {

namespace {

// The cell of the next column to the right (+1) or the left (-1) nearest in
// height to the given one, the earlier one of two as near; the same cell when
// there is no such column.
std::size_t BesideColumn(std::span<const PlacedCell> cells, std::size_t from, int direction)
{
    const CellPosition start = cells[from].Position;
    std::optional<std::int32_t> column;
    for (const PlacedCell& cell : cells) {
        const std::int32_t left = cell.Position.Left;
        if ((left - start.Left) * direction > 0 && (!column || (left - *column) * direction < 0))
            column = left;
    }
    if (!column)
        return from;
    std::size_t best = from;
    std::int64_t distance = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::int64_t gap = std::llabs(std::int64_t(cells[i].Position.Top) - start.Top);
        if (cells[i].Position.Left == *column && gap < distance) {
            distance = gap;
            best = i;
        }
    }
    return best;
}

} // namespace

CellFocusMove MoveCellFocus(
    std::span<const PlacedCell> cells, std::optional<std::size_t> focused, CellKey key)
{
    // A cell of an older, longer run is no cell of these.
    const std::size_t at = focused.value_or(cells.size());
    const bool onCell = at < cells.size();
    if (key == CellKey::Escape)
        return onCell ? CellFocusMove {true, std::nullopt} : CellFocusMove {};
    if (cells.empty())
        return {};
    const std::size_t last = cells.size() - 1;
    if (!onCell)
        return {true, key == CellKey::End ? last : 0};
    switch (key) {
    case CellKey::Down: return {true, at < last ? at + 1 : last};
    case CellKey::Up: return {true, at > 0 ? at - 1 : 0};
    case CellKey::Home: return {true, 0};
    case CellKey::End: return {true, last};
    case CellKey::Right: return {true, BesideColumn(cells, at, +1)};
    case CellKey::Left: return {true, BesideColumn(cells, at, -1)};
    case CellKey::Escape: break;
    }
    return {};
}

} // namespace nerumbo
