/*
 * Runs Qt Test checks on the papyrus window, which turns the memo's text into 40-pixel glyph cells
 * laid out in columns. The tests share one set of windows, reached through the globals Papiro,
 * Lettere and MTesto, which are made once before the first test and destroyed after the last. A
 * typical test writes the memo through SetMemoText, calls TraduzioneClick, then reads the result
 * from the child widgets, from GlyphCells or from a screenshot. Window size and background are
 * reset before each test; the memo and the cells are not, so a test that needs a certain text sets
 * it itself.
 */
#include "Application.h"
#include "BackgroundView.h"
#include "GlyphPictures.h"
#include "GlyphView.h"
#include "Letter.h"
#include "MenuGEN.h"
#include "Nerumbo.h"
#include "Test.h"
#include "TranslationRun.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using nerumbo::GlyphId;
using nerumbo::GlyphView;

namespace {

// Listed from left to right as the rules stand in the window, not by number: the index here gives
// the position that separators_data expects.
const char* const SeparatorNames[20] = {"separatore0", "Shape1", "Shape2", "Shape3", "Shape7", "Shape6",
    "Shape5", "Shape4", "Shape11", "Shape10", "Shape9", "Shape8", "Shape15", "Shape14", "Shape13", "Shape12",
    "Shape19", "Shape18", "Shape17", "Shape16"};

// Sets the text through the property name, so the memo's widget type need not be known here.
// setProperty returns false for an undeclared property, which makes a renamed one fail. QVERIFY
// leaves only this helper: the calling test is marked failed but runs on.
void SetMemoText(const QString& text)
{
    auto* memo = MTesto->findChild<QWidget*>(QStringLiteral("Testo"));
    QVERIFY(memo);
    QVERIFY(memo->setProperty("plainText", text));
}

// Cells come in the order of the child list, which the tests use as reading order. Skipped
// characters are absent here, whereas GlyphCells keeps an empty slot for them.
QList<GlyphView*> Cells()
{
    return Papiro->findChildren<GlyphView*>(QString(), Qt::FindDirectChildrenOnly);
}

// The length is passed explicitly, so the copy does not stop at a null character.
std::u16string Utf16(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

} // namespace

// Qt Test runs the slots in declaration order, and a slot ending in _data supplies the rows for
// its namesake. startUpState has to stay first among the tests, because it expects no cells and
// later tests leave some behind.
class TestPapiro : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void startUpState();
    void separators_data();
    void separators();
    void menuItemsInOrder();
    void rightClickAnywhereOpensMenu_data();
    void rightClickAnywhereOpensMenu();
    void translationMakesCells();
    void secondRunReplacesFirst();
    void emptyAndSkippedTextsMakeNoCell();
    void sampleTextFillsThePapyrus();
    void backgroundOnOff();
    void resizedWindowUsesNewHeight();
};

void TestPapiro::initTestCase()
{
    CreateWindows();
    QVERIFY(Papiro && Lettere && MTesto);
    Papiro->show();
    QVERIFY(QTest::qWaitForWindowExposed(Papiro));
}

void TestPapiro::cleanupTestCase()
{
    // Lettere and MTesto are children of Papiro and go with it, so their pointers are only
    // cleared; deleting them afterwards would free them twice.
    delete Papiro;
    Papiro = nullptr;
    Lettere = nullptr;
    MTesto = nullptr;
}

void TestPapiro::init()
{
    // Undoes what tests change: separators and resizedWindowUsesNewHeight leave another size, and
    // others leave the background hidden.
    Papiro->resize(1080, 722);
    Papiro->PapiroON1Click();
}

