// The core's functions as plain C calls for the page. Texts cross as UTF-16
// units in the module's memory, so every index means what it means in the
// core; web/js/core.mjs wraps these calls in typed functions.

#include "GlyphSet.h"
#include "PapyrusGeometry.h"
#include "SignTable.h"
#include "TextRules.h"
#include "TranslationRun.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace nerumbo;

namespace {

std::u16string_view Text(const char16_t* units, std::size_t length)
{
    return {units, length};
}

bool IsGlyph(int glyph)
{
    return glyph >= 0 && static_cast<std::size_t>(glyph) < GlyphCount;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int nerumbo_max_text_length()
{
    return MaxTextLength;
}

EMSCRIPTEN_KEEPALIVE int nerumbo_glyph_count()
{
    return static_cast<int>(GlyphCount);
}

/// Writes the name's UTF-8 bytes' address and length to `out`; nothing for an unknown glyph.
EMSCRIPTEN_KEEPALIVE void nerumbo_glyph_name(int glyph, std::uintptr_t* out)
{
    const std::string_view name
        = IsGlyph(glyph) ? GlyphName(static_cast<GlyphId>(glyph)) : std::string_view {};
    out[0] = reinterpret_cast<std::uintptr_t>(name.data());
    out[1] = name.size();
}

EMSCRIPTEN_KEEPALIVE std::size_t nerumbo_counted_length(const char16_t* text, std::size_t length)
{
    return CountedLength(Text(text, length));
}

/// The number of units at the head of the insertion that fit after the text.
EMSCRIPTEN_KEEPALIVE std::size_t nerumbo_fit_insertion(
    const char16_t* text, std::size_t textLength, const char16_t* insertion, std::size_t insertionLength)
{
    return FitInsertion(Text(text, textLength), Text(insertion, insertionLength)).size();
}

EMSCRIPTEN_KEEPALIVE int nerumbo_map_char_to_glyph(unsigned unit)
{
    if (unit > 0xFFFF)
        return -1;
    const auto glyph = MapCharToGlyph(static_cast<char16_t>(unit));
    return glyph ? static_cast<int>(*glyph) : -1;
}

/// Lays the text out and writes five numbers per cell to `cells` (room for
/// five per unit of the text): index, glyph, left, top, hint. Returns the
/// number of cells.
EMSCRIPTEN_KEEPALIVE std::size_t nerumbo_layout_text(
    const char16_t* text, std::size_t length, std::int32_t backgroundHeight, std::int32_t* cells)
{
    const auto placed = LayoutText(Text(text, length), backgroundHeight);
    for (const PlacedCell& cell : placed) {
        *cells++ = static_cast<std::int32_t>(cell.Index);
        *cells++ = static_cast<std::int32_t>(cell.Glyph);
        *cells++ = cell.Position.Left;
        *cells++ = cell.Position.Top;
        *cells++ = cell.Hint;
    }
    return placed.size();
}

/// Writes the text's hieroglyphs as code points to `out` (room for one per
/// unit of the text) and returns their number.
EMSCRIPTEN_KEEPALIVE std::size_t nerumbo_to_hieroglyphs(
    const char16_t* text, std::size_t length, char32_t* out)
{
    const std::u32string signs = ToHieroglyphs(Text(text, length));
    for (const char32_t codePoint : signs)
        *out++ = codePoint;
    return signs.size();
}

/// Writes the sign's Gardiner code (address, length), code point and
/// description (address, length) to `out`.
EMSCRIPTEN_KEEPALIVE void nerumbo_sign_of(int glyph, std::uintptr_t* out)
{
    const Sign& sign = SignOf(static_cast<GlyphId>(IsGlyph(glyph) ? glyph : GlyphCount));
    out[0] = reinterpret_cast<std::uintptr_t>(sign.gardiner.data());
    out[1] = sign.gardiner.size();
    out[2] = sign.codePoint;
    out[3] = reinterpret_cast<std::uintptr_t>(sign.description.data());
    out[4] = sign.description.size();
}

EMSCRIPTEN_KEEPALIVE int nerumbo_papyrus_width()
{
    return PapyrusWidth;
}

EMSCRIPTEN_KEEPALIVE int nerumbo_papyrus_height()
{
    return PapyrusHeight;
}

EMSCRIPTEN_KEEPALIVE int nerumbo_separator_count()
{
    return static_cast<int>(SeparatorCount);
}

/// Writes separator k's x, y, width and height to `out`.
EMSCRIPTEN_KEEPALIVE void nerumbo_separator(int k, std::int32_t* out)
{
    if (k < 0 || static_cast<std::size_t>(k) >= SeparatorCount)
        return;
    const RuleRect& rule = Separators()[static_cast<std::size_t>(k)];
    out[0] = rule.X;
    out[1] = rule.Y;
    out[2] = rule.Width;
    out[3] = rule.Height;
}

/// Writes separator k's outline to `out`: x, y, width, height and corner
/// radius, then the outline's width.
EMSCRIPTEN_KEEPALIVE void nerumbo_separator_outline(int k, double* out)
{
    if (k < 0 || static_cast<std::size_t>(k) >= SeparatorCount)
        return;
    const RuleRect& rule = Separators()[static_cast<std::size_t>(k)];
    const RuleOutline outline = OutlineOf(rule.X, rule.Y, rule.Width, rule.Height);
    out[0] = outline.X;
    out[1] = outline.Y;
    out[2] = outline.Width;
    out[3] = outline.Height;
    out[4] = outline.Radius;
    out[5] = RuleOutlineWidth;
}

/// Writes the text as the layout takes it (its lines joined by CR LF) to
/// `out` (room for two units per unit of the text) and returns its length.
EMSCRIPTEN_KEEPALIVE std::size_t nerumbo_layout_input(const char16_t* text, std::size_t length, char16_t* out)
{
    const std::u16string joined = LayoutInput(Text(text, length));
    for (const char16_t unit : joined)
        *out++ = unit;
    return joined.size();
}

} // extern "C"
