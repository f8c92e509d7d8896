#pragma once

#include "GlyphSet.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nerumbo {

/// A name takes at most this many characters that have a glyph (blanks count).
inline constexpr std::size_t MaxCartoucheCharacters = 24;
/// Past this many characters a name goes on in a second column (or row) inside the same ring.
inline constexpr std::size_t MaxCartoucheLine = 12;

/// Height of a glyph in a cartouche, in millimetres.
inline constexpr double MinGlyphMm = 5;
inline constexpr double MaxGlyphMm = 60;
inline constexpr double DefaultGlyphMm = 15;

enum class CartoucheOrientation : unsigned char { Vertical, Horizontal };

/// A rectangle in millimetres, y downwards.
struct MmRect {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;

    double Right() const { return X + Width; }
    double Bottom() const { return Y + Height; }
    friend bool operator==(const MmRect&, const MmRect&) = default;
};

/// One glyph of the name, its drawing filling `Box`.
struct CartoucheCell {
    GlyphId Glyph;
    char16_t Hint; ///< the character as written in the name
    MmRect Box;
};

/// What a name's characters became: the glyphs, in reading order, and what was left out.
struct NameGlyphs {
    std::vector<CartoucheCell> Cells; ///< boxes not placed yet; blanks included
    std::u16string Accepted; ///< the characters that have a glyph, blanks at the ends dropped
    std::u16string Dropped; ///< every character with no glyph, once each, in order of first use
};

/// The name's characters through the papyrus's own mapping, one glyph per
/// character; blanks at either end are not part of a name.
NameGlyphs MapName(std::u16string_view name);

/// A name laid out in its cartouche, in millimetres from the top-left corner
/// of the whole drawing. The ring is a rounded rectangle stroked on `Ring`
/// (its line centred on that outline), its head round (`RingRadius`) and its
/// foot flatter (`FootRadius`), where the bar, a filled rectangle, ties it:
/// below the ring when vertical, at its right end when horizontal.
struct CartoucheLayout {
    double Width = 0; ///< the whole drawing, ring line and bar included
    double Height = 0;
    double GlyphMm = DefaultGlyphMm;
    CartoucheOrientation Orientation = CartoucheOrientation::Vertical;
    MmRect Ring;
    double RingRadius = 0;
    double FootRadius = 0;
    double RingStroke = 0;
    MmRect Bar;
    std::vector<CartoucheCell> Cells; ///< reading order; a blank is a gap and has no cell
    std::size_t Lines = 0; ///< columns (vertical) or rows (horizontal): 1 or 2
    std::u16string Accepted;
    std::u16string Dropped;
};

/// Why a name cannot be put in a cartouche.
enum class CartoucheProblem : unsigned char { None, NothingToWrite, TooLong, GlyphSizeOutOfRange };

struct CartoucheResult {
    CartoucheProblem Problem = CartoucheProblem::None;
    std::size_t AcceptedCount = 0; ///< the count that made a name too long
    CartoucheLayout Layout; ///< valid only without a problem
};

/// The name in its cartouche. Vertical reads top to bottom and its second
/// column stands to the right of the first; horizontal reads left to right,
/// its second row below. Wrapped names break at the blank nearest the middle
/// that leaves both parts within a line, otherwise in the middle.
CartoucheResult LayoutCartouche(std::u16string_view name, double glyphMm = DefaultGlyphMm,
    CartoucheOrientation orientation = CartoucheOrientation::Vertical);

} // namespace nerumbo
