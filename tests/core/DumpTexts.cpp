// nerumbo_dump_texts: prints, as JSON, what the desktop's core makes of every
// text of the shared table (tests/fixtures/texts.json): the cells, the
// counted length, what an empty text box takes, the hieroglyphs and the layout's input; and its
// tables: the glyph of every UTF-16 unit, the glyphs' names and signs, the
// papyrus and its rules. The browser tests compare the page's core with it.

#include "GlyphSet.h"
#include "PapyrusGeometry.h"
#include "SignTable.h"
#include "TextFixture.h"
#include "TextRules.h"
#include "TranslationRun.h"

#include <QTextStream>

// Runs each text of the shared table through the core's functions and gathers the results,
// together with the core's fixed tables, into one JSON object on standard output. The first loop
// turns a text into UTF-16 units once and hands the same units to the layout, the counting, the
// insertion and the conversions. The loops after it depend on no text: they walk the glyph ids,
// the 16-bit units and the separators. Printing comes last, so a table without texts leaves
// standard output empty and ends with exit code 1.
int main()
{
    const fixture::Table table
        = fixture::Load(QStringLiteral(NERUMBO_TEXTS_FIXTURE), QStringLiteral(NERUMBO_SAMPLE_UI));
    // Load gives an empty list both for a file it cannot open and for one that does not parse, so
    // this one check covers the two.
    if (table.texts.isEmpty()) {
        QTextStream(stderr) << "nerumbo_dump_texts: the table of texts cannot be read\n";
        return 1;
    }
    QJsonArray out;
    for (const fixture::Text& text : table.texts) {
        const std::u16string units = fixture::Units(text.text);
        QJsonArray cells;
        // A cell becomes a bare array in the fixed order index, glyph id, left, top, hint. It has
        // no keys, so whoever reads the dump goes by position.
        for (const nerumbo::PlacedCell& cell : nerumbo::LayoutText(units, table.backgroundHeight))
            cells.append(QJsonArray {static_cast<qint64>(cell.Index), static_cast<int>(cell.Glyph),
                cell.Position.Left, cell.Position.Top, static_cast<int>(cell.Hint)});
        QJsonArray signs;
        for (const char32_t codePoint : nerumbo::ToHieroglyphs(units))
            signs.append(static_cast<qint64>(codePoint));
        out.append(QJsonObject {
            {QStringLiteral("name"), text.name},
            {QStringLiteral("text"), text.text},
            {QStringLiteral("cells"), cells},
            {QStringLiteral("counted"), static_cast<qint64>(nerumbo::CountedLength(units))},
            {QStringLiteral("fits"), static_cast<qint64>(nerumbo::FitInsertion({}, units).size())},
            {QStringLiteral("hieroglyphs"), signs},
            {QStringLiteral("layoutInput"), QString::fromStdU16String(nerumbo::LayoutInput(units))},
        });
    }
    QJsonArray glyphs;
    // The ids are taken in rising order, so a glyph's place in this array is its id: the glyph
    // numbers in "cells" and "units" are indices into it.
    for (std::size_t i = 0; i < nerumbo::GlyphCount; ++i) {
        const auto id = static_cast<nerumbo::GlyphId>(i);
        const nerumbo::Sign& sign = nerumbo::SignOf(id);
        // A string_view need not end in a null character, so the length is passed along.
        const auto utf8 = [](std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); };
        glyphs.append(QJsonObject {{QStringLiteral("name"), utf8(nerumbo::GlyphName(id))},
            {QStringLiteral("gardiner"), utf8(sign.gardiner)},
            {QStringLiteral("codePoint"), static_cast<qint64>(sign.codePoint)},
            {QStringLiteral("description"), utf8(sign.description)}});
    }
    QJsonArray units;
    // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and the loop would
    // never end. The place in the array is the unit itself, 65536 entries in all; -1 marks a unit
    // without a glyph, since 0 is a glyph id.
    for (int unit = 0; unit <= 0xFFFF; ++unit) {
        const auto glyph = nerumbo::MapCharToGlyph(static_cast<char16_t>(unit));
        units.append(glyph ? static_cast<int>(*glyph) : -1);
    }
    QJsonArray separators;
    for (const nerumbo::RuleRect& rule : nerumbo::Separators()) {
        const nerumbo::RuleOutline outline = nerumbo::OutlineOf(rule.X, rule.Y, rule.Width, rule.Height);
        separators.append(QJsonObject {{QStringLiteral("x"), rule.X}, {QStringLiteral("y"), rule.Y},
            {QStringLiteral("width"), rule.Width}, {QStringLiteral("height"), rule.Height},
            {QStringLiteral("outline"),
                QJsonObject {{QStringLiteral("x"), outline.X}, {QStringLiteral("y"), outline.Y},
                    {QStringLiteral("width"), outline.Width}, {QStringLiteral("height"), outline.Height},
                    {QStringLiteral("radius"), outline.Radius},
                    {QStringLiteral("lineWidth"), nerumbo::RuleOutlineWidth}}}});
    }
    const QJsonObject dump {
        {QStringLiteral("maxTextLength"), nerumbo::MaxTextLength},
        {QStringLiteral("glyphs"), glyphs},
        {QStringLiteral("units"), units},
        {QStringLiteral("papyrus"),
            QJsonObject {{QStringLiteral("width"), nerumbo::PapyrusWidth},
                {QStringLiteral("height"), nerumbo::PapyrusHeight},
                {QStringLiteral("separators"), separators}}},
        {QStringLiteral("texts"), out},
    };
    QTextStream(stdout) << QJsonDocument(dump).toJson(QJsonDocument::Compact) << '\n';
    return 0;
}
