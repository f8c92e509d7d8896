#include "CellNavigation.h"
#include "TranslationRun.h"

#include <QTest>

#include <optional>
#include <string>

using nerumbo::CellKey;
using nerumbo::MoveCellFocus;

namespace {

// One letter a key: Up, Down, Left, Right, Home, End, eXit (Escape).
CellKey KeyOf(QChar letter)
{
    switch (letter.unicode()) {
    case u'U': return CellKey::Up;
    case u'D': return CellKey::Down;
    case u'L': return CellKey::Left;
    case u'R': return CellKey::Right;
    case u'H': return CellKey::Home;
    case u'E': return CellKey::End;
    default: return CellKey::Escape;
    }
}

} // namespace

class TestCellNavigation : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void focusBeyondTheCellsIsNone();
};

void TestCellNavigation::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("height"); // of the background
    QTest::addColumn<int>("start"); // the focused cell, -1 the papyrus itself
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("taken"); // by the last key
    QTest::addColumn<int>("focused"); // after the keys, -1 the papyrus itself

    // Height 130: three cells a column, "abcdefg" in columns abc, def, g.
    QTest::newRow("down reads on into the next column") << "abcdefg" << 130 << 0 << "DDDD" << true << 4;
    QTest::newRow("up reads back") << "abcdefg" << 130 << 4 << "UU" << true << 2;
    QTest::newRow("up stops at the first cell") << "abcdefg" << 130 << 1 << "UUU" << true << 0;
    QTest::newRow("down stops at the last cell") << "abcdefg" << 130 << 5 << "DDD" << true << 6;
    QTest::newRow("right keeps the height") << "abcdefg" << 130 << 1 << "R" << true << 4;
    QTest::newRow("left keeps the height") << "abcdefg" << 130 << 5 << "L" << true << 2;
    QTest::newRow("right to a shorter column: its nearest") << "abcdefg" << 130 << 5 << "R" << true << 6;
    QTest::newRow("right in the last column stays") << "abcdefg" << 130 << 6 << "R" << true << 6;
    QTest::newRow("left in the first column stays") << "abcdefg" << 130 << 2 << "L" << true << 2;
    QTest::newRow("right then left comes back") << "abcdefg" << 130 << 2 << "RL" << true << 2;
    QTest::newRow("home") << "abcdefg" << 130 << 5 << "H" << true << 0;
    QTest::newRow("end") << "abcdefg" << 130 << 1 << "E" << true << 6;
    QTest::newRow("escape to the papyrus") << "abcdefg" << 130 << 3 << "X" << true << -1;
    QTest::newRow("escape on the papyrus goes on") << "abcdefg" << 130 << -1 << "X" << false << -1;
    // From the papyrus itself every key but End enters at the first cell.
    QTest::newRow("from the papyrus: down") << "abcdefg" << 130 << -1 << "D" << true << 0;
    QTest::newRow("from the papyrus: up") << "abcdefg" << 130 << -1 << "U" << true << 0;
    QTest::newRow("from the papyrus: left") << "abcdefg" << 130 << -1 << "L" << true << 0;
    QTest::newRow("from the papyrus: right") << "abcdefg" << 130 << -1 << "R" << true << 0;
    QTest::newRow("from the papyrus: home") << "abcdefg" << 130 << -1 << "H" << true << 0;
    QTest::newRow("from the papyrus: end") << "abcdefg" << 130 << -1 << "E" << true << 6;
    QTest::newRow("escape, then down starts again") << "abcdefg" << 130 << 4 << "XD" << true << 0;
    // Blanks are cells; skipped characters (the line break) are none.
    QTest::newRow("blanks are visited") << "a  b" << 722 << 0 << "D" << true << 1;
    QTest::newRow("past the blanks") << "a  b" << 722 << 0 << "DDD" << true << 3;
    QTest::newRow("skipped characters are no cells") << "a\r\nb" << 722 << 0 << "DD" << true << 1;
    // A background too low for a cell: one column a cell, every other skipped.
    QTest::newRow("one cell a column: right is down") << "abc" << 40 << 0 << "RR" << true << 2;
    QTest::newRow("one cell a column: left is up") << "abc" << 40 << 2 << "L" << true << 1;
    // Nothing on the papyrus: no key is for it.
    QTest::newRow("empty: down") << "" << 722 << -1 << "D" << false << -1;
    QTest::newRow("empty: end") << "" << 722 << -1 << "E" << false << -1;
    QTest::newRow("empty: escape") << "" << 722 << -1 << "X" << false << -1;
    QTest::newRow("only skipped characters") << "\r\n\t" << 722 << -1 << "H" << false << -1;
}

void TestCellNavigation::keys()
{
    QFETCH(QString, text);
    QFETCH(int, height);
    QFETCH(int, start);
    QFETCH(QString, keys);
    QFETCH(bool, taken);
    QFETCH(int, focused);

    const auto cells = nerumbo::LayoutText(
        std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())), height);
    std::optional<std::size_t> at;
    if (start >= 0)
        at = std::size_t(start);
    nerumbo::CellFocusMove move;
    for (const QChar key : keys) {
        move = MoveCellFocus(cells, at, KeyOf(key));
        if (move.Taken)
            at = move.Cell;
    }
    QCOMPARE(move.Taken, taken);
    QCOMPARE(at ? int(*at) : -1, focused);
}

// A cell remembered from a longer run is no cell now: keys start afresh.
void TestCellNavigation::focusBeyondTheCellsIsNone()
{
    const auto cells = nerumbo::LayoutText(u"ab", 722);
    QCOMPARE(MoveCellFocus(cells, 5, CellKey::Down), (nerumbo::CellFocusMove {true, 0}));
    QCOMPARE(MoveCellFocus(cells, 5, CellKey::Escape), nerumbo::CellFocusMove {});
    QCOMPARE(MoveCellFocus({}, 0, CellKey::End), nerumbo::CellFocusMove {});
}

QTEST_APPLESS_MAIN(TestCellNavigation)
#include "tst_cellnavigation.moc"
