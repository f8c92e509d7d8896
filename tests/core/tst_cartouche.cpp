/*
 * Checks how a name becomes a cartouche: which characters get a glyph, when a name or a glyph size
 * is refused, and where ring, bar and cells lie. Each check calls LayoutCartouche and looks at the
 * result's problem or its layout. Mapping and refusal are compared with written-out expectations,
 * while the geometry is checked by relations between the rectangles, so it holds for both
 * orientations and several sizes without fixed coordinates. The small helpers at the top convert
 * strings and compare rectangles with a tolerance.
 */
#include "Cartouche.h"

#include <QTest>

using nerumbo::CartoucheLayout;
using nerumbo::CartoucheOrientation;
using nerumbo::CartoucheProblem;
using nerumbo::LayoutCartouche;
using nerumbo::MmRect;

// A test column's type has to be known to Qt's metatype system: refused_data() and geometry_data()
// pass these enums through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(CartoucheOrientation)
Q_DECLARE_METATYPE(CartoucheProblem)

namespace {

std::u16string U16(const QString& text)
{
    // The length is given explicitly, so a null character inside the text would not end it; the
    // result is a copy and does not depend on the QString's lifetime.
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

QString Q(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// The glyphs of the cells, by name, blank-separated into the lines they stand in.
QString GlyphNames(const CartoucheLayout& layout)
{
    // One blank goes between any two names, so neither a blank in the name nor a line break shows
    // in the result: "Gnocchi Gli" gives "g n o c c h i g l i". mapping() therefore compares the
    // number of lines separately.
    QStringList names;
    for (const auto& cell : layout.Cells) {
        const auto name = nerumbo::GlyphName(cell.Glyph);
        names << QString::fromLatin1(name.data(), qsizetype(name.size()));
    }
    return names.join(QLatin1Char(' '));
}

// A shared edge counts as inside, and the tolerance keeps rounding in sums of doubles from failing
// a rectangle that just touches the border.
bool Inside(const MmRect& inner, const MmRect& outer)
{
    constexpr double e = 1e-9;
    return inner.X >= outer.X - e && inner.Y >= outer.Y - e && inner.Right() <= outer.Right() + e
        && inner.Bottom() <= outer.Bottom() + e;
}

// Rectangles that only touch do not overlap: for one from 0 to 15 and one from 15 to 30, the
// second's start is not below 15 - e. Neighbouring cells in a line need this, as they may stand
// edge to edge.
bool Overlap(const MmRect& a, const MmRect& b)
{
    constexpr double e = 1e-9;
    return a.X < b.Right() - e && b.X < a.Right() - e && a.Y < b.Bottom() - e && b.Y < a.Bottom() - e;
}

} // namespace

// Qt Test calls a slot once for each row of the slot with the same name and the ending _data;
// blankIsAGap() has no such table and runs once.
class TestCartouche : public QObject {
    Q_OBJECT
private slots:
    void mapping_data();
    void mapping();
    void refused_data();
    void refused();
    void geometry_data();
    void geometry();
    void blankIsAGap();
};

void TestCartouche::mapping_data()
{
    // QFETCH in mapping() finds the columns by these names and types, and a row must stream its
    // values in this order.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("glyphs");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<int>("lines");

    QTest::newRow("plain") << "Giulia"
                           << "g i u l i a"
                           << "Giulia"
                           << "" << 1;
    QTest::newRow("digraphs map one by one") << "Gnocchi Gli"
                                             << "g n o c c h i g l i"
                                             << "Gnocchi Gli"
                                             << "" << 1;
    // The blank counts towards the line: 7 and 5 letters give 12 glyphs, but 13 accepted
    // characters, hence two lines. "Gnocchi Gli" above has 11 and stays in one.
    QTest::newRow("accented small vowels") << "Niccolò Mattè"
                                           << "n i c c o l o m a t t e"
                                           << "Niccolò Mattè"
                                           << "" << 2;
    // The accepted text keeps the character as typed, "À", although its glyph is the one of "a".
    // The "ë" gets no glyph and so appears only among the dropped.
    QTest::newRow("capital accent as its small vowel, diaeresis dropped") << "Àlvaro Zoë"
                                                                          << "a l v a r o z o"
                                                                          << "Àlvaro Zo"
                                                                          << "ë" << 1;
    // The name holds two apostrophes and one hyphen; the dropped text lists each character once,
    // in the order of first appearance. What is left has 11 + 1 + 5 = 17 characters and takes two
    // lines.
    QTest::newRow("apostrophe and hyphen dropped, once each") << "D'Amico-Rossi O'Neil"
                                                              << "d a m i c o r o s s i o n e i l"
                                                              << "DAmicoRossi ONeil"
                                                              << "'-" << 2;
    // Blanks at the ends vanish and a run shrinks to one blank; neither is reported as dropped.
    QTest::newRow("blanks at the ends and runs") << "  Anna   Maria "
                                                 << "a n n a m a r i a"
                                                 << "Anna Maria"
                                                 << "" << 1;
    // These four UTF-8 bytes are one code point, which takes two units in UTF-16. Both must reach
    // the dropped text together, or the comparison would see half a surrogate pair.
    QTest::newRow("a character outside the BMP is dropped whole")
        << QString::fromUtf8("Ugo\xF0\x93\x80\x80") << "u g o"
        << "Ugo" << QString::fromUtf8("\xF0\x93\x80\x80") << 1;
    // A tab is not treated as a blank: it leaves no gap between "Ada" and "Bo" and is reported as
    // dropped.
    QTest::newRow("tab dropped") << "Ada\tBo"
                                 << "a d a b o"
                                 << "AdaBo"
                                 << "\t" << 1;
    QTest::newRow("twelve in one line") << "Massimiliano"
                                        << "m a s s i m i l i a n o"
                                        << "Massimiliano"
                                        << "" << 1;
    // One letter more than the row above, so the pair fixes the limit of a line at twelve; without
    // a blank to break at, the name still wraps.
    QTest::newRow("thirteen wrap in the middle") << "Massimilianoo"
                                                 << "m a s s i m i l i a n o o"
                                                 << "Massimilianoo"
                                                 << "" << 2;
    QTest::newRow("twenty-four") << "Mariaclementinafrancesca"
                                 << "m a r i a c l e m e n t i n a f r a n c e s c a"
                                 << "Mariaclementinafrancesca"
                                 << "" << 2;
}

void TestCartouche::mapping()
{
    QFETCH(QString, name);
    QFETCH(QString, glyphs);
    QFETCH(QString, accepted);
    QFETCH(QString, dropped);
    QFETCH(int, lines);
    // Glyph size and orientation are left to their defaults, as this test looks only at the text
    // and the count of lines.
    const auto result = LayoutCartouche(U16(name));
    QCOMPARE(result.Problem, CartoucheProblem::None);
    QCOMPARE(GlyphNames(result.Layout), glyphs);
    QCOMPARE(Q(result.Layout.Accepted), accepted);
    QCOMPARE(Q(result.Layout.Dropped), dropped);
    QCOMPARE(int(result.Layout.Lines), lines);
    // Each cell keeps the character it came from.
    for (const auto& cell : result.Layout.Cells)
        QCOMPARE(nerumbo::MapCharToGlyph(cell.Hint), std::optional(cell.Glyph));
}

void TestCartouche::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("glyphMm");
    QTest::addColumn<CartoucheProblem>("problem");

    QTest::newRow("empty") << "" << 15.0 << CartoucheProblem::NothingToWrite;
    QTest::newRow("only blanks") << "   " << 15.0 << CartoucheProblem::NothingToWrite;
    // The blank between the dropped characters does not count as something to write.
    QTest::newRow("no letter") << "1234 ?!" << 15.0 << CartoucheProblem::NothingToWrite;
    QTest::newRow("25 letters") << "Mariaclementinafrancescaa" << 15.0 << CartoucheProblem::TooLong;
    // 15 letters, a blank and 9 letters make 25 accepted characters: the blank uses up a place
    // like a letter.
    QTest::newRow("24 letters and a blank")
        << "Mariaclementina francesca" << 15.0 << CartoucheProblem::TooLong;
    // The limit applies after dropping: 26 characters are typed, "-" and "1" fall away, and the
    // remaining 24 fit.
    QTest::newRow("24 letters with dropped ones")
        << "Mariaclementinafrancesca-1" << 15.0 << CartoucheProblem::None;
    // With the rows for 5.0 and 60.0 below, this fixes the range of sizes as 5 to 60, both ends
    // included.
    QTest::newRow("glyph too small") << "Ugo" << 4.9 << CartoucheProblem::GlyphSizeOutOfRange;
    QTest::newRow("glyph too large") << "Ugo" << 60.1 << CartoucheProblem::GlyphSizeOutOfRange;
    QTest::newRow("smallest glyph") << "Ugo" << 5.0 << CartoucheProblem::None;
    QTest::newRow("largest glyph") << "Ugo" << 60.0 << CartoucheProblem::None;
    // Every ordered comparison with NaN is false, so a check written as "below the least or above
    // the largest" would let it through; this row demands a refusal.
    QTest::newRow("not a number") << "Ugo" << std::nan("") << CartoucheProblem::GlyphSizeOutOfRange;
}

void TestCartouche::refused()
{
    QFETCH(QString, name);
    QFETCH(double, glyphMm);
    QFETCH(CartoucheProblem, problem);
    const auto result = LayoutCartouche(U16(name), glyphMm);
    QCOMPARE(result.Problem, problem);
    // Both rows that are too long come to 25 accepted characters, one by letters alone and one
    // with its blank, so one number serves for them.
    if (problem == CartoucheProblem::TooLong)
        QCOMPARE(result.AcceptedCount, std::size_t(25));
}

void TestCartouche::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<CartoucheOrientation>("orientation");
    QTest::addColumn<double>("glyphMm");

