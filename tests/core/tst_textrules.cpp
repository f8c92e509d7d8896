/*
 * Checks how text is measured against the length limit and how its line breaks are rewritten.
 * CountedLength gives a break two, however it is spelled, and any other UTF-16 unit one.
 * FitInsertion uses that count to find how much of a paste, taken from its start, still fits.
 * LayoutInput and WithLineEnds give all breaks one spelling, and the last test ties them to the
 * count, which must stay the same.
 */
#include "CoreText.h"
#include "TextRules.h"

#include <QTest>

#include <string>

using nerumbo::CoreText;
using nerumbo::CountedLength;
using nerumbo::FitInsertion;
using nerumbo::FromCoreText;
using nerumbo::LayoutInput;
using nerumbo::MaxTextLength;
using nerumbo::WithLineEnds;

namespace {

// Returns a string of its own, so the units do not depend on how long the QString lives.
std::u16string Units(const QString& text)
{
    return std::u16string(nerumbo::CoreText(text));
}

} // namespace

class TestTextRules : public QObject {
    Q_OBJECT
private slots:
    void countedLength_data();
    void countedLength();
    void fitInsertion_data();
    void fitInsertion();
    void lineEnds_data();
    void lineEnds();
};

void TestTextRules::countedLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("letters and a blank") << QStringLiteral("ciao mondo") << 10;
    // 1 for a, 2 for the break and 1 for b. A lone LF or CR gives the same 4 although it is one
    // unit shorter.
    QTest::newRow("CR LF is one break") << QStringLiteral("a\r\nb") << 4;
    QTest::newRow("lone LF") << QStringLiteral("a\nb") << 4;
    QTest::newRow("lone CR") << QStringLiteral("a\rb") << 4;
    // Only CR followed by LF is a pair; in this order each is a break of its own, so the sum is 1
    // + 2 + 2 + 1.
    QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << 6;
    // The first CR stands alone and the second joins the LF, which makes two breaks.
    QTest::newRow("CR CR LF") << QStringLiteral("\r\r\n") << 4;
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << 4;
    QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << 4;
    QTest::newRow("trailing CR") << QStringLiteral("ab\r") << 4;
    QTest::newRow("surrogate pair is two units") << QStringLiteral("\U0001F600") << 2;
    QTest::newRow("no-break space and accents") << QStringLiteral("è\u00A0à") << 3;
}

void TestTextRules::countedLength()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(CountedLength(Units(text)), static_cast<std::size_t>(expected));
}

void TestTextRules::fitInsertion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("insertion");
    QTest::addColumn<QString>("expected");

    const QString full = QStringLiteral("a").repeated(MaxTextLength);
    // Texts with room for one and for two more show what happens when a break or a surrogate pair
    // meets the limit.
    const QString oneLeft = QStringLiteral("a").repeated(MaxTextLength - 1);
    const QString twoLeft = QStringLiteral("a").repeated(MaxTextLength - 2);

    QTest::newRow("empty text takes a short paste")
        << QString() << QStringLiteral("ciao") << QStringLiteral("ciao");
    QTest::newRow("370 letters pasted whole") << QString() << full << full;
    QTest::newRow("371 letters cut to 370") << QString() << full + u'b' << full;
    QTest::newRow("full text: a key is refused") << full << QStringLiteral("b") << QString();
    QTest::newRow("one left: a key is typed") << oneLeft << QStringLiteral("b") << QStringLiteral("b");
    QTest::newRow("one left: a break costs two") << oneLeft << QStringLiteral("\n") << QString();
    // The break needs two and is refused whole; a CR on its own would cost two as well. The b
    // behind it is not tried, since the result is always the start of the insertion.
    QTest::newRow("one left: CR LF is not split") << oneLeft << QStringLiteral("\r\nb") << QString();
    QTest::newRow("two left: CR LF fits whole")
        << twoLeft << QStringLiteral("\r\nb") << QStringLiteral("\r\n");
    QTest::newRow("two left: separator fits")
        << twoLeft << QStringLiteral("\u2029b") << QStringLiteral("\u2029");
    QTest::newRow("one left: surrogate pair not split")
        << oneLeft << QStringLiteral("\U0001F600") << QString();
    QTest::newRow("two left: surrogate pair whole")
        << twoLeft << QStringLiteral("\U0001F600b") << QStringLiteral("\U0001F600");
    // Built from a QChar because a string literal cannot name a lone surrogate. It takes the last
    // free place, and b no longer fits.
    QTest::newRow("lone high surrogate costs one")
        << oneLeft << QString(QChar(0xD83D)) + u'b' << QString(QChar(0xD83D));
    // The text counts 368 + 2 = 370 and is full. The LF turns its last CR into CR LF, still one
    // break, so it costs nothing, while b is refused.
    QTest::newRow("LF after the text's CR joins its break")
        << full.left(MaxTextLength - 2) + u'\r' << QStringLiteral("\nb") << QStringLiteral("\n");
    // 184 * 2 = 368 letters and the break make exactly 370.
    QTest::newRow("paste cut at the break")
        << QString() << QStringLiteral("ab").repeated(184) + QStringLiteral("\r\nxyz")
        << QStringLiteral("ab").repeated(184) + QStringLiteral("\r\n");
    // 183 * 2 = 366 letters and the break make 368, which leaves room for x and y.
    QTest::newRow("paste cut after the break")
        << QString() << QStringLiteral("ab").repeated(183) + QStringLiteral("\r\nxyz")
        << QStringLiteral("ab").repeated(183) + QStringLiteral("\r\nxy");
    // The text counts 372. A plain unsigned 370 - 372 would wrap to a huge amount of room, so this
    // case needs a row of its own.
    QTest::newRow("text already too long: nothing")
        << full + QStringLiteral("bb") << QStringLiteral("c") << QString();
}

