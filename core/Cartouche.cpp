#include "Cartouche.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nerumbo {

namespace {

// Proportions of the drawing, in glyph heights.
constexpr double LineGap = 0.12; // between the two columns (rows)
constexpr double BlankGap = 0.5; // a blank: a word gap, not a whole empty cell
constexpr double PadAcross = 0.22; // inside the ring, beside the glyphs
constexpr double PadAlong = 0.38; // inside the ring, before and after them, where it rounds
constexpr double Stroke = 0.07;
constexpr double MaxRadius = 0.8;
constexpr double FootRounding = 0.35; // the foot's corners, as a share of the head's
constexpr double BarThickness = 0.16;
constexpr double BarOverhang = 0.12; // how far the bar reaches past the ring's line on each side

bool IsBlank(GlyphId glyph)
{
    return glyph == GlyphId::spazio;
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Length of a run of cells along its line.
double LineLength(const std::vector<CartoucheCell>& cells, std::size_t begin, std::size_t end, double g)
{
    double length = 0;
    for (std::size_t i = begin; i < end; ++i)
        length += IsBlank(cells[i].Glyph) ? BlankGap * g : g;
    return length;
}

struct Line {
    std::size_t Begin;
    std::size_t End;
};

// One line, or two: at the blank nearest the middle that leaves both within
// a line, else in the middle. The blank a line breaks at is not drawn.
std::vector<Line> SplitLines(const std::vector<CartoucheCell>& cells)
{
    const std::size_t n = cells.size();
    if (n <= MaxCartoucheLine)
        return {{0, n}};
    std::size_t best = n;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (!IsBlank(cells[i].Glyph) || i > MaxCartoucheLine || n - i - 1 > MaxCartoucheLine)
            continue;
        const auto distance = [n](std::size_t at) { return std::abs(2 * double(at) - double(n)); };
        if (best == n || distance(i) < distance(best))
            best = i;
    }
    if (best != n)
        return {{0, best}, {best + 1, n}};
    const std::size_t half = (n + 1) / 2;
    // Never a line that starts or ends with a gap.
    const std::size_t firstEnd = IsBlank(cells[half - 1].Glyph) ? half - 1 : half;
    const std::size_t secondBegin = IsBlank(cells[half].Glyph) ? half + 1 : half;
    return {{0, firstEnd}, {secondBegin, n}};
}

} // namespace

NameGlyphs MapName(std::u16string_view name)
{
    NameGlyphs result;
    const auto drop = [&result](std::u16string_view character) {
        if (result.Dropped.find(character) == std::u16string::npos)
            result.Dropped += character;
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i];
        if (IsHighSurrogate(unit) && i + 1 < name.size() && IsLowSurrogate(name[i + 1])) {
            drop(name.substr(i, 2));
            ++i;
            continue;
        }
        const auto glyph = MapCharToGlyph(unit);
        if (!glyph) {
            drop(name.substr(i, 1));
            continue;
        }
        // Blanks at the ends are no part of the name, and a run of them is one word gap.
        if (IsBlank(*glyph) && (result.Cells.empty() || IsBlank(result.Cells.back().Glyph)))
            continue;
        result.Cells.push_back({*glyph, unit, {}});
        result.Accepted += unit;
    }
    if (!result.Cells.empty() && IsBlank(result.Cells.back().Glyph)) {
        result.Cells.pop_back();
        result.Accepted.pop_back();
    }
    return result;
}

CartoucheResult LayoutCartouche(std::u16string_view name, double glyphMm, CartoucheOrientation orientation)
{
    CartoucheResult result;
    if (!(glyphMm >= MinGlyphMm && glyphMm <= MaxGlyphMm)) {
        result.Problem = CartoucheProblem::GlyphSizeOutOfRange;
        return result;
    }
    NameGlyphs mapped = MapName(name);
    result.AcceptedCount = mapped.Cells.size();
    if (mapped.Cells.empty()) {
        result.Problem = CartoucheProblem::NothingToWrite;
        return result;
    }
    if (mapped.Cells.size() > MaxCartoucheCharacters) {
        result.Problem = CartoucheProblem::TooLong;
        return result;
    }

    const double g = glyphMm;
    const std::vector<Line> lines = SplitLines(mapped.Cells);
    double longest = 0;
    for (const Line& line : lines)
        longest = std::max(longest, LineLength(mapped.Cells, line.Begin, line.End, g));

    CartoucheLayout& layout = result.Layout;
    layout.GlyphMm = g;
    layout.Orientation = orientation;
    layout.Lines = lines.size();
    layout.Accepted = std::move(mapped.Accepted);
    layout.Dropped = std::move(mapped.Dropped);
    layout.RingStroke = Stroke * g;

    const double s = layout.RingStroke;
    const double overhang = BarOverhang * g;
    const double across
        = double(lines.size()) * g + double(lines.size() - 1) * LineGap * g + 2 * PadAcross * g;
    const double along = longest + 2 * PadAlong * g;
    layout.RingRadius = std::min(across / 2, MaxRadius * g);
    layout.FootRadius = FootRounding * layout.RingRadius;
    const double barThickness = BarThickness * g;
    const bool vertical = orientation == CartoucheOrientation::Vertical;

    // Along is y when vertical, x when horizontal: lay out as vertical, then swap.
    const MmRect ring {overhang + s / 2, s / 2, across, along};
    const MmRect bar {0, ring.Bottom() - s / 2, across + s + 2 * overhang, barThickness};
    const double totalAcross = bar.Width;
    const double totalAlong = bar.Bottom();

    const auto place = [vertical](double acrossPos, double alongPos, double acrossSize, double alongSize) {
        return vertical ? MmRect {acrossPos, alongPos, acrossSize, alongSize}
                        : MmRect {alongPos, acrossPos, alongSize, acrossSize};
    };
    layout.Ring = place(ring.X, ring.Y, ring.Width, ring.Height);
    layout.Bar = place(bar.X, bar.Y, bar.Width, bar.Height);
    layout.Width = vertical ? totalAcross : totalAlong;
    layout.Height = vertical ? totalAlong : totalAcross;

    for (std::size_t k = 0; k < lines.size(); ++k) {
        const Line& line = lines[k];
        const double acrossPos = ring.X + PadAcross * g + double(k) * (1 + LineGap) * g;
        double alongPos
            = ring.Y + PadAlong * g + (longest - LineLength(mapped.Cells, line.Begin, line.End, g)) / 2;
        for (std::size_t i = line.Begin; i < line.End; ++i) {
            CartoucheCell cell = mapped.Cells[i];
            if (IsBlank(cell.Glyph)) {
                alongPos += BlankGap * g;
                continue;
            }
            cell.Box = place(acrossPos, alongPos, g, g);
            layout.Cells.push_back(cell);
            alongPos += g;
        }
    }
    return result;
}

} // namespace nerumbo
