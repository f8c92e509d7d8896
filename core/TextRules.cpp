/*
 * Measures and rewrites text in UTF-16 units, treating each line break as one thing however it is
 * spelt. WithLineEnds puts a chosen break in place of each, and CountedLength gives the size
 * LayoutInput's result would have without building it, so their break rules must change together.
 * FitInsertion counts the kept text first, then FittingLength walks the insertion and spends what
 * the limit leaves.
 */
#include "TextRules.h"

namespace nerumbo {

namespace {

bool IsHighSurrogate(char16_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}

bool IsLowSurrogate(char16_t ch)
{
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

} // namespace

bool IsLineBreak(char16_t unit)
{
    return unit == u'\r' || unit == u'\n' || unit == u'\u2028' || unit == u'\u2029';
}

std::u16string WithLineEnds(std::u16string_view text, std::u16string_view lineEnd)
{
    std::u16string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsLineBreak(text[i])) {
            out.push_back(text[i]);
            continue;
        }
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        out.append(lineEnd);
    }
    return out;
}

std::u16string LayoutInput(std::u16string_view text)
{
    return WithLineEnds(text, u"\r\n");
}

std::size_t CountedLength(std::u16string_view text)
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        // After the skip this reads the LF, still a break, so a CR LF adds 2 once: an a, a CR LF
        // and a b count 1 + 2 + 1 = 4.
        length += IsLineBreak(text[i]) ? 2 : 1;
    }
    return length;
}

std::size_t FittingLength(
    std::u16string_view insertion, std::ptrdiff_t used, int limit, bool afterCarriageReturn)
{
    // Signed, so a text already over the limit leaves a negative rest and no counted unit fits:
    // 370 - 372 = -2.
    std::ptrdiff_t left = static_cast<std::ptrdiff_t>(limit) - used;
    std::size_t end = 0;
    if (afterCarriageReturn && !insertion.empty() && insertion.front() == u'\n')
        end = 1;
    while (end < insertion.size()) {
        const char16_t ch = insertion[end];
        // A CR LF and a surrogate pair are each taken whole or not at all.
        const bool pair = end + 1 < insertion.size()
            && ((ch == u'\r' && insertion[end + 1] == u'\n')
                || (IsHighSurrogate(ch) && IsLowSurrogate(insertion[end + 1])));
        const std::size_t units = pair ? 2 : 1;
        // A lone LF costs as much as a CR LF: with 1 left neither fits, while a plain letter does.
        const std::ptrdiff_t cost = IsLineBreak(ch) ? 2 : static_cast<std::ptrdiff_t>(units);
        if (cost > left)
            break;
        left -= cost;
        end += units;
    }
    return end;
}

std::u16string_view FitInsertion(std::u16string_view text, std::u16string_view insertion)
{
    const bool afterCarriageReturn = !text.empty() && text.back() == u'\r';
    const auto used = static_cast<std::ptrdiff_t>(CountedLength(text));
    return insertion.substr(0, FittingLength(insertion, used, MaxTextLength, afterCarriageReturn));
}

} // namespace nerumbo