    // The same four names run in both orientations. Their sizes include 5 and 60, the ends of the
    // accepted range, with a single cell at the smallest and 24 at the largest.
    for (const auto orientation : {CartoucheOrientation::Vertical, CartoucheOrientation::Horizontal}) {
        const char* o = orientation == CartoucheOrientation::Vertical ? "vertical" : "horizontal";
        QTest::addRow("%s short", o) << "Ugo" << orientation << 15.0;
        QTest::addRow("%s one letter", o) << "a" << orientation << 5.0;
        QTest::addRow("%s two lines at a blank", o) << "Maria Teresa Brambilla" << orientation << 15.0;
        QTest::addRow("%s two lines, no blank", o) << "Mariaclementinafrancesca" << orientation << 60.0;
    }
}

void TestCartouche::geometry()
{
    QFETCH(QString, name);
    QFETCH(CartoucheOrientation, orientation);
    QFETCH(double, glyphMm);
    const CartoucheLayout layout = LayoutCartouche(U16(name), glyphMm, orientation).Layout;
    const bool vertical = orientation == CartoucheOrientation::Vertical;
    const MmRect whole {0, 0, layout.Width, layout.Height};
    // Ring is the middle of the drawn line, so half the stroke lies outside it and half inside.
    // With a stroke of 2, a ring at X 10 and 30 wide reaches from 9 to 41 outside and from 11 to
    // 39 inside.
    const double s = layout.RingStroke;
    const MmRect ringOuter {
        layout.Ring.X - s / 2, layout.Ring.Y - s / 2, layout.Ring.Width + s, layout.Ring.Height + s};
    const MmRect ringInner {
        layout.Ring.X + s / 2, layout.Ring.Y + s / 2, layout.Ring.Width - s, layout.Ring.Height - s};
    QVERIFY(Inside(ringOuter, whole));
    QVERIFY(Inside(layout.Bar, whole));
    // A radius above half the shorter side would make the rounded corners run into each other.
    QVERIFY(s > 0 && layout.RingRadius > 0
        && layout.RingRadius <= std::min(layout.Ring.Width, layout.Ring.Height) / 2);

    // The bar lies across the ring's foot, wider than the ring, and thicker than its line.
    if (vertical) {
        // The bar begins at most one stroke before the ring's middle line and not after it, so no
        // gap can open between the two. It is also the last thing down the page, which makes its
        // bottom the layout's height.
        QVERIFY(layout.Bar.Y >= layout.Ring.Bottom() - s && layout.Bar.Y <= layout.Ring.Bottom());
        QVERIFY(layout.Bar.X < ringOuter.X && layout.Bar.Right() > ringOuter.Right());
        QVERIFY(layout.Bar.Height > s);
        QCOMPARE(layout.Height, layout.Bar.Bottom());
    } else {
        // The same conditions with the axes exchanged: the foot is now the right end, and the
        // bar's right edge gives the layout's width.
        QVERIFY(layout.Bar.X >= layout.Ring.Right() - s && layout.Bar.X <= layout.Ring.Right());
        QVERIFY(layout.Bar.Y < ringOuter.Y && layout.Bar.Bottom() > ringOuter.Bottom());
        QVERIFY(layout.Bar.Width > s);
        QCOMPARE(layout.Width, layout.Bar.Right());
    }

    // Every glyph at its size, inside the ring, clear of the rounded corners' worst cut, none overlapping.
    for (std::size_t i = 0; i < layout.Cells.size(); ++i) {
        const MmRect& box = layout.Cells[i].Box;
        QCOMPARE(box.Width, glyphMm);
        QCOMPARE(box.Height, glyphMm);
        QVERIFY2(Inside(box, ringInner), qPrintable(QStringLiteral("cell %1").arg(i)));
        for (std::size_t k = i + 1; k < layout.Cells.size(); ++k)
            QVERIFY(!Overlap(box, layout.Cells[k].Box));
    }
    // Reading order: along the line, then the next line across.
    for (std::size_t i = 1; i < layout.Cells.size(); ++i) {
        const MmRect& a = layout.Cells[i - 1].Box;
        const MmRect& b = layout.Cells[i].Box;
        // Vertical lines run down Y and follow each other along X; horizontal ones run along X and
        // follow each other down Y. Naming the axes this way lets one condition serve both.
        const double alongA = vertical ? a.Y : a.X;
        const double alongB = vertical ? b.Y : b.X;
        const double acrossA = vertical ? a.X : a.Y;
        const double acrossB = vertical ? b.X : b.Y;
        // Cells of one line must have exactly the same coordinate across it, as this comparison
        // has no tolerance; a new line may start at any place along.
        QVERIFY((acrossB == acrossA && alongB > alongA) || acrossB > acrossA);
    }
    // Along the line the ring is as long as the glyphs and its two rounded ends; across, one or two cells.
    const double across = vertical ? layout.Ring.Width : layout.Ring.Height;
    // For a glyph size of 15 this means more than 15 and less than 27 for one line, more than 30
    // and less than 42 for two.
    QVERIFY(across > double(layout.Lines) * glyphMm && across < (double(layout.Lines) + 0.8) * glyphMm);
}

void TestCartouche::blankIsAGap()
{
    // The default orientation is vertical, so the gap is measured in Y.
    const CartoucheLayout joined = LayoutCartouche(u"AlBo").Layout;
    const CartoucheLayout apart = LayoutCartouche(u"Al Bo").Layout;
    QCOMPARE(apart.Cells.size(), joined.Cells.size());
    // A blank makes no cell, so both layouts have four and index 2 is the "B" in each. Joined, it
    // touches the "l" before it; apart, the space between them is more than nothing but less than
    // a glyph.
    const double gap = apart.Cells[2].Box.Y - apart.Cells[1].Box.Bottom();
    QVERIFY(gap > 0 && gap < nerumbo::DefaultGlyphMm);
    QCOMPARE(joined.Cells[2].Box.Y, joined.Cells[1].Box.Bottom());
    QVERIFY(apart.Height > joined.Height);
}

// The tests need no application object. The moc output is included below because a class with
// Q_OBJECT is declared in this source file itself.
QTEST_APPLESS_MAIN(TestCartouche)
#include "tst_cartouche.moc"