void TestPapiro::startUpState()
{
    QCOMPARE(Papiro->windowTitle(), QStringLiteral("Valtrisco Papiro     di Ardelmo ver. 7-12-2009"));
    QCOMPARE(Papiro->size(), QSize(1080, 722));
    QVERIFY(Papiro->isWindow());
    QCOMPARE(Papiro->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(Papiro->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(Papiro->font().pixelSize(), 11);
    QVERIFY(!Lettere->isVisible());
    QVERIFY(!MTesto->isVisible());
    // Transient for the papyrus, so they die with it and centre on it.
    QCOMPARE(Lettere->parentWidget(), Papiro);
    QCOMPARE(MTesto->parentWidget(), Papiro);

    auto* background = Papiro->findChild<nerumbo::BackgroundView*>(QStringLiteral("sfondo"));
    QVERIFY(background);
    QCOMPARE(background->geometry(), QRect(0, 0, 1080, 722));
    QVERIFY(background->isVisible());

    auto* hidden = Papiro->findChild<QPushButton*>(QStringLiteral("Traduzione"));
    QVERIFY(hidden);
    QCOMPARE(hidden->text(), QStringLiteral("Traduzione"));
    QVERIFY(!hidden->isVisible());
    QVERIFY(Cells().isEmpty());
}

void TestPapiro::separators_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("left");
    // The rules repeat at the column pitch of 54: k = 0 gives 44, k = 1 gives 98, k = 19 gives
    // 1070. Cells of the first column cover x 1 to 40 and the second column starts at 55, so a
    // rule at 44 to 47 stands in the gap.
    for (int k = 0; k < 20; ++k)
        QTest::addRow("%s", SeparatorNames[k]) << QString::fromLatin1(SeparatorNames[k]) << 44 + 54 * k;
}

void TestPapiro::separators()
{
    QFETCH(QString, name);
    QFETCH(int, left);
    auto* rule = Papiro->findChild<QWidget*>(name);
    QVERIFY(rule);
    QCOMPARE(rule->geometry(), QRect(left, 8, 4, 705));
    // They never move or stretch with the window.
    Papiro->resize(700, 300);
    QCOMPARE(rule->geometry(), QRect(left, 8, 4, 705));
}

void TestPapiro::menuItemsInOrder()
{
    QMenu* menu = Papiro->findChild<QMenu*>(QStringLiteral("PopupMenu"));
    QVERIFY(menu);
    const QStringList expected
        = {"alfabeto1:Ideogrammi", "N1:", "Traduci1:Traduci", "N2:", "PapiroON1:Papiro ON",
            "PapiroOFF1:Papiro OFF", "N3:", "Stampa1:Stampa", "N4:", "cambiaPapiro1:Cambia Papiro"};
    QStringList actual;
    for (QAction* action : menu->actions()) {
        QVERIFY(action->isEnabled());
        QVERIFY(!action->isCheckable());
        QVERIFY(action->shortcut().isEmpty());
        // Separators are compared by object name alone, so their names and places in the menu are
        // checked too.
        actual << action->objectName() + QLatin1Char(':')
                + (action->isSeparator() ? QString() : action->text());
    }
    QCOMPARE(actual, expected);
}

void TestPapiro::rightClickAnywhereOpensMenu_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("background") << "sfondo";
    QTest::newRow("separator") << "Shape7";
    QTest::newRow("glyph cell") << "cell";
    QTest::newRow("background hidden") << "";
}

void TestPapiro::rightClickAnywhereOpensMenu()
{
    QFETCH(QString, target);
    SetMemoText(QStringLiteral("Ab"));
    Papiro->TraduzioneClick();
    QWidget* widget = nullptr;
    // Local to the receiving widget: the middle of a 40-pixel cell. A rule is only 4 pixels wide,
    // so the other children use x = 2.
    QPoint at(20, 20);
    if (target == QLatin1String("cell")) {
        widget = Cells().value(0);
    } else if (target.isEmpty()) {
        Papiro->PapiroOFF1Click();
        widget = Papiro;
        at = QPoint(500, 500);
    } else {
        widget = Papiro->findChild<QWidget*>(target);
        at = QPoint(2, 300);
    }
    QVERIFY(widget);
    QMenu* menu = Papiro->PopupMenu();
    QVERIFY(!menu->isVisible());
    // What a right click delivers; the widget under the mouse must pass it on.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    // sendEvent returns only after the handler has finished, so the menu has to open without
    // blocking or the checks below would not be reached.
    QApplication::sendEvent(widget, &event);
    QVERIFY(event.isAccepted());
    QTRY_VERIFY(menu->isVisible());
    // The next row starts by checking that the menu is closed.
    menu->hide();
}

