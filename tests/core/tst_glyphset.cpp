/*
 * Checks which single UTF-16 units get a glyph and what the glyphs are called. The rows of the
 * mapping table name the accepted units and a choice of refused ones; two sweeps over all 65536
 * units then close the gaps, one by counting the accepted units, the other by ruling out the
 * digraph glyphs. An empty optional stands for a unit without a glyph. The tests share no state.
 */
#include "GlyphSet.h"

#include <QTest>

#include <set>

using nerumbo::GlyphId;
using nerumbo::MapCharToGlyph;

// The optional travels through a test column as a metatype, from addColumn and the rows to QFETCH.
Q_DECLARE_METATYPE(std::optional<GlyphId>)

class TestGlyphSet : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void namesAreUnique();
    void mapping_data();
    void mapping();
    void everyOtherUnitIsSkipped();
    void digraphsAreNeverProduced();
};

void TestGlyphSet::names_data()
{
    QTest::addColumn<GlyphId>("id");
    QTest::addColumn<QString>("name");
    // These rows check the spelling of a few names; namesAreUnique visits every glyph, but only
    // for empty or repeated names.
    QTest::newRow("first") << GlyphId::a << "a";
    QTest::newRow("last Italian letter") << GlyphId::z << "z";
    QTest::newRow("first foreign letter") << GlyphId::j << "j";
    QTest::newRow("x before y") << GlyphId::x << "x";
    QTest::newRow("w after y") << GlyphId::w << "w";
    QTest::newRow("digraph gh") << GlyphId::gh << "gh";
    QTest::newRow("digraph gn") << GlyphId::gn << "gn";
    QTest::newRow("blank") << GlyphId::spazio << "spazio";
}

void TestGlyphSet::names()
{
    QFETCH(GlyphId, id);
    QFETCH(QString, name);
    const auto actual = nerumbo::GlyphName(id);
    QCOMPARE(QString::fromLatin1(actual.data(), qsizetype(actual.size())), name);
}

void TestGlyphSet::namesAreUnique()
{
    // The set keeps views, not copies, so the characters of each name must stay alive until the
    // loop ends.
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < nerumbo::GlyphCount; ++i) {
        // The cast relies on the enumerators running from 0 to GlyphCount - 1 without a gap.
        const auto name = nerumbo::GlyphName(static_cast<GlyphId>(i));
        QVERIFY2(!name.empty(), qPrintable(QString::number(i)));
        // insert reports false in second when the name is already there, and the message then
        // shows which name came up twice.
        QVERIFY2(seen.insert(name).second, name.data());
    }
}