void TestTextRules::fitInsertion()
{
    QFETCH(QString, text);
    QFETCH(QString, insertion);
    QFETCH(QString, expected);
    const std::u16string t = Units(text);
    const std::u16string i = Units(insertion);
    // The result is held as a view, so the units stay in named locals that live until the
    // comparison is done.
    const std::u16string_view fitted = FitInsertion(t, i);
    QCOMPARE(QString::fromUtf16(fitted.data(), static_cast<qsizetype>(fitted.size())), expected);
}

// The macro needs only the class definition above, so the slots defined below it still run. No
// application object is created.
QTEST_APPLESS_MAIN(TestTextRules)
void TestTextRules::lineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("layoutInput"); // every break CR LF
    QTest::addColumn<QString>("lineFeeds"); // every break LF

    QTest::newRow("no break") << QStringLiteral("ab") << QStringLiteral("ab") << QStringLiteral("ab");
    QTest::newRow("CR LF stays one break")
        << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
    QTest::newRow("lone LF and lone CR")
        << QStringLiteral("a\nb\rc") << QStringLiteral("a\r\nb\r\nc") << QStringLiteral("a\nb\nc");
    QTest::newRow("line and paragraph separators")
        << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a\r\nb\r\nc") << QStringLiteral("a\nb\nc");
    // The two units are not joined or swapped: each becomes a full CR LF in the layout input.
    QTest::newRow("LF CR is two breaks")
        << QStringLiteral("\n\r") << QStringLiteral("\r\n\r\n") << QStringLiteral("\n\n");
    QTest::newRow("CR CR LF is two breaks")
        << QStringLiteral("\r\r\n") << QStringLiteral("\r\n\r\n") << QStringLiteral("\n\n");
    // Tab, U+000B and U+0085 are not breaks here and pass through both functions unchanged.
    QTest::newRow("other controls kept")
        << QStringLiteral("a\tb\u000Bc\u0085") << QStringLiteral("a\tb\u000Bc\u0085")
        << QStringLiteral("a\tb\u000Bc\u0085");
}

void TestTextRules::lineEnds()
{
    QFETCH(QString, text);
    QFETCH(QString, layoutInput);
    QFETCH(QString, lineFeeds);
    QCOMPARE(FromCoreText(LayoutInput(CoreText(text))), layoutInput);
    QCOMPARE(FromCoreText(WithLineEnds(CoreText(text), u"\n")), lineFeeds);
    // The count does not change with the breaks' spelling.
    QCOMPARE(CountedLength(LayoutInput(CoreText(text))), CountedLength(CoreText(text)));
}

#include "tst_textrules.moc"
