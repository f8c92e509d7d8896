#pragma once

#include "Cartouche.h"
#include "GlyphSet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nerumbo {

enum class Paper : unsigned char { A4, Letter };

/// A page's size in millimetres, upright.
struct PaperSize {
    double Width;
    double Height;
};
PaperSize SizeOf(Paper paper);

/// Everything on a sheet stays this far inside the page; printers leave about 5 mm blank.
inline constexpr double SheetMargin = 12;
/// The page number sits below the margin, still clear of what a printer cannot reach.
inline constexpr double PrinterMargin = 5;
/// The pupil's cartouche, in glyph height.
inline constexpr double SheetGlyphMm = 15;
/// The decode exercise: each glyph above an empty box for its letter.
inline constexpr double ExerciseGlyphMm = 14;
inline constexpr double ExerciseBoxMm = 14;

enum class InkStyle : unsigned char {
    Ink, ///< glyphs and ring as drawn on the papyrus
    Outline ///< outlines only, with room inside to colour
};

struct SheetCartouche {
    double X; ///< top-left corner of the drawing; the layout's own coordinates start there
    double Y;
    InkStyle Style;
    CartoucheLayout Layout;
};

struct SheetGlyph {
    GlyphId Glyph;
    MmRect Box;
};

enum class TextAlign : unsigned char { Left, Centre };

/// A text drawn in its box; the painter makes it smaller if it does not fit.
struct SheetText {
    MmRect Box;
    std::u16string Text;
    double Points = 10;
    bool Bold = false;
    bool Italic = false;
    std::uint32_t Rgb = 0x000000;
    TextAlign Align = TextAlign::Left;
    bool Wrap = false; ///< break at blanks onto further lines
};

struct SheetPage {
    std::vector<SheetCartouche> Cartouches;
    std::vector<SheetGlyph> Glyphs;
    std::vector<MmRect> Boxes; ///< the empty boxes of the exercise
    std::vector<SheetText> Texts;
};

/// One pupil's decode exercise and its answer.
struct Exercise {
    std::size_t Page; ///< 1-based page of the pupil's sheet
    std::u16string Pupil;
    std::u16string Word; ///< the classmate's name, or a word for a class of one
    std::vector<GlyphId> Glyphs; ///< in order, one per box; blanks are gaps, not glyphs
    std::u16string Solution; ///< one capital letter per box, a blank between words
};

struct ClassSheets {
    PaperSize Size {};
    std::vector<SheetPage> Pages; ///< one per pupil, then the answers, then the alphabet
    std::vector<Exercise> Exercises;
};

/// The sheets for a class: per name a page with its cartouche, the same to
/// colour, and a classmate's name to decode (the next different name of the
/// list; a short Italian word when there is none), then the answer key
/// (more pages if the class needs them) and the alphabet. The names are
/// expected to be valid list names (see ReadNameList).
ClassSheets LayoutClassSheets(const std::vector<std::u16string>& names, Paper paper);

/// The smallest rectangle holding everything on a page.
MmRect Extent(const SheetPage& page);

} // namespace nerumbo
