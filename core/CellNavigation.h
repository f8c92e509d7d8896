#pragma once

#include "TranslationRun.h"

#include <cstddef>
#include <optional>
#include <span>

namespace nerumbo {

/// The keys that move the keyboard focus among the papyrus's cells.
enum class CellKey { Up, Down, Left, Right, Home, End, Escape };

/// Where a key takes the keyboard focus.
struct CellFocusMove {
    bool Taken = false; ///< false: the key is not for the cells, and goes on
    std::optional<std::size_t> Cell; ///< the cell focused after the key; none: the papyrus itself

    friend bool operator==(const CellFocusMove&, const CellFocusMove&) = default;
};

/// The cells are read in text order, columns top to bottom, left to right:
/// Down and Up step through that order and stop at its ends, Left and Right
/// go to the nearest cell in height of the column beside (and stay where
/// there is none), Home and End to the first and last cell, Escape back to
/// the papyrus. From the papyrus itself (no cell focused) End goes to the
/// last cell and every other arrow, and Home, to the first one. Blank cells
/// are cells like any other.
CellFocusMove MoveCellFocus(
    std::span<const PlacedCell> cells, std::optional<std::size_t> focused, CellKey key);

} // namespace nerumbo
