/*
 * Lays out the printed sheets that teach a class the hieroglyph alphabet, as texts, glyphs, boxes
 * and cartouches placed in millimetres, without drawing them. LayoutClassSheets makes one page a
 * name, with the name's cartouche twice and a word to decode, and fills an Exercise alongside. The
 * solution pages are built from those exercises, so they come after, and the alphabet page closes
 * the set. Footers go on last because they state the total number of pages. Extent stands apart
 * from this path and measures a page by the boxes of its items.
 */
#include "ClassSheets.h"

#include "SignTable.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace nerumbo {

namespace {

constexpr std::uint32_t Grey = 0x555555;
// The chart's label colours: Italian letters, foreign letters, digraphs.
constexpr std::uint32_t ItalianGreen = 0x004000;
constexpr std::uint32_t ForeignBlue = 0x004080;
constexpr std::uint32_t DigraphOrange = 0xB85C00; // the chart's orange, darkened to read on white paper

// Lengths are in millimetres, while text sizes are in points.
constexpr double TitleHeight = 11;
constexpr double LabelHeight = 6;
constexpr double Gap = 10;
constexpr double LabelMinWidth = 34;
// A glyph and the 2 mm that part it from the next.
constexpr double ExercisePitch = ExerciseGlyphMm + 2;
constexpr double ExerciseBlank = 6;
constexpr double BoxGap = 1.5;
// From one row of glyphs to the next: glyph, gap, answer box, and 5 mm of air below.
constexpr double ExerciseRow = ExerciseGlyphMm + BoxGap + ExerciseBoxMm + 5;
constexpr double FooterHeight = 5;
constexpr double KeyRow = 7;

// For a class of one: a word to decode, the first that is not the name itself.
constexpr std::array<std::u16string_view, 4> Words = {u"sole", u"luna", u"mare", u"gatto"};

// What a name reads as in glyphs: two names that read the same make no exercise for each other.
std::u16string Letters(const NameGlyphs& mapped)
{
    std::u16string letters;
    // Names that differ only in characters without a glyph, or in the length of a run of blanks,
    // give the same string, because MapName has removed the difference. The + 1 keeps a glyph of
    // value 0 from becoming a null character.
    for (const CartoucheCell& cell : mapped.Cells)
        letters += char16_t(static_cast<unsigned char>(cell.Glyph) + 1);
    return letters;
}

// Only a to z change, and each byte becomes one UTF-16 unit, so the input has to be plain ASCII.
std::u16string Upper(std::string_view name)
{
    std::u16string upper;
    for (const char c : name)
        upper += char16_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return upper;
}

// Walks round the class from the next pupil, so the last one gets the first name, and skips names
// that read the same: for Anna, Anna, Bea the first pupil gets Bea. The step stays below the class
// size, so a pupil's own entry is never reached. Words serves when no other name reads
// differently.
std::u16string ExerciseWord(const std::vector<std::u16string>& names, std::size_t index)
{
    const std::u16string own = Letters(MapName(names[index]));
    for (std::size_t step = 1; step < names.size(); ++step) {
        const std::u16string& other = names[(index + step) % names.size()];
        if (Letters(MapName(other)) != own)
            return other;
    }
    for (const std::u16string_view word : Words) {
        if (Letters(MapName(word)) != own)
            return std::u16string(word);
    }
    return std::u16string(Words.front());
}

// Fields not given here keep the defaults of SheetText; callers set colour, alignment, wrapping or
// italics on the result.
SheetText Text(MmRect box, std::u16string text, double points, bool bold = false)
{
    SheetText item;
    item.Box = box;
    item.Text = std::move(text);
    item.Points = points;
    item.Bold = bold;
    return item;
}

// The footer starts 1 mm below the area used for content and is 5 mm high, so it needs a bottom
// margin of at least 6 mm to stay on the paper. `number` counts from 1.
void AddFooter(SheetPage& page, PaperSize size, std::size_t number, std::size_t count)
{
    std::u16string text = u"pagina ";
    for (const char c : std::to_string(number) + " di " + std::to_string(count))
        text += char16_t(c);
    SheetText footer = Text(
        {SheetMargin, size.Height - SheetMargin + 1, size.Width - 2 * SheetMargin, FooterHeight}, text, 8);
    footer.Rgb = Grey;
    footer.Align = TextAlign::Centre;
    page.Texts.push_back(std::move(footer));
}

// The exercise's glyphs above their boxes, row by row within `width`. The
// rows' bottom edge is returned; a blank that would start a row is left out.
double PlaceExercise(
    SheetPage& page, Exercise& exercise, const NameGlyphs& mapped, double x, double y, double width)
{
    double cx = x;
    double cy = y;
    for (const CartoucheCell& cell : mapped.Cells) {
        // The gap is dropped at the start of a row, but the solution still gets its space, so the
        // word break survives there.
        if (cell.Glyph == GlyphId::spazio) {
            if (cx > x)
                cx += ExerciseBlank;
            if (!exercise.Solution.empty())
                exercise.Solution += u' ';
            continue;
        }
        // Measured with the glyph alone and not the pitch, since the last glyph of a row needs no
        // space after it: a width of five glyphs and four 2 mm gaps holds five. The first test
        // puts at least one glyph in a row, even in a width too narrow for it.
        if (cx > x && cx + ExerciseGlyphMm > x + width) {
            cx = x;
            cy += ExerciseRow;
        }
        // Glyph, box and solution advance together, so the nth box belongs to the nth glyph.
        page.Glyphs.push_back({cell.Glyph, {cx, cy, ExerciseGlyphMm, ExerciseGlyphMm}});
        page.Boxes.push_back({cx, cy + ExerciseGlyphMm + BoxGap, ExerciseBoxMm, ExerciseBoxMm});
        exercise.Glyphs.push_back(cell.Glyph);
        exercise.Solution += Upper(GlyphName(cell.Glyph));
        cx += ExercisePitch;
    }
    return cy + ExerciseGlyphMm + BoxGap + ExerciseBoxMm;
}

// How many rows the exercise needs in `width`.
double ExerciseHeight(const NameGlyphs& mapped, double width)
{
    // Runs the real placement on a page that is thrown away, so the height follows any change to
    // the row rules. Starting at y = 0 makes the returned bottom edge the height.
    SheetPage scratch;
    Exercise ignored;
    return PlaceExercise(scratch, ignored, mapped, 0, 0, width);
}

// Fills `exercise` along with the page, for the solution pages to read later; its page number is
// left to the caller.
SheetPage PupilPage(const std::u16string& name, const std::u16string& word, bool classmate, PaperSize size,
    Exercise& exercise)
{
    SheetPage page;
    const double left = SheetMargin;
    const double right = size.Width - SheetMargin;
    const double bottom = size.Height - SheetMargin;
    page.Texts.push_back(Text({left, SheetMargin, right - left, TitleHeight}, name, 22, true));

    // The problem code is not looked at here, so the name must be one LayoutCartouche accepts: 1
    // to 24 characters with a glyph, blanks inside counted.
    const CartoucheLayout cartouche = LayoutCartouche(name, SheetGlyphMm).Layout;
    const double labelY = SheetMargin + TitleHeight + 3;
    const double top = labelY + LabelHeight + 1;
    // A narrow cartouche still gets the width its label needs: one of 20 mm takes 34, and the
    // second starts 44 mm from the left margin.
    const double firstWidth = std::max(cartouche.Width, LabelMinWidth);
    const double secondX = left + firstWidth + Gap;
    const double secondWidth = std::max(cartouche.Width, LabelMinWidth);
    page.Texts.push_back(Text({left, labelY, firstWidth, LabelHeight}, u"Il tuo cartiglio", 9));
    page.Texts.push_back(Text({secondX, labelY, secondWidth, LabelHeight}, u"Da colorare", 9));
    page.Cartouches.push_back({left, top, InkStyle::Ink, cartouche});
    page.Cartouches.push_back({secondX, top, InkStyle::Outline, cartouche});

    // The exercise goes under the cartouches when it fits there, beside them otherwise.
    const NameGlyphs mapped = MapName(word);
    const double belowY = top + cartouche.Height + Gap;
    const double labelLines = 10;
    // The 10 and 2 mm are the instruction and the gap under it, and must agree with the y given to
    // PlaceExercise below. The trial uses the full page width, which is what the exercise gets in
    // this position.
    const bool below = belowY + labelLines + 2 + ExerciseHeight(mapped, right - left) <= bottom;
    const double x = below ? left : secondX + secondWidth + Gap;
    const double y = below ? belowY : labelY;
    const double width = right - x;
    // Beside the cartouches the column is narrower and the instruction wraps into more lines, so
    // it gets twice the height.
    const double label = below ? labelLines : 2 * labelLines;
    SheetText instruction = Text({x, y, width, label},
        classmate ? u"Decifra il nome di un compagno: scrivi nel riquadro sotto ogni segno la sua lettera. "
                    u"L'alfabeto è nell'ultima pagina."
                  : u"Decifra la parola: scrivi nel riquadro sotto ogni segno la sua lettera. "
                    u"L'alfabeto è nell'ultima pagina.",
        10);
    instruction.Wrap = true;
    page.Texts.push_back(std::move(instruction));
    exercise.Pupil = name;
    exercise.Word = word;
    PlaceExercise(page, exercise, mapped, x, y + label + 2, width);
    return page;
}

// One row for each exercise, in the order of the pupils' pages. With no exercises there is no
// page, not even a heading.
std::vector<SheetPage> KeyPages(const std::vector<Exercise>& exercises, PaperSize size)
{
    std::vector<SheetPage> pages;
    const double left = SheetMargin;
    const double width = size.Width - 2 * SheetMargin;
    const double first = SheetMargin + TitleHeight + 4;
    // Rounding down keeps the last row whole: with margins of 10 mm, A4 would give (297 - 10 - 25)
    // / 7 = 37.4, so 37 rows. The margins must leave room for at least one row, as the loop
    // divides by this count.
    const auto rowsPerPage = static_cast<std::size_t>((size.Height - SheetMargin - first) / KeyRow);
    for (std::size_t i = 0; i < exercises.size(); ++i) {
        // True for the first exercise too, so pages.back() below has a page to refer to.
        if (i % rowsPerPage == 0) {
            pages.emplace_back();
            pages.back().Texts.push_back(
                Text({left, SheetMargin, width, TitleHeight}, u"Soluzioni degli esercizi", 16, true));
        }
        const Exercise& exercise = exercises[i];
        const double y = first + double(i % rowsPerPage) * KeyRow;
        std::u16string who = u"Pagina ";
        for (const char c : std::to_string(exercise.Page))
            who += char16_t(c);
        who += u" · " + exercise.Pupil;
        std::u16string answer;
        // Letters are set apart by a plain space, so a word gap becomes an en space with a plain
        // space on each side, to remain visible among them.
        for (const char16_t letter : exercise.Solution) {
            if (!answer.empty())
                answer += u' ';
            answer += letter == u' ' ? u"\u2002" : std::u16string(1, letter);
        }
        answer += u"  (" + exercise.Word + u")";
        // Two columns, 36% and 62% of the width, with 2% between them.
        pages.back().Texts.push_back(Text({left, y, 0.36 * width, KeyRow - 1}, who, 10));
        pages.back().Texts.push_back(
            Text({left + 0.38 * width, y, 0.62 * width, KeyRow - 1}, answer, 10, true));
    }
    return pages;
}

// Each cell holds the letter, its glyph, and to the right the sign's code and Italian noun.
// Columns are filled top to bottom, and an empty entry keeps its place in the grid.
SheetPage AlphabetPage(PaperSize size)
{
    SheetPage page;
    const double left = SheetMargin;
    const double width = size.Width - 2 * SheetMargin;
    page.Texts.push_back(
        Text({left, SheetMargin, width, TitleHeight}, u"L'alfabeto dei geroglifici", 16, true));
    // The chart's four columns; an empty row in the third before the foreign letters.
    using G = GlyphId;
    constexpr std::size_t Rows = 9;
    const std::array<std::array<std::optional<GlyphId>, Rows>, 4> columns {{
        {G::a, G::b, G::c, G::d, G::e, G::f, G::g, G::h, G::i},
        {G::l, G::m, G::n, G::o, G::p, G::q, G::r, G::s, G::t},
        {G::u, G::v, G::z, std::nullopt, G::j, G::k, G::w, G::x, G::y},
        {G::gh, G::gl, G::gn, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt},
    }};
    const double columnWidth = width / 4;
    const double top = SheetMargin + TitleHeight + 4;
    const double pitch = 24;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (std::size_t r = 0; r < Rows; ++r) {
            const auto glyph = columns[c][r];
            if (!glyph)
                continue;
            const double x = left + double(c) * columnWidth;
            const double y = top + double(r) * pitch;
            // The colour rests on the order of GlyphId: Italian letters before j, foreign letters
            // from j, digraphs from gh on. A value inserted elsewhere would take the wrong colour.
            const auto index = static_cast<std::size_t>(*glyph);
            const bool digraph = index >= static_cast<std::size_t>(G::gh);
            const bool foreign = index >= static_cast<std::size_t>(G::j) && !digraph;
            SheetText label = Text({x, y + 3, 9, 9}, Upper(GlyphName(*glyph)), digraph ? 10 : 13, true);
            label.Rgb = digraph ? DigraphOrange : foreign ? ForeignBlue : ItalianGreen;
            page.Texts.push_back(std::move(label));
            page.Glyphs.push_back({*glyph, {x + 9.5, y, SheetGlyphMm, SheetGlyphMm}});
            const Sign& sign = SignOf(*glyph);
            const std::string_view description = sign.description;
            const auto dot = description.find("· ");
            // The Italian noun after "D36 · "; plain ASCII and Latin-1 in the table.
            std::u16string decoded;
            // The separator is three bytes in UTF-8, two for the dot and one for the space.
            // Without it the whole description is shown.
            const std::string_view tail
                = dot == std::string_view::npos ? description : description.substr(dot + 3);
            // Decodes one-byte and two-byte UTF-8: C3 A0 gives (3 << 6) | 0x20 = 0xE0, which is à.
            // The extra ++k steps over the second byte. Bytes that start longer sequences, and
            // stray continuation bytes, are left out.
            for (std::size_t k = 0; k < tail.size(); ++k) {
                const auto byte = static_cast<unsigned char>(tail[k]);
                if (byte < 0x80) {
                    decoded += char16_t(byte);
                } else if (byte >= 0xC2 && byte <= 0xDF && k + 1 < tail.size()) {
                    decoded
                        += char16_t(((byte & 0x1F) << 6) | (static_cast<unsigned char>(tail[k + 1]) & 0x3F));
                    ++k;
                }
            }
            std::u16string code;
            for (const char ch : sign.gardiner)
                code += char16_t(ch);
            // The text starts 26 mm into the cell and is 27 mm narrower than it, so it ends 1 mm
            // before the next column.
            SheetText codeText = Text({x + 26, y, columnWidth - 27, 4.5}, code, 8, true);
            page.Texts.push_back(std::move(codeText));
            SheetText nounText = Text({x + 26, y + 4.5, columnWidth - 27, 8}, decoded, 7.5);
            nounText.Wrap = true;
            page.Texts.push_back(std::move(nounText));
            // The note runs from y + 13 to y + 21, between the noun, which ends at y + 12.5, and
            // the next cell at y + 24.
            if (digraph) {
                SheetText only
                    = Text({x + 26, y + 13, columnWidth - 27, 8}, u"solo nella tabella, mai nei nomi", 7);
                only.Italic = true;
                only.Wrap = true;
                only.Rgb = DigraphOrange;
                page.Texts.push_back(std::move(only));
            }
        }
    }
    // Three legend lines of 5 mm end at SheetMargin + 248. On Letter, the shorter paper, that
    // leaves 31.4 mm for both margins together, so a taller pitch or a tenth row has little room.
    const double legendY = top + double(Rows) * pitch + 2;
    const std::array<std::pair<std::u16string_view, std::uint32_t>, 3> legend {{
        {u"Verde: le lettere dell'alfabeto italiano.", ItalianGreen},
        {u"Blu: le lettere straniere J, K, W, X, Y.", ForeignBlue},
        {u"Arancione: GH, GL, GN hanno un segno solo nella tabella; nei nomi si scrivono lettera per "
         u"lettera.",
            DigraphOrange},
    }};
    for (std::size_t i = 0; i < legend.size(); ++i) {
        SheetText line
            = Text({left, legendY + double(i) * 5, width, 5}, std::u16string(legend[i].first), 8.5);
        line.Rgb = legend[i].second;
        page.Texts.push_back(std::move(line));
    }
    return page;
}

