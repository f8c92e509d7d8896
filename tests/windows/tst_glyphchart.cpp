#include "BackgroundView.h"
#include "GlyphArt.h"
#include "GlyphChart.h"
#include "GlyphSet.h"
#include "GlyphView.h"
#include "StandInFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QtTest>

#include <iterator>
#include <memory>

using nerumbo::GlyphView;

// Qt Test runs the private slots in the order they are declared, with initTestCase() first. A slot
// ending in _data supplies the rows for the slot of the same name, which then runs once for each
// row.
class TestGlyphChart : public QObject {
    Q_OBJECT
public:
    // The order matters: labels() uses the value as an index into its array of colours.
    enum LetterKind { Italian, Foreign, Digraph };
    Q_ENUM(LetterKind)

private slots:
    void initTestCase();
    void window();
    void backgroundFillsTheWindow();
    void labels_data();
    void labels();
    void nothingOverlaps();
    void standInFonts_data();
    void standInFonts();
    void pictures();
    void tooltipsNameTheSigns_data();
    void tooltipsNameTheSigns();

private:
    // Null until initTestCase() has run. Tests that change its state must put it back, because the
    // following ones measure the same window.
    std::unique_ptr<nerumbo::GlyphChart> chart;
};

void TestGlyphChart::initTestCase()
{
    // The chart is made with the fonts the program itself uses.
    nerumbo::RegisterStandInFonts();
    // Made only after the fonts are registered, so that the labels are measured with the font they
    // will be drawn in.
    chart = std::make_unique<nerumbo::GlyphChart>();
}

