/*
 * Drives a placement cursor through runs of cells, each 40 high, in columns 54 apart, and compares
 * the positions with worked-out ones. PlaceNextCell steps down from the last cell, or goes to the
 * top of the next column when the new cell's bottom edge would reach the given height. The cursor
 * carries the state from call to call, so each test makes its own, and the order of calls matters.
 */
#include "ColumnLayout.h"

#include <QTest>

#include <limits>
#include <vector>

using nerumbo::CellPosition;
using nerumbo::PlacementCursor;

namespace QTest {
// QCOMPARE prints a failed position through this. QtTest releases the text with delete[], hence
// the qstrdup copy of the temporary.
template <> char* toString(const CellPosition& p)
{
    return qstrdup(
        QByteArray("(" + QByteArray::number(p.Left) + ", " + QByteArray::number(p.Top) + ")").constData());
}
} // namespace QTest

class TestColumnLayout : public QObject {
    Q_OBJECT
private slots:
    void fixedHeight_data();
    void fixedHeight();
    void startsAtFirstColumnAfterReset();
    void heightChangingMidRun();
    void hugeHeightKeepsOneColumn();
};

void TestColumnLayout::fixedHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("cellNumber"); // 1-based
    QTest::addColumn<CellPosition>("expected");

    QTest::newRow("722: first") << 722 << 1 << CellPosition {1, 0};
    // The 18th cell has its top at 17 * 40 = 680 and its bottom at 720, still below 722; the 19th
    // would end at 760.
    QTest::newRow("722: 18th, last of the column") << 722 << 18 << CellPosition {1, 680};
    QTest::newRow("722: 19th starts column 2") << 722 << 19 << CellPosition {55, 0};
    // Twenty columns of 18 cells, the last of them at 1 + 19 * 54 = 1027.
    QTest::newRow("722: 360th, last visible") << 722 << 360 << CellPosition {1027, 680};
    QTest::newRow("722: 361st, outside the window") << 722 << 361 << CellPosition {1081, 0};
    QTest::newRow("721: 18 cells still fit") << 721 << 18 << CellPosition {1, 680};
    QTest::newRow("721: 19th") << 721 << 19 << CellPosition {55, 0};
    QTest::newRow("720: 17th, last of the column") << 720 << 17 << CellPosition {1, 640};
    QTest::newRow("720: bottom edge on the height moves on") << 720 << 18 << CellPosition {55, 0};
    QTest::newRow("81: two cells a column") << 81 << 3 << CellPosition {55, 0};
    QTest::newRow("80: one cell a column") << 80 << 2 << CellPosition {55, 0};
    QTest::newRow("41: first cell fits") << 41 << 1 << CellPosition {1, 0};
    // The bottom edge 0 + 40 is not below 40, so even a fresh cursor leaves column 1. Each further
    // cell opens a column too, the third at 1 + 3 * 54 = 163.
    QTest::newRow("40: even the first cell moves on") << 40 << 1 << CellPosition {55, 0};
    QTest::newRow("40: one column a cell") << 40 << 3 << CellPosition {163, 0};
    QTest::newRow("0") << 0 << 2 << CellPosition {109, 0};
    QTest::newRow("negative") << -5 << 1 << CellPosition {55, 0};
}

void TestColumnLayout::fixedHeight()
{
    QFETCH(int, height);
    QFETCH(int, cellNumber);
    QFETCH(CellPosition, expected);

    PlacementCursor cursor;
    CellPosition position {};
    for (int n = 0; n < cellNumber; ++n)
        position = cursor.PlaceNextCell(height);
    QCOMPARE(position, expected);
    // The cursor holds the last placed cell, not the next free place.
    QCOMPARE(cursor.CellTop, expected.Top);
    QCOMPARE(cursor.CellLeft, expected.Left);
}

void TestColumnLayout::startsAtFirstColumnAfterReset()
{
    PlacementCursor cursor;
    for (int n = 0; n < 50; ++n)
        cursor.PlaceNextCell(722);
    cursor.ResetCursor();
    // The top starts one cell above the column, so that the first step of 40 lands on 0.
    QCOMPARE(cursor.CellTop, -40);
    QCOMPARE(cursor.CellLeft, 1);
    QCOMPARE(cursor.PlaceNextCell(722), (CellPosition {1, 0}));
}

// The height is read for every cell: a shrinking background breaks the
// column early, a growing one lets it run on; placed cells never move.
void TestColumnLayout::heightChangingMidRun()
{
    PlacementCursor cursor;
    const std::vector<std::pair<int, CellPosition>> steps = {
        {722, {1, 0}},
        {722, {1, 40}},
        {722, {1, 80}},
        {150, {55, 0}}, // 80 + 40 + 40 = 160 >= 150
        {150, {55, 40}},
        {150, {55, 80}},
        {150, {109, 0}},
        {1000, {109, 40}},
    };
    for (const auto& [height, expected] : steps)
        QCOMPARE(cursor.PlaceNextCell(height), expected);
}

void TestColumnLayout::hugeHeightKeepsOneColumn()
{
    PlacementCursor cursor;
    // The next bottom edge would be max - 50 + 40 + 40 = max + 30, which does not fit in 32 bits.
    cursor.CellTop = std::numeric_limits<std::int32_t>::max() - 50;
    // No overflow: the cell that would pass the height starts a new column.
    QCOMPARE(cursor.PlaceNextCell(std::numeric_limits<std::int32_t>::max()), (CellPosition {55, 0}));
}

QTEST_GUILESS_MAIN(TestColumnLayout)
#include "tst_columnlayout.moc"
