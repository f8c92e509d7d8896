/*
 * Ties the glyph alphabet to Unicode hieroglyphs through one constant table indexed by GlyphId.
 * SignOf looks up an entry; ToHieroglyphs runs a text through MapCharToGlyph and SignOf, unit by
 * unit, and handles line breaks itself. The table's order must follow the enum, because a swapped
 * entry would still compile and show the wrong sign.
 */
#include "SignTable.h"

#include "TextRules.h"

#include <array>

namespace nerumbo {

namespace {

// In alphabet order, one entry per GlyphId. Where a glyph faces the other way
// from the classical sign or leaves out a part, it is still that sign.
constexpr std::array<Sign, GlyphCount> Signs = {{
    {"D36", U'\U0001309D', "D36 · avambraccio"},
    {"D58", U'\U000130C0', "D58 · gamba con piede"},
    {"A50", U'\U0001303B', "A50 · nobile seduto su un seggio"},
    {"D46", U'\U000130A7', "D46 · mano"},
    {"G1", U'\U0001313F', "G1 · avvoltoio"},
    {"I9", U'\U00013191', "I9 · vipera cornuta"},
    {"S21", U'\U000132EA', "S21 · anello"},
    {"O4", U'\U00013254', "O4 · riparo di canne"},
    {"M17", U'\U000131CB', "M17 · foglia di canna"},
    {"D21", U'\U0001308B', "D21 · bocca"},
    {"G17", U'\U00013153', "G17 · gufo"},
    {"N35", U'\U00013216', "N35 · acqua increspata"},
    {"V4", U'\U0001336F', "V4 · lazo"},
    {"Q3", U'\U000132AA', "Q3 · sgabello"},
    {"V31", U'\U000133A1', "V31 · cesto con manico"},
    {"D10", U'\U00013080', "D10 · occhio udjat"},
    {"S29", U'\U000132F4', "S29 · stoffa piegata"},
    {"X1", U'\U000133CF', "X1 · pagnotta"},
    {"G43", U'\U00013171', "G43 · pulcino di quaglia"},
    {"I10", U'\U00013193', "I10 · cobra"},
    {"O34", U'\U00013283', "O34 · chiavistello"},
    {"V16", U'\U00013382', "V16 · pastoia per bestiame"},
    {"N29", U'\U0001320E', "N29 · pendio di collina"},
    {"S38", U'\U000132FE', "S38 · bastone da pastore"},
    {"M17A", U'\U000131CC', "M17A · due foglie di canna"},
    {"Z7", U'\U000133F2', "Z7 · spirale"},
    {"W11", U'\U000133BC', "W11 · sostegno per giare"},
    {"Aa1", U'\U0001340D', "Aa1 · placenta"},
    {"V13", U'\U0001337F', "V13 · corda per legare"},
    {"", U' ', "spazio"},
}};

// Has static lifetime like the table, so SignOf can return a reference in either case.
constexpr Sign NoSign {"", 0, ""};

} // namespace

const Sign& SignOf(GlyphId id)
{
    const auto index = static_cast<std::size_t>(id);
    return index < Signs.size() ? Signs[index] : NoSign;
}

std::u32string ToHieroglyphs(std::u16string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        // Breaks are tested before the glyph lookup, which would drop them. The LF of a CR LF is
        // stepped over so that the pair gives one line end.
        if (IsLineBreak(ch)) {
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out.push_back(U'\n');
            continue;
        }
        // Units without a glyph add nothing: "È1b" becomes U+1313F and U+130C0, with the digit
        // gone. The blank needs no special case, since its table entry holds a space.
        if (const auto glyph = MapCharToGlyph(ch))
            out.push_back(SignOf(*glyph).codePoint);
    }
    return out;
}

} // namespace nerumbo