// The first rectangle is taken as it is, since growing from an empty one would pull the extent to
// the page's corner. After that, 20 x 20 at (10, 10) joined with 10 x 10 at (40, 5) gives 40 x 25
// at (10, 5).
void Include(MmRect& extent, const MmRect& rect, bool& first)
{
    if (first) {
        extent = rect;
        first = false;
        return;
    }
    const double x = std::min(extent.X, rect.X);
    const double y = std::min(extent.Y, rect.Y);
    extent = {x, y, std::max(extent.Right(), rect.Right()) - x, std::max(extent.Bottom(), rect.Bottom()) - y};
}

} // namespace

// Upright paper in millimetres; a value other than Letter gives A4.
PaperSize SizeOf(Paper paper)
{
    return paper == Paper::Letter ? PaperSize {215.9, 279.4} : PaperSize {210, 297};
}

// An empty list of names still gives the alphabet page.
ClassSheets LayoutClassSheets(const std::vector<std::u16string>& names, Paper paper)
{
    ClassSheets sheets;
    sheets.Size = SizeOf(paper);
    for (std::size_t i = 0; i < names.size(); ++i) {
        Exercise exercise;
        // Holds because the pupils' pages come first, one a name, and it matches the number the
        // footer prints.
        exercise.Page = i + 1;
        sheets.Pages.push_back(
            PupilPage(names[i], ExerciseWord(names, i), names.size() > 1, sheets.Size, exercise));
        sheets.Exercises.push_back(std::move(exercise));
    }
    for (SheetPage& page : KeyPages(sheets.Exercises, sheets.Size))
        sheets.Pages.push_back(std::move(page));
    sheets.Pages.push_back(AlphabetPage(sheets.Size));
    for (std::size_t i = 0; i < sheets.Pages.size(); ++i)
        AddFooter(sheets.Pages[i], sheets.Size, i + 1, sheets.Pages.size());
    return sheets;
}

// Text counts with its whole box, however little of it the words fill. A page without items gives
// a rectangle of zeros.
MmRect Extent(const SheetPage& page)
{
    MmRect extent;
    bool first = true;
    for (const SheetCartouche& cartouche : page.Cartouches)
        Include(extent, {cartouche.X, cartouche.Y, cartouche.Layout.Width, cartouche.Layout.Height}, first);
    for (const SheetGlyph& glyph : page.Glyphs)
        Include(extent, glyph.Box, first);
    for (const MmRect& box : page.Boxes)
        Include(extent, box, first);
    for (const SheetText& text : page.Texts)
        Include(extent, text.Box, first);
    return extent;
}

} // namespace nerumbo
