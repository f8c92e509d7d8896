/*
 * Checks the chart window that pairs letters with ideograms: its size, font and colours, the
 * picture behind everything, the place of each glyph and caption, and the bitmap each glyph shows.
 * One chart is built together with the test object and shared by the test functions, which Qt Test
 * runs in the order they are declared, so a function that shows or resizes it has to put it back.
 * Widgets are found by object name, which makes those names part of what is tested. Each _data
 * function fills a table whose rows are fed one at a time to the function of the same name.
 */
#include "BackgroundView.h"
#include "GlyphPictures.h"
#include "GlyphSet.h"
#include "GlyphView.h"
#include "Letter.h"

#include <QFile>
#include <QLabel>
#include <QtTest>

using nerumbo::GlyphView;

class TestLetter : public QObject {
    Q_OBJECT
public:
    // The order matters: labels() uses the value as an index into its colour array, so Digraph,
    // being 2, picks QColor(255, 128, 0).
    enum LetterKind { Italian, Foreign, Digraph };
    // Registers the type with Qt's meta-object system, which lets it serve as a column type in
    // labels_data().
    Q_ENUM(LetterKind)

private slots:
    void window();
    void backgroundFillsTheWindow();
    void glyphPositions_data();
    void glyphPositions();
    void labels_data();
    void labels();
    void pictures();

private:
    // Being a widget, it needs a running application object; QTEST_MAIN creates that before it
    // constructs this class.
    TLettere chart;
};

void TestLetter::window()
{
    QCOMPARE(chart.windowTitle(), QStringLiteral("Ideogrammi"));
    QCOMPARE(chart.size(), QSize(325, 447));
    QVERIFY(!chart.isVisible());
    // An ordinary resizable frame, not a fixed-size one.
    QVERIFY(chart.minimumSize().width() < 325 && chart.minimumSize().height() < 447);
    QVERIFY(chart.maximumSize().width() > 325 && chart.maximumSize().height() > 447);
    // Qt settles a widget's final font and palette when it is polished, normally at its first
    // show. The chart is still hidden, so polishing is asked for before they are read.
    chart.ensurePolished();
    QCOMPARE(chart.font().family(), QStringLiteral("Tahoma"));
    // pixelSize() is -1 for a font set in points, so this also requires the size to be given in
    // pixels.
    QCOMPARE(chart.font().pixelSize(), 11);
    QCOMPARE(chart.palette().color(QPalette::Window), QColor(Qt::white));
}

void TestLetter::backgroundFillsTheWindow()
{
    auto* sfondo = chart.findChild<nerumbo::BackgroundView*>(QStringLiteral("sfondo"));
    QVERIFY(sfondo);
    QCOMPARE(sfondo->source(), QStringLiteral(":/papyrus/chart.png"));
    // The picture's own size has nothing to do with the view's: it stays 1080 × 718 while the
    // geometry below follows the window.
    QCOMPARE(sfondo->picture().size(), QSize(1080, 718));

    // Resize events of a hidden widget are put off until it is shown, so the chart must be visible
    // for each resize() to reach the background at once.
    chart.show();
    QCOMPARE(sfondo->geometry(), chart.rect());
    chart.resize(500, 600);
    QCOMPARE(sfondo->geometry(), QRect(0, 0, 500, 600));
    chart.resize(200, 150);
    QCOMPARE(sfondo->geometry(), QRect(0, 0, 200, 150));
    // Back to the starting size before points are probed: (300, 440) would lie outside a chart of
    // 200 × 150, where childAt() finds nothing.
    chart.resize(325, 447);

    // Everything else lies in front of the background.
    QCOMPARE(chart.childAt(45, 34), chart.findChild<QWidget*>(QStringLiteral("a")));
    // childAt() returns the topmost child at a point. These are glyph centres: spazio starts at
    // (273, 206) and is 40 wide and high, which gives (293, 226).
    QCOMPARE(chart.childAt(293, 226), chart.findChild<QWidget*>(QStringLiteral("spazio")));
    QCOMPARE(chart.childAt(12, 33), chart.findChild<QWidget*>(QStringLiteral("Label1")));
    // The lowest glyphs start at y 398 and end at 437, so at y 440 only the background is left.
    QCOMPARE(chart.childAt(300, 440), sfondo);
    chart.hide();
}

