#include "GlyphSet.h"

#include <array>

namespace nerumbo {

namespace {

constexpr std::array<std::string_view, GlyphCount> Names = {
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "z",
    "j",
    "k",
    "x",
    "y",
    "w",
    "gh",
    "gl",
    "gn",
    "spazio",
};

static_assert(static_cast<std::size_t>(GlyphId::spazio) + 1 == GlyphCount);

// Glyph of each small ASCII letter; the capitals fold onto them. Nothing
// else in ASCII but the blank has a glyph.
constexpr std::optional<GlyphId> LetterGlyph(char16_t lower)
{
    switch (lower) {
    case u'a': return GlyphId::a;
    case u'b': return GlyphId::b;
    case u'c': return GlyphId::c;
    case u'd': return GlyphId::d;
    case u'e': return GlyphId::e;
    case u'f': return GlyphId::f;
    case u'g': return GlyphId::g;
    case u'h': return GlyphId::h;
    case u'i': return GlyphId::i;
    case u'j': return GlyphId::j;
    case u'k': return GlyphId::k;
    case u'l': return GlyphId::l;
    case u'm': return GlyphId::m;
    case u'n': return GlyphId::n;
    case u'o': return GlyphId::o;
    case u'p': return GlyphId::p;
    case u'q': return GlyphId::q;
    case u'r': return GlyphId::r;
    case u's': return GlyphId::s;
    case u't': return GlyphId::t;
    case u'u': return GlyphId::u;
    case u'v': return GlyphId::v;
    case u'w': return GlyphId::w;
    case u'x': return GlyphId::x;
    case u'y': return GlyphId::y;
    case u'z': return GlyphId::z;
    default: return std::nullopt;
    }
}

} // namespace

std::string_view GlyphName(GlyphId id)
{
    const auto index = static_cast<std::size_t>(id);
    return index < Names.size() ? Names[index] : std::string_view {};
}

std::optional<GlyphId> MapCharToGlyph(char16_t ch)
{
    if (ch >= u'A' && ch <= u'Z')
        return LetterGlyph(static_cast<char16_t>(ch - u'A' + u'a'));
    if (ch >= u'a' && ch <= u'z')
        return LetterGlyph(ch);
    // The accented vowels of Italian typing, each capital as its small form
    // like every other letter (a sentence may well begin with "È"). The acute
    // forms other than é are not Italian spelling and stay out.
    switch (ch) {
    case u' ': return GlyphId::spazio;
    case u'\u00C0': // À
    case u'\u00E0': return GlyphId::a; // à
    case u'\u00C8': // È
    case u'\u00E8': // è
    case u'\u00C9': // É
    case u'\u00E9': return GlyphId::e; // é
    case u'\u00CC': // Ì
    case u'\u00EC': return GlyphId::i; // ì
    case u'\u00D2': // Ò
    case u'\u00F2': return GlyphId::o; // ò
    case u'\u00D9': // Ù
    case u'\u00F9': return GlyphId::u; // ù
    default: return std::nullopt;
    }
}

} // namespace nerumbo
