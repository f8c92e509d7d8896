/*
 * Checks the table that gives each glyph its hieroglyph, and the conversion of text into those
 * signs. The signs are compared twice: row by row with expected values, and as a whole against the
 * order of Gardiner's list, which would reveal a code point paired with the wrong code even if a
 * row repeated the mistake. The conversion tests then rely on the same code points and add the
 * rules for line breaks and for characters that have no sign.
 */
#include "CoreText.h"
#include "SignTable.h"

#include <QTest>

#include <iterator>
#include <map>
#include <set>
#include <tuple>

using nerumbo::GlyphId;
using nerumbo::SignOf;

namespace {

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Brings the signs into the list type that QString::toUcs4 returns, so that QCOMPARE can set the
// two side by side.
QList<uint> CodePoints(const std::u32string& text)
{
    return QList<uint>(text.begin(), text.end());
}

// Sort key of a Gardiner code in the order of his list, which is also the
// order of the Unicode block: category, then number, then added letter.
std::tuple<int, int, QString> GardinerKey(const QString& code)
{
    // The position in this list is the rank of a category: A has 0, there is no J, and Aa comes
    // last with 25, after Z.
    static const QStringList categories {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
        QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"),
        QStringLiteral("H"), QStringLiteral("I"), QStringLiteral("K"), QStringLiteral("L"),
        QStringLiteral("M"), QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("P"),
        QStringLiteral("Q"), QStringLiteral("R"), QStringLiteral("S"), QStringLiteral("T"),
        QStringLiteral("U"), QStringLiteral("V"), QStringLiteral("W"), QStringLiteral("X"),
        QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("Aa")};
    // Everything before the first digit is the category, which may be one letter or two, as in
    // Aa1.
    qsizetype digits = 0;
    while (digits < code.size() && !code[digits].isDigit())
        ++digits;
    qsizetype end = digits;
    while (end < code.size() && code[end].isDigit())
        ++end;
    // M17A gives {11, 17, "A"} and sorts right after M17 with its empty last part. The number is
    // compared as an int, so that I9 comes before I10; as text the two would change places. A
    // category that is not in the list gives -1.
    return {
        int(categories.indexOf(code.left(digits))), code.mid(digits, end - digits).toInt(), code.mid(end)};
}

} // namespace

class TestSignTable : public QObject {
    Q_OBJECT
private slots:
    void signs_data();
    void signs();
    void signsFollowTheUnicodeBlock();
    void blankAndUnknownGlyph();
    void toHieroglyphs_data();
    void toHieroglyphs();
};