void TestGlyphSet::mapping_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<std::optional<GlyphId>>("expected");

    // The whole letter table, both cases.
    const std::pair<char, GlyphId> letters[] = {
        {'a', GlyphId::a},
        {'b', GlyphId::b},
        {'c', GlyphId::c},
        {'d', GlyphId::d},
        {'e', GlyphId::e},
        {'f', GlyphId::f},
        {'g', GlyphId::g},
        {'h', GlyphId::h},
        {'i', GlyphId::i},
        {'j', GlyphId::j},
        {'k', GlyphId::k},
        {'l', GlyphId::l},
        {'m', GlyphId::m},
        {'n', GlyphId::n},
        {'o', GlyphId::o},
        {'p', GlyphId::p},
        {'q', GlyphId::q},
        {'r', GlyphId::r},
        {'s', GlyphId::s},
        {'t', GlyphId::t},
        {'u', GlyphId::u},
        {'v', GlyphId::v},
        {'w', GlyphId::w},
        {'x', GlyphId::x},
        {'y', GlyphId::y},
        {'z', GlyphId::z},
    };
    for (const auto& [letter, glyph] : letters) {
        // A row value must have exactly the type of its column, so the letter is turned into an
        // int and the glyph wrapped in an optional.
        QTest::addRow("small %c", letter) << int(letter) << std::optional(glyph);
        // ASCII capitals lie 32 below the small letters: 'a' is 97 and 'A' is 65. Both cases
        // expect the same glyph.
        QTest::addRow("capital %c", letter - 32) << int(letter - 32) << std::optional(glyph);
    }

    // A typed empty value, because std::nullopt has a type of its own and would not match the
    // column.
    const std::optional<GlyphId> none;
    QTest::newRow("blank") << 0x20 << std::optional(GlyphId::spazio);
    QTest::newRow("a grave") << 0xE0 << std::optional(GlyphId::a);
    QTest::newRow("e grave") << 0xE8 << std::optional(GlyphId::e);
    QTest::newRow("e acute") << 0xE9 << std::optional(GlyphId::e);
    QTest::newRow("i grave") << 0xEC << std::optional(GlyphId::i);
    QTest::newRow("o grave") << 0xF2 << std::optional(GlyphId::o);
    QTest::newRow("u grave") << 0xF9 << std::optional(GlyphId::u);

    // The accented capitals also lie 0x20 below their small letters, as in 0xE0 - 0x20 = 0xC0.
    QTest::newRow("capital A grave") << 0xC0 << std::optional(GlyphId::a);
    QTest::newRow("capital E grave") << 0xC8 << std::optional(GlyphId::e);
    QTest::newRow("capital E acute") << 0xC9 << std::optional(GlyphId::e);
    QTest::newRow("capital I grave") << 0xCC << std::optional(GlyphId::i);
    QTest::newRow("capital O grave") << 0xD2 << std::optional(GlyphId::o);
    QTest::newRow("capital U grave") << 0xD9 << std::optional(GlyphId::u);
    // Other accents are refused, not reduced to their base letter: a acute gets nothing although a
    // grave gets the glyph of a.
    QTest::newRow("a acute") << 0xE1 << none;
    QTest::newRow("capital A acute") << 0xC1 << none;
    QTest::newRow("capital O acute") << 0xD3 << none;
    QTest::newRow("i acute") << 0xED << none;
    QTest::newRow("o acute") << 0xF3 << none;
    QTest::newRow("u acute") << 0xFA << none;
    QTest::newRow("a circumflex") << 0xE2 << none;
    QTest::newRow("e diaeresis") << 0xEB << none;
    QTest::newRow("tab") << 0x09 << none;
    QTest::newRow("line feed") << 0x0A << none;
    QTest::newRow("carriage return") << 0x0D << none;
    QTest::newRow("no-break space") << 0xA0 << none;
    QTest::newRow("NUL") << 0x00 << none;
    QTest::newRow("digit 0") << int('0') << none;
    QTest::newRow("digit 9") << int('9') << none;
    QTest::newRow("apostrophe") << int('\'') << none;
    QTest::newRow("comma") << int(',') << none;
    QTest::newRow("full stop") << int('.') << none;
    // The four neighbours of the two letter ranges, 0x40, 0x5B, 0x60 and 0x7B, catch a bound that
    // is off by one.
    QTest::newRow("at sign, just below A") << int('@') << none;
    QTest::newRow("bracket, just above Z") << int('[') << none;
    QTest::newRow("backtick, just below a") << int('`') << none;
    QTest::newRow("brace, just above z") << int('{') << none;
    QTest::newRow("typographic apostrophe") << 0x2019 << none;
    QTest::newRow("combining grave accent") << 0x0300 << none;
    QTest::newRow("fullwidth A") << 0xFF21 << none;
    // Cut to its low byte, 0x0141 becomes 0x41, which is 'A'. A mapping that narrowed the unit to
    // 8 bits would fail here.
    QTest::newRow("Latin-1 unit of A plus 256") << 0x0141 << none;
    // The mapping sees one unit at a time, so a character outside the BMP arrives as two
    // surrogates, and each half is refused.
    QTest::newRow("high surrogate") << 0xD83D << none;
    QTest::newRow("low surrogate") << 0xDE00 << none;
    QTest::newRow("last unit") << 0xFFFF << none;
}

void TestGlyphSet::mapping()
{
    QFETCH(int, unit);
    QFETCH(std::optional<GlyphId>, expected);
    QCOMPARE(MapCharToGlyph(static_cast<char16_t>(unit)), expected);
}

// Exactly 26 × 2 letters, six accented vowels in both cases and the blank have a glyph.
void TestGlyphSet::everyOtherUnitIsSkipped()
{
    int accepted = 0;
    // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and the loop would
    // never end.
    for (int unit = 0; unit <= 0xFFFF; ++unit) {
        if (MapCharToGlyph(static_cast<char16_t>(unit)))
            ++accepted;
    }
    // The sum is 65, which is also the number of rows in mapping_data that expect a glyph, each
    // for a different unit. When those rows pass, this count leaves no room for any other accepted
    // unit.
    QCOMPARE(accepted, 26 * 2 + 6 * 2 + 1);
}

void TestGlyphSet::digraphsAreNeverProduced()
{
    for (int unit = 0; unit <= 0xFFFF; ++unit) {
        const auto glyph = MapCharToGlyph(static_cast<char16_t>(unit));
        // An empty optional differs from every glyph, so refused units pass this check.
        QVERIFY(glyph != GlyphId::gh && glyph != GlyphId::gl && glyph != GlyphId::gn);
    }
}

QTEST_GUILESS_MAIN(TestGlyphSet)
#include "tst_glyphset.moc"
