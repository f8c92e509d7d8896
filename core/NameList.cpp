/*
 * Turns the bytes of a class list into checked names and words the outcome in Italian.
 * ReadNameList first decodes everything to UTF-16, then walks the text line by line, takes the
 * line's field, trims it and maps it to glyph cells to judge it. The first problem found ends the
 * reading and leaves no names, so Problem has to be looked at before Names. NameListReason and
 * DroppedNotice work from that result and go back to UTF-8 through ToUtf8.
 */
#include "NameList.h"

#include "Cartouche.h"

#include <optional>

namespace nerumbo {

namespace {

// A raw line longer than this is no name, whatever it holds; it is refused
// before it is mapped, so that a stray binary file costs nothing.
constexpr std::size_t MaxLineUnits = 200;

// Expects a code point up to U+10FFFF that is no surrogate, which DecodeUtf8 has checked before
// calling. Above U+FFFF it writes a surrogate pair: U+1309D less 0x10000 is 0x309D, whose upper
// bits give 0xD80C and whose low ten bits give 0xDC9D.
void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += char16_t(cp);
    } else {
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    }
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
// Returns nothing on the first bad sequence, with its line in `badLine`.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes, std::size_t& badLine)
{
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t line = 1;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            if (byte == '\n')
                ++line;
            out += char16_t(byte);
            ++i;
            continue;
        }
        // The lead byte fixes the length, the first payload bits and the least value that needs
        // this length. C0 and C1 could only begin overlong forms, so the two-byte range starts at
        // C2; for longer forms `least` catches them: E0 80 80 decodes to 0, below 0x800.
        std::size_t length = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
            cp = byte & 0x1F;
            least = 0x80;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3;
            cp = byte & 0x0F;
            least = 0x800;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
            cp = byte & 0x07;
            least = 0x10000;
        } else {
            badLine = line;
            return std::nullopt;
        }
        // A sequence cut off by the end of the input is refused here, before the loop below reads
        // its continuation bytes.
        if (i + length > bytes.size()) {
            badLine = line;
            return std::nullopt;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                badLine = line;
                return std::nullopt;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            badLine = line;
            return std::nullopt;
        }
        AppendUtf16(out, cp);
        i += length;
    }
    return out;
}

bool IsTrimmed(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\u00A0' || unit == u'\uFEFF';
}