void TestSignTable::signs_data()
{
    QTest::addColumn<GlyphId>("id");
    QTest::addColumn<QString>("gardiner");
    // The row values must have exactly this type, hence the u suffix on the code points.
    QTest::addColumn<uint>("codePoint");
    // Only the noun stands in the rows; signs() puts the code and the dot in front, so the first
    // row expects "D36 · avambraccio".
    QTest::addColumn<QString>("noun");

    // One row for each of the 26 letters and the three digraphs. The blank has no Gardiner code
    // and is checked in blankAndUnknownGlyph.
    QTest::newRow("a") << GlyphId::a << "D36" << 0x1309Du << "avambraccio";
    QTest::newRow("b") << GlyphId::b << "D58" << 0x130C0u << "gamba con piede";
    QTest::newRow("c") << GlyphId::c << "A50" << 0x1303Bu << "nobile seduto su un seggio";
    QTest::newRow("d") << GlyphId::d << "D46" << 0x130A7u << "mano";
    QTest::newRow("e") << GlyphId::e << "G1" << 0x1313Fu << "avvoltoio";
    QTest::newRow("f") << GlyphId::f << "I9" << 0x13191u << "vipera cornuta";
    QTest::newRow("g") << GlyphId::g << "S21" << 0x132EAu << "anello";
    QTest::newRow("h") << GlyphId::h << "O4" << 0x13254u << "riparo di canne";
    QTest::newRow("i") << GlyphId::i << "M17" << 0x131CBu << "foglia di canna";
    QTest::newRow("l") << GlyphId::l << "D21" << 0x1308Bu << "bocca";
    QTest::newRow("m") << GlyphId::m << "G17" << 0x13153u << "gufo";
    QTest::newRow("n") << GlyphId::n << "N35" << 0x13216u << "acqua increspata";
    QTest::newRow("o") << GlyphId::o << "V4" << 0x1336Fu << "lazo";
    QTest::newRow("p") << GlyphId::p << "Q3" << 0x132AAu << "sgabello";
    QTest::newRow("q") << GlyphId::q << "V31" << 0x133A1u << "cesto con manico";
    QTest::newRow("r") << GlyphId::r << "D10" << 0x13080u << "occhio udjat";
    QTest::newRow("s") << GlyphId::s << "S29" << 0x132F4u << "stoffa piegata";
    QTest::newRow("t") << GlyphId::t << "X1" << 0x133CFu << "pagnotta";
    QTest::newRow("u") << GlyphId::u << "G43" << 0x13171u << "pulcino di quaglia";
    QTest::newRow("v") << GlyphId::v << "I10" << 0x13193u << "cobra";
    QTest::newRow("z") << GlyphId::z << "O34" << 0x13283u << "chiavistello";
    QTest::newRow("j") << GlyphId::j << "V16" << 0x13382u << "pastoia per bestiame";
    QTest::newRow("k") << GlyphId::k << "N29" << 0x1320Eu << "pendio di collina";
    QTest::newRow("x") << GlyphId::x << "S38" << 0x132FEu << "bastone da pastore";
    QTest::newRow("y") << GlyphId::y << "M17A" << 0x131CCu << "due foglie di canna";
    QTest::newRow("w") << GlyphId::w << "Z7" << 0x133F2u << "spirale";
    QTest::newRow("gh") << GlyphId::gh << "W11" << 0x133BCu << "sostegno per giare";
    QTest::newRow("gl") << GlyphId::gl << "Aa1" << 0x1340Du << "placenta";
    QTest::newRow("gn") << GlyphId::gn << "V13" << 0x1337Fu << "corda per legare";
}

void TestSignTable::signs()
{
    QFETCH(GlyphId, id);
    QFETCH(QString, gardiner);
    QFETCH(uint, codePoint);
    QFETCH(QString, noun);

    const nerumbo::Sign& sign = SignOf(id);
    QCOMPARE(FromUtf8(sign.gardiner), gardiner);
    QCOMPARE(uint(sign.codePoint), codePoint);
    // The chart shows the text as it is: code, a spaced middle dot, the noun.
    QCOMPARE(FromUtf8(sign.description), gardiner + QStringLiteral(" \u00B7 ") + noun);
}

// Unicode lays the hieroglyphs out in the order of Gardiner's list, so a code
// point that does not belong to its code shows up as a break in that order.
void TestSignTable::signsFollowTheUnicodeBlock()
{
    // The map sorts by code point, so walking through it follows the order of the block.
    std::map<char32_t, QString> byCodePoint;
    // Kept apart from the map, because the same code could also turn up under two different code
    // points.
    std::set<QString> codes;
    for (std::size_t i = 0; i < nerumbo::GlyphCount; ++i) {
        const auto id = static_cast<GlyphId>(i);
        // The blank has no code to sort, and its code point 0x20 lies outside the block.
        if (id == GlyphId::spazio)
            continue;
        const nerumbo::Sign& sign = SignOf(id);
        const QString code = FromUtf8(sign.gardiner);
        // The bounds are the first and last code point of the Egyptian Hieroglyphs block.
        QVERIFY2(sign.codePoint >= 0x13000 && sign.codePoint <= 0x1342F, qPrintable(code));
        // An unlisted category has rank -1, which sorts before A and might pass the order check
        // below unnoticed.
        QVERIFY2(std::get<0>(GardinerKey(code)) >= 0, qPrintable(code));
        // emplace leaves an existing entry alone and returns false in second, so a shared code
        // point is caught here and not silently lost.
        QVERIFY2(byCodePoint.emplace(sign.codePoint, code).second, qPrintable(code + " shares a code point"));
        QVERIFY2(codes.insert(code).second, qPrintable(code + " appears twice"));
    }
    // std::next(it) needs a map that is not empty, which the loop above provides. Comparing
    // neighbours is enough, since an order that holds for each pair holds for the whole row.
    for (auto it = byCodePoint.begin(); std::next(it) != byCodePoint.end(); ++it) {
        const auto next = std::next(it);
        // If I9 and I10 had each other's code points, I10 would come first in the map, and {8, 10,
        // ""} < {8, 9, ""} would fail.
        QVERIFY2(GardinerKey(it->second) < GardinerKey(next->second),
            qPrintable(it->second + " comes before " + next->second + " in the block"));
    }
}

