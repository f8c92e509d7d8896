#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nerumbo {

/// The longest text the papyrus takes, a line break counting as two.
inline constexpr int MaxTextLength = 370;

/// Whether a UTF-16 unit breaks a line: CR, LF, U+2028 LINE SEPARATOR or
/// U+2029 PARAGRAPH SEPARATOR. A CR followed by an LF is one break of two units.
bool IsLineBreak(char16_t unit);

/// The text with each line break (CR LF, a lone CR or LF, U+2028, U+2029)
/// written as `lineEnd`.
std::u16string WithLineEnds(std::u16string_view text, std::u16string_view lineEnd);

/// The text as either edition hands it to the layout: lines joined by CR LF,
/// whatever break the text box, a paste or the command line gave, so that
/// every cell's index is the same in both.
std::u16string LayoutInput(std::u16string_view text);

/// The length of a text as the papyrus counts it: UTF-16 units, each line
/// break (CR LF, a lone CR or LF, or a Unicode line or paragraph separator)
/// counting as two, since the text is handed on with CR LF between lines.
std::size_t CountedLength(std::u16string_view text);

/// How many UTF-16 units at the head of `insertion` fit when the text already
/// holds `used` counted characters and takes at most `limit`. The cut never
/// splits a surrogate pair nor a CR LF; an LF right after a CR that ends the
/// kept text joins that break and costs nothing. Typing a key that does not
/// fit gives 0; a paste is cut to what fits.
std::size_t FittingLength(std::u16string_view insertion, std::ptrdiff_t used, int limit = MaxTextLength,
    bool afterCarriageReturn = false);

/// The head of `insertion` that fits when it is added at the end of `text`,
/// nothing of `text` being removed.
std::u16string_view FitInsertion(std::u16string_view text, std::u16string_view insertion);

} // namespace nerumbo