void TestPapiro::translationMakesCells()
{
    SetMemoText(QStringLiteral("Ab è"));
    Papiro->TraduzioneClick();
    const auto cells = Cells();
    QCOMPARE(cells.size(), 4);
    const QPoint positions[] = {{1, 0}, {1, 40}, {1, 80}, {1, 120}};
    const GlyphId glyphs[] = {GlyphId::a, GlyphId::b, GlyphId::spazio, GlyphId::e};
    const QString hints[] = {"A", "b", " ", "è"};
    for (int n = 0; n < 4; ++n) {
        GlyphView* cell = cells[n];
        QCOMPARE(cell->geometry(), QRect(positions[n], QSize(40, 40)));
        QCOMPARE(cell->toolTip(), hints[n]);
        // What a screen reader reads.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(cell);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), hints[n]);
        QVERIFY(cell->isVisible());
        // Equal cache keys mean the cell shares the very pixmap GlyphPicture hands out, not just a
        // similar picture. The blank's pixmap is null and has key 0, so it passes as well.
        QCOMPARE(cell->picture().cacheKey(), nerumbo::GlyphPicture(glyphs[n]).cacheKey());
        QCOMPARE(Papiro->GlyphCells()[std::size_t(n) + 1].data(), cell);
    }
    // Slot 0 is unused and character n sits in slot n, counted from 1: four characters make five
    // slots.
    QCOMPARE(Papiro->GlyphCells().size(), std::size_t(5));
    QVERIFY(Papiro->GlyphCells()[0].isNull());
    QVERIFY(nerumbo::GlyphPicture(GlyphId::spazio).isNull());
    // Later cells lie above earlier ones and above the background.
    const QObjectList children = Papiro->children();
    // Qt stacks sibling widgets in child-list order, the last on top.
    QVERIFY(children.indexOf(cells[3]) > children.indexOf(cells[0]));
    QVERIFY(children.indexOf(cells[0]) > children.indexOf(Papiro->Background()));
}

void TestPapiro::secondRunReplacesFirst()
{
    SetMemoText(QStringLiteral("uno due tre"));
    Papiro->TraduzioneClick();
    QCOMPARE(Cells().size(), 11);
    QPointer<GlyphView> old = Cells().first();
    SetMemoText(QStringLiteral("l'x"));
    Papiro->TraduzioneClick();
    // Checked straight after the click, with no return to the event loop, so old cells must be
    // deleted at once; deleteLater would fail here.
    QVERIFY(old.isNull());
    const auto cells = Cells();
    QCOMPARE(cells.size(), 2);
    QCOMPARE(cells[0]->geometry().topLeft(), QPoint(1, 0));
    QCOMPARE(Papiro->GlyphCells().size(), std::size_t(4));
    QVERIFY(Papiro->GlyphCells()[2].isNull()); // the apostrophe
    QCOMPARE(Papiro->GlyphCells()[3]->toolTip(), QStringLiteral("x"));
}

void TestPapiro::emptyAndSkippedTextsMakeNoCell()
{
    SetMemoText(QStringLiteral("abc"));
    Papiro->TraduzioneClick();
    SetMemoText(QString());
    Papiro->TraduzioneClick();
    QVERIFY(Cells().isEmpty());
    QCOMPARE(Papiro->GlyphCells().size(), std::size_t(1));
    SetMemoText(QStringLiteral("12, 3.\n'?"));
    Papiro->TraduzioneClick();
    QCOMPARE(Cells().size(), 1); // only the blank
}