std::u16string_view Trimmed(std::u16string_view text)
{
    while (!text.empty() && IsTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

// One CSV field: quoted or bare. Nothing when the line holds more than one.
std::optional<std::u16string> CsvField(std::u16string_view line)
{
    line = Trimmed(line);
    // In a bare field a quote further in is an ordinary character. "Anna;;" gives "Anna",
    // "Anna;Rossi" gives nothing, and a line of separators alone gives an empty field, which
    // ReadNameList skips like a blank line.
    if (line.empty() || line.front() != u'"') {
        // A separator at the very end (as spreadsheets write an empty second column) is allowed.
        while (!line.empty() && (line.back() == u',' || line.back() == u';'))
            line.remove_suffix(1);
        if (line.find_first_of(u",;") != std::u16string_view::npos)
            return std::nullopt;
        return std::u16string(line);
    }
    std::u16string field;
    std::size_t i = 1;
    for (; i < line.size(); ++i) {
        // Between quotes a separator is plain text, so a quoted "Rossi, Anna" stays one field. A
        // doubled quote adds one quote and steps over both units; a single one ends the field and
        // leaves `i` on it for the check after the loop.
        if (line[i] == u'"') {
            if (i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
                continue;
            }
            break;
        }
        field += line[i];
    }
    if (i >= line.size())
        return std::nullopt; // the quote never closes
    std::u16string_view rest = Trimmed(line.substr(i + 1));
    // After the closing quote only separators and blanks may follow; further text means a second
    // column or a broken field, and the line is refused.
    while (!rest.empty() && (rest.front() == u',' || rest.front() == u';'))
        rest.remove_prefix(1);
    if (!Trimmed(rest).empty())
        return std::nullopt;
    return field;
}

bool IsHeading(std::u16string_view field)
{
    // Folding A to Z is enough for the two words compared. The whole field must match, so "Nomi
    // classe" counts as a name.
    std::u16string lower;
    for (const char16_t unit : field)
        lower += (unit >= u'A' && unit <= u'Z') ? char16_t(unit - u'A' + u'a') : unit;
    return lower == u"nome" || lower == u"nomi";
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high surrogate counts as half of a pair only when a low one follows; the extra step
        // then skips that second unit. Halves standing alone fall to the next branch, so
        // AppendUtf8 is never given a surrogate.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

NameList ReadNameList(std::string_view bytes, NameListKind kind)
{
    NameList list;
    std::size_t badLine = 0;
    const auto decoded = DecodeUtf8(bytes, badLine);
    if (!decoded) {
        list.Problem = NameListProblem::NotUtf8;
        list.Line = badLine;
        return list;
    }
    std::u16string_view text = *decoded;
    if (!text.empty() && text.front() == u'\uFEFF')
        text.remove_prefix(1);

    std::size_t lineNumber = 0;
    std::size_t start = 0;
    bool first = true;
    // `start` may equal the size: a text ending in a line break yields one last empty line, which
    // is skipped. When no break is left, `end` is the size and `start` moves past it, which ends
    // the loop.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos)
            end = text.size();
        ++lineNumber;
        std::u16string_view raw = text.substr(start, end - start);
        // CR LF is one break; a lone CR (old Mac files) is one too.
        start = end + ((end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n') ? 2 : 1);
        // Clearing the names keeps the rule that a list with a problem holds none, even if earlier
        // lines were good. The offender is copied, since the views point into the decoded text
        // local to this function, and is cut to 40 units for the message.
        const auto fail = [&](NameListProblem problem, std::size_t count, std::u16string_view offender) {
            list.Problem = problem;
            list.Line = lineNumber;
            list.Count = count;
            list.Offender = std::u16string(offender.substr(0, 40));
            list.Names.clear();
        };
        std::u16string field;
        if (kind == NameListKind::Csv) {
            const auto parsed = CsvField(raw);
            if (!parsed) {
                fail(NameListProblem::NotOneColumn, 0, Trimmed(raw));
                return list;
            }
            field = *parsed;
        } else {
            field = std::u16string(raw);
        }
        const std::u16string_view name = Trimmed(field);
        const bool heading = first && kind == NameListKind::Csv && IsHeading(name);
        // Blank lines leave `first` set, so a CSV heading is still recognised below them. Once a
        // line with content has passed, "nome" is taken as a name.
        if (!name.empty())
            first = false;
        if (name.empty() || heading)
            continue;
        // The limit applies to the trimmed name, and only its first 200 units are mapped, to get a
        // count for the message. That count can be low when many characters have no glyph; a
        // result of 10 is raised to 25, so that Count stays above the maximum of 24.
        if (name.size() > MaxLineUnits) {
            fail(NameListProblem::NameTooLong, MapName(name.substr(0, MaxLineUnits)).Cells.size(), name);
            if (list.Count <= MaxCartoucheCharacters)
                list.Count = MaxCartoucheCharacters + 1;
            return list;
        }
        const NameGlyphs mapped = MapName(name);
        if (mapped.Cells.empty()) {
            fail(NameListProblem::NothingToWrite, 0, name);
            return list;
        }
        if (mapped.Cells.size() > MaxCartoucheCharacters) {
            fail(NameListProblem::NameTooLong, mapped.Cells.size(), name);
            return list;
        }
        // Reached by the 201st valid name. The count starts at 201 to include it and adds the
        // lines after it that are not blank, without checking their fields or lengths. Line stays
        // 0, as this problem concerns no single line.
        if (list.Names.size() == MaxClassNames) {
            // Counted to the end, so that the message says how many there are.
            std::size_t count = list.Names.size() + 1;
            for (std::size_t at = start; at < text.size();) {
                std::size_t stop = text.find_first_of(u"\r\n", at);
                if (stop == std::u16string_view::npos)
                    stop = text.size();
                if (!Trimmed(text.substr(at, stop - at)).empty())
                    ++count;
                at = stop
                    + ((stop + 1 < text.size() && text[stop] == u'\r' && text[stop + 1] == u'\n') ? 2 : 1);
            }
            list.Problem = NameListProblem::TooManyNames;
            list.Count = count;
            list.Names.clear();
            return list;
        }
        list.Names.push_back({std::u16string(name), lineNumber, mapped.Dropped});
    }
    if (list.Names.empty())
        list.Problem = NameListProblem::Empty;
    return list;
}

std::string NameListReason(const NameList& list)
{
    const std::string line = std::to_string(list.Line);
    const std::string name = "«" + ToUtf8(list.Offender) + "»";
    switch (list.Problem) {
    case NameListProblem::None: return {};
    case NameListProblem::NotUtf8: return "non è UTF-8 valido (riga " + line + ")";
    case NameListProblem::Empty: return "non contiene nessun nome";
    case NameListProblem::TooManyNames:
        return "contiene " + std::to_string(list.Count) + " nomi, al massimo "
            + std::to_string(MaxClassNames);
    case NameListProblem::NameTooLong:
        return "il nome " + name + " (riga " + line + ") ha più di " + std::to_string(MaxCartoucheCharacters)
            + " caratteri da scrivere";
    case NameListProblem::NothingToWrite:
        return "il nome " + name + " (riga " + line + ") non ha lettere da scrivere in geroglifici";
    case NameListProblem::NotOneColumn:
        return "la riga " + line + " ha più di una colonna: il file CSV deve averne una sola";
    }
    return {};
}

std::string DroppedNotice(const std::vector<ListedName>& names)
{
    std::string notice;
    for (const ListedName& name : names) {
        // Names that lost nothing are passed over, so the introduction is written with the first
        // affected name and a comma goes before each later one.
        if (name.Dropped.empty())
            continue;
        notice += notice.empty() ? "Tralasciati i caratteri senza geroglifico: " : ", ";
        notice += "«" + ToUtf8(name.Name) + "» (" + ToUtf8(name.Dropped) + ")";
    }
    return notice;
}

} // namespace nerumbo