void TestGlyphChart::window()
{
    QCOMPARE(chart->objectName(), QStringLiteral("Lettere"));
    QCOMPARE(chart->windowTitle(), QStringLiteral("Ideogrammi"));
    QCOMPARE(chart->size(), QSize(325, 447));
    QVERIFY(!chart->isVisible());
    // An ordinary resizable frame, not a fixed-size one.
    QVERIFY(chart->minimumSize().width() < 325 && chart->minimumSize().height() < 447);
    QVERIFY(chart->maximumSize().width() > 325 && chart->maximumSize().height() > 447);
    // Qt polishes a widget when it is first shown. The chart is still hidden here, so polishing is
    // forced before its font and palette are read.
    chart->ensurePolished();
    QCOMPARE(chart->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(chart->font().pixelSize(), 11);
    QCOMPARE(chart->palette().color(QPalette::Window), QColor(Qt::white));
}

void TestGlyphChart::backgroundFillsTheWindow()
{
    auto* sfondo = chart->findChild<nerumbo::BackgroundView*>(QStringLiteral("sfondo"));
    QVERIFY(sfondo);
    QCOMPARE(sfondo->source(), QStringLiteral(":/papyrus/chart.png"));
    QCOMPARE(sfondo->picture().size(), QSize(1080, 718));

    // Qt holds back resize events for a hidden widget until it is shown, so the background could
    // not be expected to follow the window before this.
    chart->show();
    QCOMPARE(sfondo->geometry(), chart->rect());
    chart->resize(500, 600);
    QCOMPARE(sfondo->geometry(), QRect(0, 0, 500, 600));
    // Smaller than the starting size both ways, where 500 by 600 was larger, so the background has
    // to shrink as well as grow.
    chart->resize(200, 150);
    QCOMPARE(sfondo->geometry(), QRect(0, 0, 200, 150));
    // Back to the starting size, because nothingOverlaps() later requires every item to lie inside
    // the chart's rectangle.
    chart->resize(325, 447);

    // Everything else lies in front of the background.
    QCOMPARE(chart->childAt(45, 34), chart->findChild<QWidget*>(QStringLiteral("a")));
    // childAt() returns the topmost child at a point, so a background raised above the others
    // would be returned here instead.
    QCOMPARE(chart->childAt(293, 226), chart->findChild<QWidget*>(QStringLiteral("spazio")));
    QCOMPARE(chart->childAt(12, 33), chart->findChild<QWidget*>(QStringLiteral("Label1")));
    // A spot near the bottom right corner with no letter or glyph on it, where the background
    // itself must be found.
    QCOMPARE(chart->childAt(300, 440), sfondo);
    chart->hide();
}

namespace {

// Each letter of the chart, the glyph it names and where the chart's layout
// puts it.
struct Letter {
    // Object name of the QLabel; it also serves as the row's tag in labels_data().
    const char* label;
    const char* caption;
    // Object name of the GlyphView that the letter stands beside.
    const char* glyph;
    TestGlyphChart::LetterKind kind;
    // Top left corner of the label, compared only when the real Tahoma draws it, since another
    // face may make the letter move.
    QPoint place;
};

// Listed column by column as laid out: columns are 80 pixels apart and rows 48, so A is at (8,
// 27), B at (8, 75) and L at (88, 27). The label numbers do not follow that order. The blank
// "spazio" has no letter and so no entry.
const Letter Letters[] = {
    {"Label1", "A", "a", TestGlyphChart::Italian, {8, 27}},
    {"Label2", "B", "b", TestGlyphChart::Italian, {8, 75}},
    {"Label3", "C", "c", TestGlyphChart::Italian, {8, 123}},
    {"Label6", "D", "d", TestGlyphChart::Italian, {8, 171}},
    {"Label5", "E", "e", TestGlyphChart::Italian, {8, 219}},
    {"Label4", "F", "f", TestGlyphChart::Italian, {8, 267}},
    {"Label9", "G", "g", TestGlyphChart::Italian, {8, 315}},
    {"Label8", "H", "h", TestGlyphChart::Italian, {8, 363}},
    {"Label7", "I", "i", TestGlyphChart::Italian, {8, 411}},
    {"Label10", "L", "l", TestGlyphChart::Italian, {88, 27}},
    {"Label11", "M", "m", TestGlyphChart::Italian, {88, 75}},
    {"Label12", "N", "n", TestGlyphChart::Italian, {88, 123}},
    {"Label15", "O", "o", TestGlyphChart::Italian, {88, 171}},
    {"Label14", "P", "p", TestGlyphChart::Italian, {88, 219}},
    {"Label13", "Q", "q", TestGlyphChart::Italian, {88, 267}},
    {"Label18", "R", "r", TestGlyphChart::Italian, {88, 315}},
    {"Label17", "S", "s", TestGlyphChart::Italian, {88, 363}},
    {"Label16", "T", "t", TestGlyphChart::Italian, {88, 411}},
    {"Label19", "U", "u", TestGlyphChart::Italian, {168, 27}},
    {"Label20", "V", "v", TestGlyphChart::Italian, {168, 75}},
    {"Label21", "Z", "z", TestGlyphChart::Italian, {168, 123}},
    {"Label23", "J", "j", TestGlyphChart::Foreign, {168, 219}},
    {"Label22", "K", "k", TestGlyphChart::Foreign, {168, 267}},
    {"Label27", "W", "w", TestGlyphChart::Foreign, {168, 315}},
    {"Label26", "X", "x", TestGlyphChart::Foreign, {168, 363}},
    {"Label25", "Y", "y", TestGlyphChart::Foreign, {168, 411}},
    {"Label24", "GH", "gh", TestGlyphChart::Digraph, {248, 27}},
    {"Label28", "GL", "gl", TestGlyphChart::Digraph, {248, 75}},
    {"Label29", "GN", "gn", TestGlyphChart::Digraph, {248, 123}},
};

// Why a letter does not name its glyph as a reader sees it, or nothing: it
// stands just left of the glyph, level with it, with no other letter between.
QString Misplaced(const QWidget& chart, const Letter& letter)
{
    const auto* label = chart.findChild<QLabel*>(QLatin1String(letter.label));
    const auto* view = chart.findChild<GlyphView*>(QLatin1String(letter.glyph));
    if (!label || !view)
        return QStringLiteral("missing");
    const QRect mark = label->geometry();
    const QRect picture = view->geometry();
    // QRect::right() is the last column inside the rectangle. A label ending at 19 beside a
    // picture starting at 20 touches it without sharing a pixel and passes; a picture starting at
    // 19 does not.
    if (mark.right() >= picture.left())
        return QStringLiteral("runs into its glyph");
    if (picture.left() - mark.right() >= 20)
        return QStringLiteral("too far from its glyph");
    if (mark.center().y() < picture.top() || mark.center().y() > picture.bottom())
        return QStringLiteral("not level with its glyph");
    // Covers the columns from the label's last one up to the one before the picture: 19 to 29 for
    // a label ending at 19 and a picture starting at 30. The check above keeps it at least one
    // column wide.
    const QRect between(mark.right(), mark.top(), picture.left() - mark.right(), mark.height());
    for (const QLabel* other : chart.findChildren<QLabel*>()) {
        // The label itself must be left out, since the strip includes its last column.
        if (other != label && other->geometry().intersects(between))
            return other->objectName() + QStringLiteral(" stands between");
    }
    return {};
}

// The first two things of the chart that overlap, or one that leaves it.
QString FirstOverlap(const QWidget& chart)
{
    QList<QWidget*> items;
    // Direct children only, because their geometry is in the chart's own coordinates and can be
    // compared with its rectangle and with one another.
    for (QWidget* child : chart.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The background lies under everything, so it would overlap every other item.
        if (child->objectName() != QLatin1String("sfondo"))
            items << child;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!chart.rect().contains(items[i]->geometry()))
            return items[i]->objectName() + QStringLiteral(" leaves the chart");
        // Starting after i compares each pair once and never an item with itself.
        for (qsizetype j = i + 1; j < items.size(); ++j) {
            if (items[i]->geometry().intersects(items[j]->geometry()))
                return items[i]->objectName() + QLatin1Char('/') + items[j]->objectName();
        }
    }
    return {};
}

} // namespace