// The papyrus as the user sees it after the sample text: every glyph exactly
// where the layout puts it, nothing anywhere else.
void TestPapiro::sampleTextFillsThePapyrus()
{
    // Earlier tests have overwritten the memo. The replacement gets the same parent, so cleanup
    // still destroys it.
    delete MTesto;
    MTesto = new TMTesto(Papiro); // fresh sample text
    const QString sample = MTesto->MemoText();
    Papiro->TraduzioneClick();
    const auto cells = Cells();
    // 20 columns of 18 cells. The last stands at 1 + 19 * 54 = 1027 across and 17 * 40 = 680 down.
    QCOMPARE(cells.size(), 360);
    QCOMPARE(cells.last()->geometry().topLeft(), QPoint(1027, 680));

    // Without the texture, the pixels outside glyphs and rules are plain white and can be compared
    // exactly.
    Papiro->PapiroOFF1Click();
    const QImage shot = Papiro->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(1080, 722));

    QImage expected(shot.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels of the image are read.
        QPainter painter(&expected);
        for (const auto& cell : nerumbo::LayoutText(Utf16(sample), 722)) {
            painter.drawPixmap(cell.Position.Left, cell.Position.Top, nerumbo::GlyphPicture(cell.Glyph));
        }
    }
    int checked = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const int column = (x - 44) % 54;
            // The test on x is needed because % keeps the sign: x = 10 gives column -34, which is
            // also below 4.
            if (x >= 44 && column < 4 && y >= 8 && y < 713) {
                // A separator: black in its middle, whatever the edges' smoothing.
                if (column >= 1 && column <= 2 && y >= 10 && y < 711)
                    QCOMPARE(shot.pixel(x, y), qRgb(0, 0, 0));
                continue;
            }
            if (shot.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) differs").arg(x).arg(y)));
            ++checked;
        }
    }
    // Guards against a loop that skips too much: 1080 * 722 pixels less 20 rules of 4 * 705 leaves
    // 723360.
    QVERIFY(checked > 700000);
}

void TestPapiro::backgroundOnOff()
{
    auto* background = Papiro->Background();
    Papiro->PapiroOFF1Click();
    // The second call shows that the command sets a state and does not toggle it; the same goes
    // for ON below.
    Papiro->PapiroOFF1Click();
    QVERIFY(!background->isVisible());
    SetMemoText(QString(40, QLatin1Char('a')));
    Papiro->TraduzioneClick();
    // Hidden, the background still sets the height of the columns.
    QCOMPARE(Papiro->GlyphCells()[19]->geometry().topLeft(), QPoint(55, 0));
    // This point lies on no rule, and 40 cells reach only into the third column, so it shows the
    // bare background.
    QCOMPARE(Papiro->grab().toImage().pixel(600, 700), qRgb(255, 255, 255));
    Papiro->PapiroON1Click();
    Papiro->PapiroON1Click();
    QVERIFY(background->isVisible());
    if (!background->picture().isNull())
        QVERIFY(Papiro->grab().toImage().pixel(600, 700) != qRgb(255, 255, 255));
}

void TestPapiro::resizedWindowUsesNewHeight()
{
    SetMemoText(QStringLiteral("abcdefghil"));
    Papiro->TraduzioneClick();
    const QRect before = Cells().last()->geometry();
    Papiro->resize(1300, 200);
    QCOMPARE(Papiro->Background()->geometry(), QRect(0, 0, 1300, 200));
    QCOMPARE(Cells().last()->geometry(), before); // placed cells stay put
    Papiro->TraduzioneClick();
    // 200 pixels hold four cells a column.
    QCOMPARE(Papiro->GlyphCells()[5]->geometry().topLeft(), QPoint(55, 0));
    // The tenth character has nine before it: two full columns of four and one cell, hence 1 + 2 *
    // 54 = 109 across and 40 down. A fifth cell in a column would end exactly at 200, and it moves
    // to the next column.
    QCOMPARE(Papiro->GlyphCells()[10]->geometry().topLeft(), QPoint(109, 40));
}

int main(int argc, char** argv)
{
    // Must exist before any widget and outlive them; cleanupTestCase deletes the windows inside
    // qExec, while app is still alive.
    nerumbo::Application app(argc, argv);
    TestPapiro test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_papiro.moc"
