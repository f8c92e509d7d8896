#include "TranslationRun.h"

#include <QTest>

#include <vector>

using namespace nerumbo;

namespace {

// A sink whose background height can change from one cell to the next, as a
// window resized during a run would.
class RecordingSink final : public CellSink {
public:
    explicit RecordingSink(std::vector<std::int32_t> heights)
        : m_heights(std::move(heights))
    {
    }

    std::int32_t BackgroundHeight() const override
    {
        ++m_heightReads;
        const std::size_t n = cells.size();
        return n < m_heights.size() ? m_heights[n] : m_heights.back();
    }
    void CreateCell(const PlacedCell& cell) override { cells.push_back(cell); }

    std::vector<PlacedCell> cells;
    mutable int m_heightReads = 0;

private:
    std::vector<std::int32_t> m_heights;
};

std::u16string FromQString(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

} // namespace

class TestTranslationRun : public QObject {
    Q_OBJECT
private slots:
    void cellsOfAText_data();
    void cellsOfAText();
    void fillsTwentyColumnsWith360Cells();
    void resetsTheCursorAndReadsHeightPerCell();
    void skippedTextLeavesCursorReset();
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
    QTest::newRow("capital È skipped, case kept in hint")
        << QStringLiteral("ÈeE") << QList<int> {2, 3} << QList<int> {g(GlyphId::e), g(GlyphId::e)}
        << QList<int> {0, 40} << QStringLiteral("eE");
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

void TestTranslationRun::resetsTheCursorAndReadsHeightPerCell()
{
    PlacementCursor cursor;
    cursor.CellLeft = 1081; // left over from an earlier run
    cursor.CellTop = 200;
    // The background shrinks after the second cell.
    RecordingSink sink({722, 722, 100});
    RunTranslation(u"abc, d", cursor, sink);
    QCOMPARE(sink.m_heightReads, 5);
    QCOMPARE(sink.cells.size(), std::size_t(5));
    const CellPosition expected[] = {{1, 0}, {1, 40}, {55, 0}, {55, 40}, {109, 0}};
    for (std::size_t n = 0; n < 5; ++n)
        QVERIFY(sink.cells[n].Position == expected[n]);
}

void TestTranslationRun::skippedTextLeavesCursorReset()
{
    PlacementCursor cursor;
    cursor.CellLeft = 500;
    RecordingSink sink({722});
    RunTranslation(std::u16string_view(u"123"), cursor, sink);
    RunTranslation(u"',.;:!?\r\n\t0", cursor, sink);
    QVERIFY(sink.cells.empty());
    QCOMPARE(sink.m_heightReads, 0);
    QCOMPARE(cursor.CellTop, -40);
    QCOMPARE(cursor.CellLeft, 1);
}

QTEST_GUILESS_MAIN(TestTranslationRun)
#include "tst_translationrun.moc"
