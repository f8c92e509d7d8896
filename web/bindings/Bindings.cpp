// The core's functions as plain C calls for the page. Texts cross as UTF-16
// units in the module's memory, so every index means what it means in the
// core; web/js/core.mjs wraps these calls in typed functions.

#include "Cartouche.h"
#include "CellNavigation.h"
#include "ClassSheets.h"
#include "GlyphSet.h"
#include "NameList.h"
#include "PapyrusGeometry.h"
#include "SignTable.h"
#include "TextRules.h"
#include "TranslationRun.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The layouts are trees of boxes and texts: they cross as JSON, which the
// page parses in one call, rather than as a protocol of numbers.
class Json {
public:
    Json& Raw(std::string_view text)
    {
        m_text += text;
        return *this;
    }
    Json& Key(std::string_view key)
    {
        String(key);
        m_text += ':';
        m_fresh = true;
        return *this;
    }
    Json& Number(double value)
    {
        Comma();
        char digits[32];
        const int length = std::snprintf(digits, sizeof digits, "%.6g", value);
        m_text.append(digits, static_cast<std::size_t>(length));
        return *this;
    }
    Json& Bool(bool value)
    {
        Comma();
        m_text += value ? "true" : "false";
        return *this;
    }
    Json& Text(std::u16string_view text) { return String(ToUtf8(text)); }
    Json& String(std::string_view utf8)
    {
        Comma();
        m_text += '"';
        for (const char c : utf8) {
            if (c == '"' || c == '\\') {
                m_text += '\\';
                m_text += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                m_text += escaped;
            } else {
                m_text += c;
            }
        }
        m_text += '"';
        return *this;
    }
    Json& Open(char bracket)
    {
        Comma();
        m_text += bracket;
        m_fresh = true;
        return *this;
    }
    Json& Close(char bracket)
    {
        m_text += bracket;
        m_fresh = false;
        return *this;
    }
    const std::string& Result() const { return m_text; }

private:
    void Comma()
    {
        if (!m_fresh)
            m_text += ',';
        m_fresh = false;
    }

    std::string m_text;
    bool m_fresh = true;
};

void Put(Json& json, const MmRect& rect)
{
    json.Open('[').Number(rect.X).Number(rect.Y).Number(rect.Width).Number(rect.Height).Close(']');
}

void Put(Json& json, const CartoucheLayout& layout)
{
    json.Open('{');
    json.Key("width").Number(layout.Width).Key("height").Number(layout.Height);
    json.Key("glyphMm").Number(layout.GlyphMm);
    json.Key("horizontal").Bool(layout.Orientation == CartoucheOrientation::Horizontal);
    json.Key("ring");
    Put(json, layout.Ring);
    json.Key("ringRadius").Number(layout.RingRadius).Key("footRadius").Number(layout.FootRadius);
    json.Key("ringStroke").Number(layout.RingStroke);
    json.Key("bar");
    Put(json, layout.Bar);
    json.Key("cells").Open('[');
    for (const CartoucheCell& cell : layout.Cells) {
        json.Open('{').Key("glyph").Number(static_cast<double>(cell.Glyph));
        json.Key("hint").Text(std::u16string_view(&cell.Hint, 1)).Key("box");
        Put(json, cell.Box);
        json.Close('}');
    }
    json.Close(']');
    json.Key("lines").Number(static_cast<double>(layout.Lines));
    json.Key("accepted").Text(layout.Accepted).Key("dropped").Text(layout.Dropped);
    json.Close('}');
}

// The last answer handed to the page, which reads it before its next call.
std::string& Answer()
{
    static std::string answer;
    return answer;
}