void TestGlyphChart::labels_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < int(std::size(Letters)); ++index)
        QTest::newRow(Letters[index].label) << index;
}

void TestGlyphChart::labels()
{
    QFETCH(int, index);
    const Letter& letter = Letters[index];

    auto* label = chart->findChild<QLabel*>(QLatin1String(letter.label));
    QVERIFY(label);
    QCOMPARE(label->text(), QLatin1String(letter.caption));
    QCOMPARE(label->size(), label->sizeHint()); // sized to its text
    auto* view = chart->findChild<GlyphView*>(QLatin1String(letter.glyph));
    QVERIFY(view);
    QCOMPARE(view->size(), QSize(40, 40));
    const QString misplaced = Misplaced(*chart, letter);
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));

    // This is the font asked for, so the family reads Tahoma even when a substitute draws the
    // text. QFontInfo below tells which face is really used.
    const QFont font = label->font();
    QCOMPARE(font.family(), QStringLiteral("Tahoma"));
    QCOMPARE(font.pixelSize(), 16);
    QVERIFY(font.bold());
    // In the chart's own font every letter keeps the layout's place.
    if (QFontInfo(font).family() == QLatin1String("Tahoma"))
        QCOMPARE(label->pos(), letter.place);

    // In the order of LetterKind: Digraph is 2, so GH, GL and GN must be (255, 128, 0).
    const QColor colours[] = {QColor(0, 64, 0), QColor(0, 64, 128), QColor(255, 128, 0)};
    QCOMPARE(label->palette().color(QPalette::WindowText), colours[letter.kind]);
}

void TestGlyphChart::nothingOverlaps()
{
    const auto items = chart->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(items.size(), 60); // the background, thirty glyphs and their twenty-nine letters
    const QString overlap = FirstOverlap(*chart);
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
}

void TestGlyphChart::standInFonts_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("DejaVu Sans Bold, a newcomer's Tahoma")
        << QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    QTest::newRow("URW Gothic Demi, wider still")
        << QStringLiteral("/usr/share/fonts/opentype/urw-base35/URWGothic-Demi.otf");
    QTest::newRow("Nimbus Sans Bold")
        << QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf");
}