// Rows are 48 pixels apart, starting at y 14, and a skipped step leaves a gap: z is at 110 and j
// at 206, with nothing at 158.
void TestLetter::glyphPositions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("a") << "a" << QPoint(25, 14);
    QTest::newRow("b") << "b" << QPoint(25, 62);
    QTest::newRow("c") << "c" << QPoint(25, 110);
    QTest::newRow("d") << "d" << QPoint(25, 158);
    QTest::newRow("e") << "e" << QPoint(25, 206);
    QTest::newRow("f") << "f" << QPoint(25, 254);
    QTest::newRow("g") << "g" << QPoint(25, 302);
    QTest::newRow("h") << "h" << QPoint(25, 350);
    // The one glyph off the grid: its regular place would be (25, 398), as 14 + 8 × 48 = 398.
    QTest::newRow("i") << "i" << QPoint(27, 396);
    QTest::newRow("l") << "l" << QPoint(105, 14);
    QTest::newRow("m") << "m" << QPoint(105, 62);
    QTest::newRow("n") << "n" << QPoint(105, 110);
    QTest::newRow("o") << "o" << QPoint(105, 158);
    QTest::newRow("p") << "p" << QPoint(105, 206);
    QTest::newRow("q") << "q" << QPoint(105, 254);
    QTest::newRow("r") << "r" << QPoint(105, 302);
    QTest::newRow("s") << "s" << QPoint(105, 350);
    QTest::newRow("t") << "t" << QPoint(105, 398);
    QTest::newRow("u") << "u" << QPoint(185, 14);
    QTest::newRow("v") << "v" << QPoint(185, 62);
    QTest::newRow("z") << "z" << QPoint(185, 110);
    QTest::newRow("j") << "j" << QPoint(185, 206);
    QTest::newRow("k") << "k" << QPoint(185, 254);
    QTest::newRow("w") << "w" << QPoint(185, 302);
    QTest::newRow("x") << "x" << QPoint(185, 350);
    QTest::newRow("y") << "y" << QPoint(185, 398);
    QTest::newRow("gh") << "gh" << QPoint(273, 14);
    QTest::newRow("gl") << "gl" << QPoint(273, 62);
    QTest::newRow("gn") << "gn" << QPoint(273, 110);
    QTest::newRow("spazio") << "spazio" << QPoint(273, 206);
}

void TestLetter::glyphPositions()
{
    QFETCH(QString, name);
    QFETCH(QPoint, topLeft);
    auto* view = chart.findChild<GlyphView*>(name);
    QVERIFY(view);
    QCOMPARE(view->geometry(), QRect(topLeft, QSize(40, 40)));
}

