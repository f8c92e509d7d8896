#include "CoreText.h"
#include "TranslationRun.h"

#include <QTest>

#include <vector>

using namespace nerumbo;

namespace {

std::u16string FromQString(const QString& text)
{
    return std::u16string(nerumbo::CoreText(text));
}

} // namespace

class TestTranslationRun : public QObject {
    Q_OBJECT
private slots:
    void cellsOfAText_data();
    void cellsOfAText();
    void fillsTwentyColumnsWith360Cells();
    void columnsFollowTheBackgroundHeight_data();
    void columnsFollowTheBackgroundHeight();
    void skippedTextMakesNoCell();
};

void TestTranslationRun::cellsOfAText_data()
{
    QTest::addColumn<QString>("text");
    // Expected cells as "index glyph left top hint" tuples.
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<QList<int>>("glyphs");
    QTest::addColumn<QList<int>>("tops");
    QTest::addColumn<QString>("hints");

    const auto g = [](GlyphId id) { return int(id); };
    QTest::newRow("empty") << QString() << QList<int> {} << QList<int> {} << QList<int> {} << QString();
    QTest::newRow("A b blank è") << QStringLiteral("Ab è") << QList<int> {1, 2, 3, 4}
                                 << QList<int> {g(GlyphId::a), g(GlyphId::b), g(GlyphId::spazio),
                                        g(GlyphId::e)}
                                 << QList<int> {0, 40, 80, 120} << QStringLiteral("Ab è");
    QTest::newRow("skipped positions keep their index")
        << QStringLiteral("l'a,\r\nè") << QList<int> {1, 3, 7}
        << QList<int> {g(GlyphId::l), g(GlyphId::a), g(GlyphId::e)} << QList<int> {0, 40, 80}
        << QStringLiteral("laè");
    QTest::newRow("gn stays two glyphs")
        << QStringLiteral("gn") << QList<int> {1, 2} << QList<int> {g(GlyphId::g), g(GlyphId::n)}
        << QList<int> {0, 40} << QStringLiteral("gn");
    QTest::newRow("combining accent skipped")
        << QStringLiteral("e\u0300") << QList<int> {1} << QList<int> {g(GlyphId::e)} << QList<int> {0}
        << QStringLiteral("e");
    QTest::newRow("surrogate pair skipped")
        << QStringLiteral("a\U0001F600b") << QList<int> {1, 4} << QList<int> {g(GlyphId::a), g(GlyphId::b)}
        << QList<int> {0, 40} << QStringLiteral("ab");
    QTest::newRow("capital È as its small vowel, case kept in hint")
        << QStringLiteral("ÈeE") << QList<int> {1, 2, 3}
        << QList<int> {g(GlyphId::e), g(GlyphId::e), g(GlyphId::e)} << QList<int> {0, 40, 80}
        << QStringLiteral("ÈeE");
}

void TestTranslationRun::cellsOfAText()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, indices);
    QFETCH(QList<int>, glyphs);
    QFETCH(QList<int>, tops);
    QFETCH(QString, hints);

    const auto cells = LayoutText(FromQString(text), 722);
    QCOMPARE(qsizetype(cells.size()), indices.size());
    for (qsizetype n = 0; n < indices.size(); ++n) {
        const PlacedCell& cell = cells[std::size_t(n)];
        QCOMPARE(int(cell.Index), indices[n]);
        QCOMPARE(int(cell.Glyph), glyphs[n]);
        QCOMPARE(cell.Position.Left, 1);
        QCOMPARE(cell.Position.Top, tops[n]);
        QCOMPARE(QChar(cell.Hint), hints[n]);
    }
}

void TestTranslationRun::fillsTwentyColumnsWith360Cells()
{
    // 361 accepted characters among skipped ones: the 360th closes the last
    // visible column, the 361st starts a column outside the window.
    QString text;
    for (int n = 0; n < 361; ++n)
        text += (n % 7 == 6) ? QStringLiteral(" ,") : QStringLiteral("x");
    const auto cells = LayoutText(FromQString(text), 722);
    QCOMPARE(cells.size(), std::size_t(361));
    QCOMPARE(cells[359].Position.Left, 1027);
    QCOMPARE(cells[359].Position.Top, 680);
    QCOMPARE(cells[360].Position.Left, 1081);
    QCOMPARE(cells[360].Position.Top, 0);
    for (std::size_t n = 1; n < cells.size(); ++n)
        QVERIFY(cells[n].Index > cells[n - 1].Index);
}

void TestTranslationRun::columnsFollowTheBackgroundHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<QPoint>>("positions");
    // A column holds the cells whose bottom lies strictly above the height.
    QTest::newRow("722") << 722 << QList<QPoint> {{1, 0}, {1, 40}, {1, 80}, {1, 120}, {1, 160}};
    QTest::newRow("100: two a column") << 100 << QList<QPoint> {{1, 0}, {1, 40}, {55, 0}, {55, 40}, {109, 0}};
    QTest::newRow("81: two a column") << 81 << QList<QPoint> {{1, 0}, {1, 40}, {55, 0}, {55, 40}, {109, 0}};
    QTest::newRow("80: one a column") << 80 << QList<QPoint> {{1, 0}, {55, 0}, {109, 0}, {163, 0}, {217, 0}};
    // Too low for any cell: the first still starts a new column, one column a cell.
    QTest::newRow("40") << 40 << QList<QPoint> {{55, 0}, {109, 0}, {163, 0}, {217, 0}, {271, 0}};
}

void TestTranslationRun::columnsFollowTheBackgroundHeight()
{
    QFETCH(int, height);
    QFETCH(QList<QPoint>, positions);
    // Two runs give the same cells: nothing of the first carries over.
    for (int run = 0; run < 2; ++run) {
        const auto cells = LayoutText(u"abc, d", height);
        QCOMPARE(qsizetype(cells.size()), positions.size());
        for (std::size_t n = 0; n < cells.size(); ++n)
            QCOMPARE(QPoint(cells[n].Position.Left, cells[n].Position.Top), positions[qsizetype(n)]);
    }
}

void TestTranslationRun::skippedTextMakesNoCell()
{
    QVERIFY(LayoutText(u"123", 722).empty());
    QVERIFY(LayoutText(u"',.;:!?\r\n\t0", 722).empty());
    // After a skipped text the next one starts at the top of the first column.
    const auto cells = LayoutText(u"'a", 722);
    QCOMPARE(cells.size(), std::size_t(1));
    QCOMPARE(QPoint(cells[0].Position.Left, cells[0].Position.Top), QPoint(1, 0));
}

QTEST_GUILESS_MAIN(TestTranslationRun)
#include "tst_translationrun.moc"