// Whatever "Tahoma" turns out to be where neither it nor Wine's copy is
// found, every letter still names its glyph and nothing overlaps.
void TestGlyphChart::standInFonts()
{
    QFETCH(QString, file);
    // Set up before anything is changed, so the program's fonts return even when a check or a skip
    // leaves early. Being declared before the local chart, it runs after that chart is destroyed.
    const auto restore = qScopeGuard([] {
        QFontDatabase::removeAllApplicationFonts();
        QFont::removeSubstitutions(QStringLiteral("Tahoma"));
        nerumbo::RegisterStandInFonts();
    });
    // Cleared first so that the family list below shows only what the machine has installed.
    QFontDatabase::removeAllApplicationFonts();
    // Qt turns to a substitution only when the family asked for is missing, so an installed Tahoma
    // would be used instead of the face under test.
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive))
        QSKIP("Tahoma is installed on this machine, so no stand-in can take its place");
    QFont::removeSubstitutions(QStringLiteral("Tahoma"));
    const int id = QFontDatabase::addApplicationFont(file);
    QVERIFY2(id >= 0, qPrintable(file));
    const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
    QFont::insertSubstitution(QStringLiteral("Tahoma"), family);

    // A fresh chart, since the shared one was laid out with the earlier fonts.
    const nerumbo::GlyphChart wide;
    for (const Letter& letter : Letters) {
        const auto* label = wide.findChild<QLabel*>(QLatin1String(letter.label));
        QVERIFY(label);
        // The stand-in draws it (a family found twice is named with its foundry).
        QCOMPARE(QFontInfo(label->font()).family().section(QStringLiteral(" ["), 0, 0), family);
        QCOMPARE(label->size(), label->sizeHint());
        // These faces fit at the chart's size once the letter moves.
        QCOMPARE(label->font().pixelSize(), 16);
        const QString misplaced = Misplaced(wide, letter);
        // The rows here are fonts, so the message has to name the letter, as in "Label27: runs
        // into its glyph".
        QVERIFY2(
            misplaced.isEmpty(), qPrintable(QLatin1String(letter.label) + QStringLiteral(": ") + misplaced));
    }
    const QString overlap = FirstOverlap(wide);
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
}

// Equal cache keys mean two pixmaps share the same data, which is how a separately loaded copy of
// a picture would be noticed.
void TestGlyphChart::pictures()
{
    if (!QFile::exists(QStringLiteral(":/glyphs/a.bmp")))
        QSKIP("The glyph pictures are not built into this binary yet (:/glyphs/a.bmp missing)");

    for (std::size_t index = 0; index < nerumbo::GlyphCount; ++index) {
        const auto id = static_cast<nerumbo::GlyphId>(index);
        const QString name = QString::fromLatin1(nerumbo::GlyphName(id));
        auto* view = chart->findChild<GlyphView*>(name);
        QVERIFY2(view, qPrintable(name));
        // The blank has a view but no picture, so the size and sharing checks do not apply to it.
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

void TestGlyphChart::tooltipsNameTheSigns_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QString>("tip");
    // Decoded as UTF-8 because the dot between the sign's code and its description is not ASCII.
    QTest::newRow("first") << "a" << QString::fromUtf8("D36 · avambraccio");
    QTest::newRow("a seated man") << "c" << QString::fromUtf8("A50 · nobile seduto su un seggio");
    QTest::newRow("foreign letter") << "w" << QString::fromUtf8("Z7 · spirale");
    QTest::newRow("last digraph") << "gn" << QString::fromUtf8("V13 · corda per legare");
    QTest::newRow("blank: none") << "spazio" << QString();
}

void TestGlyphChart::tooltipsNameTheSigns()
{
    QFETCH(QString, glyph);
    QFETCH(QString, tip);
    auto* view = chart->findChild<GlyphView*>(glyph);
    QVERIFY(view);
    QCOMPARE(view->toolTip(), tip);

    // Every other glyph names a sign of its own.
    QSet<QString> tips;
    for (GlyphView* each : chart->findChildren<GlyphView*>()) {
        if (each->objectName() != QLatin1String("spazio"))
            tips.insert(each->toolTip());
    }
    // Glyphs without a tooltip all add the same empty string, which must not count as a sign.
    // Equal tips also merge in the set, so one missing or repeated tip leaves 28.
    tips.remove(QString());
    QCOMPARE(tips.size(), 29);
}

// Supplies a main() with the QApplication that widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestGlyphChart)
#include "tst_glyphchart.moc"