// Object names do not follow the letters (D is Label6, F is Label4), so each row ties a name to
// its caption. A regular caption lies 13 pixels below its glyph's top and 17 to its left, or 25
// for the digraphs.
void TestLetter::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<LetterKind>("kind");
    QTest::newRow("Label1") << "Label1"
                            << "A" << QPoint(8, 27) << Italian;
    QTest::newRow("Label2") << "Label2"
                            << "B" << QPoint(8, 75) << Italian;
    QTest::newRow("Label3") << "Label3"
                            << "C" << QPoint(8, 123) << Italian;
    QTest::newRow("Label6") << "Label6"
                            << "D" << QPoint(8, 171) << Italian;
    QTest::newRow("Label5") << "Label5"
                            << "E" << QPoint(8, 219) << Italian;
    QTest::newRow("Label4") << "Label4"
                            << "F" << QPoint(8, 267) << Italian;
    QTest::newRow("Label9") << "Label9"
                            << "G" << QPoint(8, 315) << Italian;
    QTest::newRow("Label8") << "Label8"
                            << "H" << QPoint(8, 363) << Italian;
    QTest::newRow("Label7") << "Label7"
                            << "I" << QPoint(8, 411) << Italian;
    QTest::newRow("Label10") << "Label10"
                             << "L" << QPoint(88, 27) << Italian;
    QTest::newRow("Label11") << "Label11"
                             << "M" << QPoint(88, 75) << Italian;
    QTest::newRow("Label12") << "Label12"
                             << "N" << QPoint(88, 123) << Italian;
    QTest::newRow("Label15") << "Label15"
                             << "O" << QPoint(88, 171) << Italian;
    QTest::newRow("Label14") << "Label14"
                             << "P" << QPoint(88, 219) << Italian;
    QTest::newRow("Label13") << "Label13"
                             << "Q" << QPoint(88, 267) << Italian;
    QTest::newRow("Label18") << "Label18"
                             << "R" << QPoint(88, 315) << Italian;
    QTest::newRow("Label17") << "Label17"
                             << "S" << QPoint(88, 363) << Italian;
    QTest::newRow("Label16") << "Label16"
                             << "T" << QPoint(88, 411) << Italian;
    QTest::newRow("Label19") << "Label19"
                             << "U" << QPoint(168, 27) << Italian;
    QTest::newRow("Label20") << "Label20"
                             << "V" << QPoint(168, 75) << Italian;
    QTest::newRow("Label21") << "Label21"
                             << "Z" << QPoint(168, 123) << Italian;
    QTest::newRow("Label23") << "Label23"
                             << "J" << QPoint(168, 219) << Foreign;
    QTest::newRow("Label22") << "Label22"
                             << "K" << QPoint(168, 267) << Foreign;
    QTest::newRow("Label27") << "Label27"
                             << "W" << QPoint(168, 315) << Foreign;
    QTest::newRow("Label26") << "Label26"
                             << "X" << QPoint(168, 363) << Foreign;
    QTest::newRow("Label25") << "Label25"
                             << "Y" << QPoint(168, 411) << Foreign;
    QTest::newRow("Label24") << "Label24"
                             << "GH" << QPoint(248, 27) << Digraph;
    QTest::newRow("Label28") << "Label28"
                             << "GL" << QPoint(248, 75) << Digraph;
    QTest::newRow("Label29") << "Label29"
                             << "GN" << QPoint(248, 123) << Digraph;
}

void TestLetter::labels()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QPoint, topLeft);
    QFETCH(LetterKind, kind);

    auto* label = chart.findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->pos(), topLeft);
    QCOMPARE(label->size(), label->sizeHint()); // sized to its text

    const QFont font = label->font();
    QCOMPARE(font.family(), QStringLiteral("Tahoma"));
    QCOMPARE(font.pixelSize(), 16);
    QVERIFY(font.bold());

    // In the order of LetterKind.
    const QColor colours[] = {QColor(0, 64, 0), QColor(0, 64, 128), QColor(255, 128, 0)};
    QCOMPARE(label->palette().color(QPalette::WindowText), colours[kind]);
}

void TestLetter::pictures()
{
    // Without the resource each glyph would fail for the same reason, so the whole function is
    // reported as skipped.
    if (!QFile::exists(QStringLiteral(":/glyphs/a.bmp")))
        QSKIP("The glyph pictures are not built into this binary yet (:/glyphs/a.bmp missing)");

    // Relies on GlyphId running without gaps from 0 to GlyphCount - 1, and on GlyphName() giving
    // the widget's object name.
    for (std::size_t index = 0; index < nerumbo::GlyphCount; ++index) {
        const auto id = static_cast<nerumbo::GlyphId>(index);
        const QString name = QString::fromLatin1(nerumbo::GlyphName(id));
        auto* view = chart.findChild<GlyphView*>(name);
        QVERIFY2(view, qPrintable(name));
        // The space has a view but no picture; it must be dealt with before the check for a
        // non-null one.
        if (id == nerumbo::GlyphId::spazio) {
            QVERIFY(view->picture().isNull());
            continue;
        }
        QVERIFY2(!view->picture().isNull(), qPrintable(name));
        QCOMPARE(view->picture().size(), QSize(40, 40));
        // The chart shows the shared copy, not one of its own.
        QCOMPARE(view->picture().cacheKey(), nerumbo::GlyphPicture(id).cacheKey());
    }
}

QTEST_MAIN(TestLetter)
#include "tst_letter.moc"