/// Writes the answer's address and length to `out`.
void Hand(const Json& json, std::uintptr_t* out)
{
    Answer() = json.Result();
    out[0] = reinterpret_cast<std::uintptr_t>(Answer().data());
    out[1] = Answer().size();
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

/// The name in its cartouche as JSON ({problem, acceptedCount, layout} and
/// the limits: maxCharacters, minGlyphMm, maxGlyphMm) at
/// the address and length written to `out`; problem is "", "nothingToWrite",
/// "tooLong" or "glyphSize".
EMSCRIPTEN_KEEPALIVE void nerumbo_layout_cartouche(
    const char16_t* name, std::size_t length, double glyphMm, int horizontal, std::uintptr_t* out)
{
    const CartoucheResult result = LayoutCartouche(Text(name, length), glyphMm,
        horizontal ? CartoucheOrientation::Horizontal : CartoucheOrientation::Vertical);
    Json json;
    json.Open('{').Key("problem");
    switch (result.Problem) {
    case CartoucheProblem::None: json.String(""); break;
    case CartoucheProblem::NothingToWrite: json.String("nothingToWrite"); break;
    case CartoucheProblem::TooLong: json.String("tooLong"); break;
    case CartoucheProblem::GlyphSizeOutOfRange: json.String("glyphSize"); break;
    }
    json.Key("acceptedCount").Number(static_cast<double>(result.AcceptedCount));
    json.Key("maxCharacters").Number(static_cast<double>(MaxCartoucheCharacters));
    json.Key("minGlyphMm").Number(MinGlyphMm).Key("maxGlyphMm").Number(MaxGlyphMm);
    if (result.Problem == CartoucheProblem::None) {
        json.Key("layout");
        Put(json, result.Layout);
    }
    json.Close('}');
    Hand(json, out);
}

/// Reads a list of names from a file's bytes (csv: one column) and writes
/// JSON ({reason, notice, names: [{name, line, dropped}]}) as above: reason is
/// the problem in the command line's words, "" for none.
EMSCRIPTEN_KEEPALIVE void nerumbo_read_name_list(
    const char* bytes, std::size_t length, int csv, std::uintptr_t* out)
{
    const NameList list = ReadNameList({bytes, length}, csv ? NameListKind::Csv : NameListKind::Text);
    Json json;
    json.Open('{');
    json.Key("reason").String(list.Problem == NameListProblem::None ? std::string() : NameListReason(list));
    json.Key("notUtf8").Bool(list.Problem == NameListProblem::NotUtf8);
    json.Key("notice").String(DroppedNotice(list.Names));
    json.Key("names").Open('[');
    for (const ListedName& name : list.Names) {
        json.Open('{').Key("name").Text(name.Name).Key("line").Number(static_cast<double>(name.Line));
        json.Key("dropped").Text(name.Dropped).Close('}');
    }
    json.Close(']').Close('}');
    Hand(json, out);
}

/// The class's sheets for names separated by LF (valid list names), as JSON
/// ({width, height, pages, exercises}) as above.
EMSCRIPTEN_KEEPALIVE void nerumbo_layout_class_sheets(
    const char16_t* names, std::size_t length, int letter, std::uintptr_t* out)
{
    std::vector<std::u16string> list;
    const std::u16string_view all = Text(names, length);
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find(u'\n', start), all.size());
        if (end > start)
            list.emplace_back(all.substr(start, end - start));
        start = end + 1;
    }
    const ClassSheets sheets = LayoutClassSheets(list, letter ? Paper::Letter : Paper::A4);
    Json json;
    json.Open('{').Key("width").Number(sheets.Size.Width).Key("height").Number(sheets.Size.Height);
    json.Key("pages").Open('[');
    for (const SheetPage& page : sheets.Pages) {
        json.Open('{').Key("cartouches").Open('[');
        for (const SheetCartouche& cartouche : page.Cartouches) {
            json.Open('{').Key("x").Number(cartouche.X).Key("y").Number(cartouche.Y);
            json.Key("outline").Bool(cartouche.Style == InkStyle::Outline).Key("layout");
            Put(json, cartouche.Layout);
            json.Close('}');
        }
        json.Close(']').Key("glyphs").Open('[');
        for (const SheetGlyph& glyph : page.Glyphs) {
            json.Open('{').Key("glyph").Number(static_cast<double>(glyph.Glyph)).Key("box");
            Put(json, glyph.Box);
            json.Close('}');
        }
        json.Close(']').Key("boxes").Open('[');
        for (const MmRect& box : page.Boxes)
            Put(json, box);
        json.Close(']').Key("texts").Open('[');
        for (const SheetText& text : page.Texts) {
            json.Open('{').Key("box");
            Put(json, text.Box);
            json.Key("text").Text(text.Text).Key("points").Number(text.Points);
            json.Key("bold").Bool(text.Bold).Key("italic").Bool(text.Italic);
            json.Key("rgb").Number(static_cast<double>(text.Rgb));
            json.Key("centre").Bool(text.Align == TextAlign::Centre).Key("wrap").Bool(text.Wrap);
            json.Close('}');
        }
        json.Close(']').Close('}');
    }
    json.Close(']').Key("exercises").Open('[');
    for (const Exercise& exercise : sheets.Exercises) {
        json.Open('{').Key("page").Number(static_cast<double>(exercise.Page));
        json.Key("pupil").Text(exercise.Pupil).Key("word").Text(exercise.Word);
        json.Key("glyphs").Open('[');
        for (const GlyphId glyph : exercise.Glyphs)
            json.Number(static_cast<double>(glyph));
        json.Close(']').Key("solution").Text(exercise.Solution).Close('}');
    }
    json.Close(']').Close('}');
    Hand(json, out);
}

/// Where a key (a CellKey: 0 up, 1 down, 2 left, 3 right, 4 home, 5 end,
/// 6 escape) takes the focus among the cells whose left and top edges stand in
/// `positions` (two numbers a cell), from the focused cell (-1: the papyrus
/// itself). Returns the cell focused after it, -1 for the papyrus itself, -2
/// when the key is not for the cells.
EMSCRIPTEN_KEEPALIVE int nerumbo_move_cell_focus(
    const std::int32_t* positions, std::size_t count, int focused, int key)
{
    if (key < 0 || key > static_cast<int>(CellKey::Escape))
        return -2;
    std::vector<PlacedCell> cells(count);
    for (PlacedCell& cell : cells) {
        cell.Position.Left = *positions++;
        cell.Position.Top = *positions++;
    }
    const std::optional<std::size_t> from
        = focused >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(focused)) : std::nullopt;
    const CellFocusMove move = MoveCellFocus(cells, from, static_cast<CellKey>(key));
    if (!move.Taken)
        return -2;
    return move.Cell ? static_cast<int>(*move.Cell) : -1;
}

} // extern "C"