void TestSignTable::blankAndUnknownGlyph()
{
    const nerumbo::Sign& blank = SignOf(GlyphId::spazio);
    QVERIFY(blank.gardiner.empty());
    QCOMPARE(uint(blank.codePoint), 0x20u);
    QCOMPARE(FromUtf8(blank.description), QStringLiteral("spazio"));

    // GlyphCount is one past the last glyph. Such a value is expected to give a sign with empty
    // texts and code point 0.
    const nerumbo::Sign& unknown = SignOf(static_cast<GlyphId>(nerumbo::GlyphCount));
    QVERIFY(unknown.gardiner.empty());
    QCOMPARE(uint(unknown.codePoint), 0u);
    QVERIFY(unknown.description.empty());
}

void TestSignTable::toHieroglyphs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letters, capitals and a blank")
        << QStringLiteral("Ab è") << QStringLiteral("\U0001309D\U000130C0 \U0001313F");
    QTest::newRow("accented vowels take their letter's sign") << QStringLiteral(
        "àèéìòù") << QStringLiteral("\U0001309D\U0001313F\U0001313F\U000131CB\U0001336F\U00013171");
    QTest::newRow("foreign letters") << QStringLiteral("JKXYW")
                                     << QStringLiteral("\U00013382\U0001320E\U000132FE\U000131CC\U000133F2");
    // Conversion goes letter by letter: gn becomes the signs of g and n, never the digraph's own
    // sign 0x1337F.
    QTest::newRow("digraph letters one by one") << QStringLiteral(
        "gn gl gh") << QStringLiteral("\U000132EA\U00013216 \U000132EA\U0001308B \U000132EA\U00013254");
    // CR LF gives one LF, and so does each lone CR, LF, U+2028 and U+2029. The end of the text,
    // U+2029, CR and CR LF, therefore gives three.
    QTest::newRow("each line break one LF") << QStringLiteral("a\r\nb\nc\rd\u2028e\u2029\r\r\n")
                                            << QStringLiteral("\U0001309D\n\U000130C0\n\U0001303B\n"
                                                              "\U000130A7\n\U0001313F\n\n\n");
    // Only the blank after the comma survives; the tab is dropped and does not turn into a blank.
    QTest::newRow("punctuation, digits and tabs dropped")
        << QStringLiteral("l'a, 1.\tb!") << QStringLiteral("\U0001308B\U0001309D \U000130C0");
    // U+000B and U+0085 are not treated as line breaks, so they leave no LF behind.
    QTest::newRow("no-break space and other separators dropped")
        << QStringLiteral("a\u00A0b\u000Bc\u0085") << QStringLiteral("\U0001309D\U000130C0\U0001303B");
    QTest::newRow("capital accented vowels take their small vowel's sign")
        << QStringLiteral("ÈÀÙe") << QStringLiteral("\U0001313F\U0001309D\U00013171\U0001313F");
    // U+1309D is itself the sign of a, yet as input it is dropped like the emoji. The one in the
    // result comes from the letter.
    QTest::newRow("characters outside the BMP dropped")
        << QStringLiteral("a\U0001F600\U0001309Db") << QStringLiteral("\U0001309D\U000130C0");
    QTest::newRow("a blank among skipped characters") << QStringLiteral("123 ?!") << QStringLiteral(" ");
}

void TestSignTable::toHieroglyphs()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Both sides are compared as whole code points, because each sign takes two units in UTF-16.
    QCOMPARE(CodePoints(nerumbo::ToHieroglyphs(nerumbo::CoreText(text))), expected.toUcs4());
}

QTEST_GUILESS_MAIN(TestSignTable)
#include "tst_signtable.moc"
