#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nerumbo {

/// A class has at most this many pupils on one set of sheets.
inline constexpr std::size_t MaxClassNames = 200;

enum class NameListKind : unsigned char { Text, Csv };

enum class NameListProblem : unsigned char {
    None,
    NotUtf8, ///< at `Line`
    Empty, ///< no name at all
    TooManyNames, ///< `Count` names
    NameTooLong, ///< the name at `Line` has `Count` characters with a glyph
    NothingToWrite, ///< the name at `Line` has no character with a glyph
    NotOneColumn, ///< a CSV line at `Line` has more than one field
};

struct ListedName {
    std::u16string Name; ///< as written, blanks at the ends trimmed
    std::size_t Line; ///< 1-based line of the file
    std::u16string Dropped; ///< characters with no glyph, once each
};

struct NameList {
    NameListProblem Problem = NameListProblem::None;
    std::size_t Line = 0;
    std::size_t Count = 0;
    std::u16string Offender; ///< the name a problem is about, if any
    std::vector<ListedName> Names; ///< only without a problem
};

/// The names of a class from the bytes of a UTF-8 file: one name a line
/// (LF, CR LF or CR), blank lines skipped, a byte-order mark ignored. A CSV
/// file holds one column: a field may be quoted ("" for a quote inside), and
/// a first line that only says "nome" or "nomi" is its heading. Each name
/// goes through the papyrus's mapping: a name must keep at least one and at
/// most 24 characters; those it loses are reported, not refused.
NameList ReadNameList(std::string_view bytes, NameListKind kind);

/// The problem in one Italian sentence without its full stop, for
/// "Elenco dei nomi …: <reason>.": "non è UTF-8 valido (riga 3)".
std::string NameListReason(const NameList& list);

/// One sentence without its full stop naming the names that lost characters
/// and what they lost, or empty when none did:
/// "Tralasciati i caratteri senza geroglifico: «Zoë» (ë), «D'Amico» (')".
std::string DroppedNotice(const std::vector<ListedName>& names);

/// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);

} // namespace nerumbo
