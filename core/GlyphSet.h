#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace nerumbo {

/// The glyph alphabet: 21 Italian letters, 5 foreign letters, 3 digraphs and
/// the blank cell. The order is also the order of the chart and of the files.
// One line per group reads better than one line per glyph.
// clang-format off
enum class GlyphId : std::uint8_t {
    a, b, c, d, e, f, g, h, i, l, m, n, o, p, q, r, s, t, u, v, z,
    j, k, x, y, w,
    gh, gl, gn,
    spazio
};
// clang-format on

inline constexpr std::size_t GlyphCount = 30;

/// "a" … "spazio": the object name of the chart's image control and the
/// base name of the glyph's bitmap.
std::string_view GlyphName(GlyphId id);

/// The glyph that one UTF-16 unit of the text becomes, or nothing when the
/// unit is skipped. Capitals, the accented ones too, give their small form's
/// glyph. Digraph glyphs are never produced: letters map one by one.
std::optional<GlyphId> MapCharToGlyph(char16_t ch);

} // namespace nerumbo
