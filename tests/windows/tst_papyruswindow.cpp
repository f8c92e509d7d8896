#include "Application.h"
#include "BackgroundView.h"
#include "CoreText.h"
#include "CreateWindows.h"
#include "GlyphArt.h"
#include "GlyphChart.h"
#include "PaintPapyrus.h"
#include "PapyrusGeometry.h"
#include "PapyrusWindow.h"
#include "ScreenPlacement.h"
#include "StandInFonts.h"
#include "TextWindow.h"
#include "TranslationRun.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QHelpEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QtEndian>

#include <memory>

using nerumbo::GlyphId;
using nerumbo::PapyrusWindow;
using nerumbo::PlacedCell;

namespace {

const char* const SeparatorNames[20] = {"separatore0", "Shape1", "Shape2", "Shape3", "Shape7", "Shape6",
    "Shape5", "Shape4", "Shape11", "Shape10", "Shape9", "Shape8", "Shape15", "Shape14", "Shape13", "Shape12",
    "Shape19", "Shape18", "Shape17", "Shape16"};

std::u16string Utf16(const QString& text)
{
    return std::u16string(nerumbo::CoreText(text));
}

QPoint TopLeft(const PlacedCell& cell)
{
    return {cell.Position.Left, cell.Position.Top};
}

// The accessible children of the papyrus that stand for glyph cells.
QList<QAccessibleInterface*> AccessibleCells(PapyrusWindow& papyrus)
{
    QList<QAccessibleInterface*> cells;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&papyrus);
    for (int i = 0; window && i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        if (child && child->role() == QAccessible::Graphic && !child->object())
            cells << child;
    }
    return cells;
}

// The papyrus active, with the keyboard on the papyrus itself.
bool FocusOnPapyrus(PapyrusWindow& papyrus)
{
    papyrus.activateWindow();
    if (!QTest::qWaitForWindowActive(&papyrus))
        return false;
    papyrus.setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    return papyrus.hasFocus() && !papyrus.focusedCell();
}

// The pen of the focus ring: clearly blue.
bool RingBlue(QRgb pixel)
{
    return qBlue(pixel) > qRed(pixel) + 100 && qBlue(pixel) > qGreen(pixel) + 50;
}

} // namespace

class TestPapyrusWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void startUpState();
    void separatorsStandBetweenColumns();
    void separatorsWhereTheCoreHasThem();
    void menuItemsInOrder();
    void rightClickAnywhereOpensMenu_data();
    void rightClickAnywhereOpensMenu();
    void menuFromTheKeyboard_data();
    void menuFromTheKeyboard();
    void translationMakesCells();
    void tooltipShowsTheCharacter_data();
    void tooltipShowsTheCharacter();
    void screenReadersReadTheCells();
    void tabReachesThePapyrus();
    void keysMoveBetweenCells_data();
    void keysMoveBetweenCells();
    void focusRingOnScreenOnly_data();
    void focusRingOnScreenOnly();
    void secondRunReplacesFirst();
    void emptyAndSkippedTextsMakeNoCell();
    void hiddenButtonTranslatesTheText();
    void dialogsOpenCentredOnTheScreen_data();
    void dialogsOpenCentredOnTheScreen();
    void placementKeepsTheTitleBarOnScreen_data();
    void placementKeepsTheTitleBarOnScreen();
    void sampleTextFillsThePapyrus();
    void backgroundOnOff();
    void backgroundAtEverySize_data();
    void backgroundAtEverySize();
    void resizedWindowUsesNewHeight();

private:
    std::unique_ptr<PapyrusWindow> papyrus;
};

void TestPapyrusWindow::initTestCase()
{
    nerumbo::RegisterStandInFonts(); // as the program does at start
    papyrus = nerumbo::CreateWindows();
    papyrus->show();
    QVERIFY(QTest::qWaitForWindowExposed(papyrus.get()));
}

void TestPapyrusWindow::cleanupTestCase()
{
    papyrus.reset();
}

void TestPapyrusWindow::init()
{
    papyrus->resize(1080, 722);
    papyrus->showPapyrus();
}

void TestPapyrusWindow::startUpState()
{
    QCOMPARE(papyrus->objectName(), QStringLiteral("Papiro"));
    QCOMPARE(papyrus->windowTitle(), QStringLiteral("Valtrisco Papiro     di Ardelmo ver. 7-12-2009"));
    QCOMPARE(papyrus->size(), QSize(1080, 722));
    QVERIFY(papyrus->isWindow());
    QCOMPARE(papyrus->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(papyrus->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(papyrus->font().pixelSize(), 11);

    // The papyrus owns the other two windows, which the others find by name.
    auto* chart = papyrus->findChild<nerumbo::GlyphChart*>(QStringLiteral("Lettere"));
    auto* text = papyrus->findChild<nerumbo::TextWindow*>(QStringLiteral("MTesto"));
    QVERIFY(chart && text);
    QCOMPARE(chart, papyrus->chart());
    QCOMPARE(text, papyrus->textWindow());
    QVERIFY(!chart->isVisible());
    QVERIFY(!text->isVisible());

    auto* background = papyrus->findChild<nerumbo::BackgroundView*>(QStringLiteral("sfondo"));
    QVERIFY(background);
    QCOMPARE(background->geometry(), QRect(0, 0, 1080, 722));
    QVERIFY(background->isVisible());

    auto* hidden = papyrus->findChild<QPushButton*>(QStringLiteral("Traduzione"));
    QVERIFY(hidden);
    QCOMPARE(hidden->text(), QStringLiteral("Traduzione"));
    QVERIFY(!hidden->isVisible());
    QVERIFY(papyrus->cells().empty());
}

// Each rule stands in the margin between two columns of cells, one rule for
// each gap, and none moves or stretches with the window.
void TestPapyrusWindow::separatorsStandBetweenColumns()
{
    QList<int> gaps;
    for (const char* name : SeparatorNames) {
        auto* rule = papyrus->findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(rule, name);
        const QRect area = rule->geometry();
        const int gap = (area.left() - 1) / nerumbo::ColumnPitch;
        const int gapLeft = 1 + gap * nerumbo::ColumnPitch + nerumbo::CellSize;
        const int gapRight = 1 + (gap + 1) * nerumbo::ColumnPitch;
        QVERIFY2(area.left() >= gapLeft && area.right() < gapRight, name);
        // Beside the full column of 18 cells, not beyond the window.
        QVERIFY2(area.top() < nerumbo::CellSize && area.bottom() >= 17 * nerumbo::CellSize, name);
        QVERIFY2(area.bottom() < 722, name);
        gaps << gap;
        papyrus->resize(700, 300);
        QCOMPARE(rule->geometry(), area);
        papyrus->resize(1080, 722);
    }
    QList<int> expected;
    for (int k = 0; k < 20; ++k)
        expected << k;
    std::sort(gaps.begin(), gaps.end());
    QCOMPARE(gaps, expected);
}

// The web page draws the rules from the core's table: the window's own
// rules must stand exactly there.
void TestPapyrusWindow::separatorsWhereTheCoreHasThem()
{
    const auto& rules = nerumbo::Separators();
    for (std::size_t k = 0; k < rules.size(); ++k) {
        auto* rule = papyrus->findChild<QWidget*>(QString::fromLatin1(SeparatorNames[k]));
        QVERIFY2(rule, SeparatorNames[k]);
        QCOMPARE(rule->geometry(), QRect(rules[k].X, rules[k].Y, rules[k].Width, rules[k].Height));
    }
}

void TestPapyrusWindow::menuItemsInOrder()
{
    QMenu* menu = papyrus->findChild<QMenu*>(QStringLiteral("PopupMenu"));
    QVERIFY(menu);
    const QStringList expected = {"alfabeto1:Ideogrammi", "N1:", "Traduci1:Traduci",
        "N2:", "PapiroON1:Papiro ON", "PapiroOFF1:Papiro OFF", "N3:", "Stampa1:Stampa",
        "N4:", "cambiaPapiro1:Cambia Papiro", "N5:", "salvaImmagine1:Salva immagine…", "copia1:Copia",
        "N6:", "cartiglio1:Cartiglio…", "schedeClasse1:Schede per la classe…"};
    QStringList actual;
    QList<QKeySequence> letters;
    // The usual keys; the two background commands show which is in force.
    const QHash<QString, QKeySequence> keys = {{"copia1", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"salvaImmagine1", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Stampa1", QKeySequence(Qt::CTRL | Qt::Key_P)}};
    const QStringList checks = {"PapiroON1", "PapiroOFF1"};
    for (QAction* action : menu->actions()) {
        QVERIFY(action->isEnabled());
        QCOMPARE(action->isCheckable(), checks.contains(action->objectName()));
        QCOMPARE(action->shortcut(), keys.value(action->objectName()));
        // Each item has a letter of its own, underlined in the caption.
        QString caption = action->text();
        if (!action->isSeparator()) {
            const QKeySequence letter = QKeySequence::mnemonic(caption);
            QVERIFY2(!letter.isEmpty(), qPrintable(caption));
            QVERIFY2(!letters.contains(letter), qPrintable(caption));
            QCOMPARE(caption.count(QLatin1Char('&')), 1);
            letters << letter;
            caption.remove(QLatin1Char('&'));
        }
        actual << action->objectName() + QLatin1Char(':') + (action->isSeparator() ? QString() : caption);
    }
    QCOMPARE(actual, expected);
}

void TestPapyrusWindow::rightClickAnywhereOpensMenu_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("backgroundShown");
    QTest::newRow("background") << QPoint(500, 500) << true;
    QTest::newRow("separator") << QPoint(262, 300) << true;
    QTest::newRow("glyph cell") << QPoint(20, 20) << true;
    QTest::newRow("background hidden") << QPoint(500, 500) << false;
}

void TestPapyrusWindow::rightClickAnywhereOpensMenu()
{
    QFETCH(QPoint, at);
    QFETCH(bool, backgroundShown);
    papyrus->translate(QStringLiteral("Ab"));
    if (!backgroundShown)
        papyrus->hidePapyrus();
    // What a right click delivers: the event goes to the widget under the
    // mouse, which must pass it on.
    QWidget* under = papyrus->childAt(at);
    QWidget* receiver = under ? under : papyrus.get();
    QMenu* menu = papyrus->popupMenu();
    QVERIFY(!menu->isVisible());
    const QPoint local = receiver->mapFrom(papyrus.get(), at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, receiver->mapToGlobal(local));
    QApplication::sendEvent(receiver, &event);
    QVERIFY(event.isAccepted());
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
}

void TestPapyrusWindow::menuFromTheKeyboard_data()
{
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<Qt::Key>("letter");
    QTest::addColumn<bool>("shownAfter");
    QTest::newRow("Papiro O&FF") << true << Qt::Key_F << false;
    QTest::newRow("Papiro &ON") << false << Qt::Key_O << true;
    QTest::newRow("Escape closes the menu") << true << Qt::Key_Escape << true;
}

// Shift+F10 opens the menu, and an item's letter chooses it.
void TestPapyrusWindow::menuFromTheKeyboard()
{
    QFETCH(bool, shownBefore);
    QFETCH(Qt::Key, letter);
    QFETCH(bool, shownAfter);
    if (!shownBefore)
        papyrus->hidePapyrus();
    papyrus->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(papyrus.get()));
    QMenu* menu = papyrus->popupMenu();
    QVERIFY(!menu->isVisible());

    QTest::keyClick(papyrus.get(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, letter);
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(papyrus->background()->isVisibleTo(papyrus.get()), shownAfter);
}

void TestPapyrusWindow::translationMakesCells()
{
    papyrus->translate(QStringLiteral("Ab è"));
    const auto& cells = papyrus->cells();
    QCOMPARE(cells.size(), std::size_t(4));
    const QPoint positions[] = {{1, 0}, {1, 40}, {1, 80}, {1, 120}};
    const GlyphId glyphs[] = {GlyphId::a, GlyphId::b, GlyphId::spazio, GlyphId::e};
    const char16_t hints[] = {u'A', u'b', u' ', u'è'};
    for (std::size_t n = 0; n < 4; ++n) {
        QCOMPARE(TopLeft(cells[n]), positions[n]);
        QCOMPARE(cells[n].Glyph, glyphs[n]);
        QCOMPARE(cells[n].Hint, hints[n]);
        QCOMPARE(cells[n].Index, n + 1);
        // Any point of the cell finds it; the pixel beside it does not.
        QCOMPARE(papyrus->cellAt(positions[n] + QPoint(39, 39)), &cells[n]);
    }
    QVERIFY(!papyrus->cellAt(QPoint(41, 10)));
    QVERIFY(!papyrus->cellAt(QPoint(10, 160)));

    // Drawn over the background: the strokes of the first glyph are black.
    const QImage shot = papyrus->grab(QRect(1, 0, 40, 40)).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage glyph = nerumbo::GlyphPicture(GlyphId::a).toImage();
    int strokes = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (qAlpha(glyph.pixel(x, y)) == 255) {
                QCOMPARE(shot.pixel(x, y), glyph.pixel(x, y));
                ++strokes;
            }
        }
    }
    QVERIFY(strokes > 20);
}

void TestPapyrusWindow::tooltipShowsTheCharacter_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("tip");
    QTest::newRow("capital") << QPoint(5, 5) << QStringLiteral("A");
    QTest::newRow("small") << QPoint(40, 79) << QStringLiteral("b");
    QTest::newRow("blank cell") << QPoint(20, 100) << QStringLiteral(" ");
    QTest::newRow("accented") << QPoint(20, 130) << QStringLiteral("è");
    QTest::newRow("separator") << QPoint(45, 20) << QString();
    QTest::newRow("below the cells") << QPoint(20, 300) << QString();
}

void TestPapyrusWindow::tooltipShowsTheCharacter()
{
    QFETCH(QPoint, at);
    QFETCH(QString, tip);
    papyrus->translate(QStringLiteral("Ab è"));
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    // Sent where the mouse rests: the widget under it passes it to the papyrus.
    QWidget* under = papyrus->childAt(at);
    QWidget* receiver = under ? under : papyrus.get();
    const QPoint local = receiver->mapFrom(papyrus.get(), at);
    QHelpEvent event(QEvent::ToolTip, local, receiver->mapToGlobal(local));
    QApplication::sendEvent(receiver, &event);
    if (tip.isEmpty()) {
        QVERIFY(!QToolTip::isVisible());
    } else {
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip);
    }
}

void TestPapyrusWindow::screenReadersReadTheCells()
{
    papyrus->translate(QStringLiteral("Ab è"));
    auto cells = AccessibleCells(*papyrus);
    QCOMPARE(cells.size(), 4);
    const QString names[] = {"A", "b", "spazio", "è"};
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(papyrus.get());
    for (int n = 0; n < 4; ++n) {
        QAccessibleInterface* cell = cells[n];
        QCOMPARE(cell->text(QAccessible::Name), names[n]);
        QCOMPARE(cell->rect(), QRect(papyrus->mapToGlobal(QPoint(1, 40 * n)), QSize(40, 40)));
        QCOMPARE(cell->parent(), window);
        QCOMPARE(window->child(window->indexOfChild(cell)), cell);
        const QPoint middle = cell->rect().center();
        QCOMPARE(window->childAt(middle.x(), middle.y()), cell);
    }
    // A new run: the old objects are stale, the new ones name the new text.
    papyrus->translate(QStringLiteral("z"));
    QVERIFY(!cells[0]->isValid());
    cells = AccessibleCells(*papyrus);
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells[0]->text(QAccessible::Name), QStringLiteral("z"));
}

void TestPapyrusWindow::tabReachesThePapyrus()
{
    papyrus->translate(QStringLiteral("Ab"));
    QVERIFY(FocusOnPapyrus(*papyrus));
    // No widget of the window with the focus.
    QApplication::focusWidget()->clearFocus();
    QVERIFY(!papyrus->hasFocus());
    QTest::keyClick(papyrus.get(), Qt::Key_Tab);
    QVERIFY(papyrus->hasFocus());
    QVERIFY(!papyrus->focusedCell()); // on the papyrus itself, until an arrow
    // What a screen reader reads there.
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    QCOMPARE(area->text(QAccessible::Name), QStringLiteral("Testo in ideogrammi"));
    QVERIFY(area->text(QAccessible::Description).contains(QStringLiteral("frecce")));
    // Nothing else in the window takes the focus: Tab keeps it on the papyrus.
    QTest::keyClick(papyrus.get(), Qt::Key_Tab);
    QVERIFY(papyrus->hasFocus());
    QTest::keyClick(papyrus.get(), Qt::Key_Down);
    QCOMPARE(papyrus->focusedCell(), std::optional<std::size_t>(0));
}

void TestPapyrusWindow::keysMoveBetweenCells_data()
{
    QTest::addColumn<QString>("text");
    // Keys as QKeySequence names; "Click" clicks the papyrus, "Run" translates the text again.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("focused"); // -1: the papyrus itself
    QTest::addColumn<QString>("tip"); // the tooltip shown after the keys, if any
    QTest::addColumn<QString>("name"); // what a screen reader reads of the focused cell

    const QString short_ = QStringLiteral("Ab è");
    // 18 cells a column: u, v, z stand in the second column at the height of a, b, c.
    const QString columns = QStringLiteral("abcdefghilmnopqrstuvz");
    using List = QStringList;
    QTest::newRow("down enters at the first cell") << short_ << List {"Down"} << 0 << "A"
                                                   << "A";
    QTest::newRow("up enters at the first cell") << short_ << List {"Up"} << 0 << "A"
                                                 << "A";
    QTest::newRow("end enters at the last cell") << short_ << List {"End"} << 3 << "è"
                                                 << "è";
    QTest::newRow("the blank is visited, read as a word")
        << short_ << List {"Down", "Down", "Down"} << 2 << " "
        << "spazio";
    QTest::newRow("down stops at the last cell") << short_ << List {"End", "Down"} << 3 << "è"
                                                 << "è";
    QTest::newRow("up stops at the first cell") << short_ << List {"Down", "Down", "Up", "Up"} << 0 << "A"
                                                << "A";
    QTest::newRow("home") << short_ << List {"End", "Home"} << 0 << "A"
                          << "A";
    QTest::newRow("shift makes no difference") << short_ << List {"Shift+Down", "Shift+Down"} << 1 << "b"
                                               << "b";
    QTest::newRow("with ctrl the key is not the papyrus's")
        << short_ << List {"Down", "Ctrl+Down"} << 0 << "A"
        << "A";
    QTest::newRow("escape back to the papyrus") << short_ << List {"Down", "Esc"} << -1 << ""
                                                << "";
    QTest::newRow("a click puts the keyboard on the papyrus") << short_ << List {"Down", "Click"} << -1 << ""
                                                              << "Papiro";
    QTest::newRow("a new run leaves no cell focused") << short_ << List {"Down", "Run"} << -1 << ""
                                                      << "";
    QTest::newRow("right keeps the height") << columns << List {"Down", "Down", "Right"} << 19 << "v"
                                            << "v";
    QTest::newRow("right in the last column stays") << columns << List {"End", "Right"} << 20 << "z"
                                                    << "z";
    QTest::newRow("left keeps the height") << columns << List {"End", "Left"} << 2 << "c"
                                           << "c";
    QTest::newRow("left in the first column stays") << columns << List {"Down", "Left"} << 0 << "a"
                                                    << "a";
    QTest::newRow("empty papyrus: no key is its") << QString() << List {"Down", "End", "Esc"} << -1 << ""
                                                  << "";
    QTest::newRow("only blanks: each one visited")
        << QStringLiteral("   ") << List {"Down", "Down"} << 1 << " "
        << "spazio";
}

// The arrow keys move the keyboard between the cells: the cell is ringed, its
// letter shows as on hover, and a screen reader is told which cell has the focus.
void TestPapyrusWindow::keysMoveBetweenCells()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    QFETCH(int, focused);
    QFETCH(QString, tip);
    QFETCH(QString, name);

    papyrus->translate(text);
    QVERIFY(FocusOnPapyrus(*papyrus));
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    for (const QString& key : keys) {
        if (key == QLatin1String("Click")) {
            QTest::mouseClick(papyrus.get(), Qt::LeftButton, {}, QPoint(700, 300));
        } else if (key == QLatin1String("Run")) {
            papyrus->translate(text);
        } else {
            const QKeyCombination combination = QKeySequence::fromString(key)[0];
            QTest::keyClick(papyrus.get(), combination.key(), combination.keyboardModifiers());
        }
    }
    QCOMPARE(papyrus->focusedCell() ? int(*papyrus->focusedCell()) : -1, focused);
    if (tip.isEmpty()) {
        QTRY_VERIFY(!QToolTip::isVisible());
    } else {
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip);
    }

    // A screen reader asks the papyrus which of its cells has the focus.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(papyrus.get());
    QAccessibleInterface* child = window->focusChild();
    const auto cells = AccessibleCells(*papyrus);
    for (int n = 0; n < cells.size(); ++n)
        QCOMPARE(bool(cells[n]->state().focused), n == focused);
    if (focused < 0) {
        QVERIFY(!cells.contains(child));
    } else {
        QCOMPARE(child, cells[focused]);
        QVERIFY(child->state().focusable);
        QCOMPARE(child->text(QAccessible::Name), name);
    }
}

void TestPapyrusWindow::focusRingOnScreenOnly_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("cell");
    // The first cell touches the top edge and all but touches the left one;
    // the eighteenth ends two pixels above the bottom edge.
    QTest::newRow("at the top left corner") << QStringList {"Down"} << 0;
    QTest::newRow("inside") << QStringList {"End", "Left", "Up"} << 20;
    QTest::newRow("at the bottom edge") << QStringList {"Home", "Right", "Up"} << 17;
}

// The ring is drawn on the screen around the focused cell, whole even at the
// window's edges, and nowhere in what is exported of the same papyrus; it is
// hidden while the papyrus has not the focus.
void TestPapyrusWindow::focusRingOnScreenOnly()
{
    QFETCH(QStringList, keys);
    QFETCH(int, cell);
    papyrus->translate(QString(40, QLatin1Char('o')));
    QVERIFY(FocusOnPapyrus(*papyrus));
    for (const QString& key : keys) {
        const QKeyCombination combination = QKeySequence::fromString(key)[0];
        QTest::keyClick(papyrus.get(), combination.key(), combination.keyboardModifiers());
    }
    QCOMPARE(papyrus->focusedCell(), std::optional<std::size_t>(cell));

    const QImage exported = nerumbo::PapyrusImage(papyrus->scene(), 1).convertToFormat(QImage::Format_RGB32);
    QImage shown = papyrus->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), exported.size());
    const QRect square = nerumbo::CellRect(papyrus->cells()[std::size_t(cell)]);
    // Each side of the ring shows on the screen, inside the window.
    const QRect ring = square.adjusted(-2, -2, 2, 2) & shown.rect().adjusted(1, 1, -1, -1);
    const QPoint middle = square.center();
    for (const QPoint side : {QPoint(ring.left(), middle.y()), QPoint(ring.right(), middle.y()),
             QPoint(middle.x(), ring.top()), QPoint(middle.x(), ring.bottom())})
        QVERIFY2(
            RingBlue(shown.pixel(side)), qPrintable(QStringLiteral("(%1, %2)").arg(side.x()).arg(side.y())));
    // The screen and the export differ only there.
    int ringPixels = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) == exported.pixel(x, y))
                continue;
            QVERIFY2(square.adjusted(-4, -4, 4, 4).contains(x, y),
                qPrintable(QStringLiteral("(%1, %2) differs").arg(x).arg(y)));
            ++ringPixels;
        }
    }
    QVERIFY(ringPixels > 4 * 40);
    // Away from the papyrus, the screen shows the ring no more; back, it shows again.
    QApplication::focusWidget()->clearFocus();
    QCOMPARE(papyrus->grab().toImage().convertToFormat(QImage::Format_RGB32), exported);
    papyrus->setFocus(Qt::TabFocusReason);
    shown = papyrus->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(RingBlue(shown.pixel(ring.left(), middle.y())));
}

void TestPapyrusWindow::secondRunReplacesFirst()
{
    papyrus->translate(QStringLiteral("uno due tre"));
    QCOMPARE(papyrus->cells().size(), std::size_t(11));
    papyrus->translate(QStringLiteral("l'x"));
    const auto& cells = papyrus->cells();
    QCOMPARE(cells.size(), std::size_t(2));
    QCOMPARE(TopLeft(cells[0]), QPoint(1, 0));
    QCOMPARE(cells[1].Index, std::size_t(3)); // the apostrophe holds position 2
    QCOMPARE(cells[1].Hint, u'x');
    // Nothing of the first run is left where it was.
    QVERIFY(!papyrus->cellAt(QPoint(20, 300)));
    const QImage withCells = papyrus->grab().toImage();
    papyrus->translate(QStringLiteral("l'x"));
    QCOMPARE(papyrus->grab().toImage(), withCells);
}

void TestPapyrusWindow::emptyAndSkippedTextsMakeNoCell()
{
    papyrus->translate(QStringLiteral("abc"));
    papyrus->translate(QString());
    QVERIFY(papyrus->cells().empty());
    papyrus->translate(QStringLiteral("12, 3.\r\n'?"));
    QCOMPARE(papyrus->cells().size(), std::size_t(1)); // only the blank
}

void TestPapyrusWindow::hiddenButtonTranslatesTheText()
{
    auto* memo = papyrus->textWindow()->findChild<QWidget*>(QStringLiteral("Testo"));
    QVERIFY(memo);
    const QVariant before = memo->property("plainText");
    QVERIFY(memo->setProperty("plainText", QStringLiteral("Ra")));
    papyrus->findChild<QPushButton*>(QStringLiteral("Traduzione"))->click();
    QCOMPARE(papyrus->cells().size(), std::size_t(2));
    QCOMPARE(papyrus->cells()[0].Hint, u'R');
    QVERIFY(memo->setProperty("plainText", before));
}

void TestPapyrusWindow::dialogsOpenCentredOnTheScreen_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("chart") << "alfabeto1"
                           << "Lettere";
    QTest::newRow("text window") << "Traduci1"
                                 << "MTesto";
}

// Wherever the papyrus has been moved, each opening shows the dialog in the
// middle of the screen, not over the papyrus.
void TestPapyrusWindow::dialogsOpenCentredOnTheScreen()
{
    QFETCH(QString, action);
    QFETCH(QString, dialog);
    auto* window = papyrus->findChild<QDialog*>(dialog);
    auto* command = papyrus->findChild<QAction*>(action);
    QVERIFY(window && command);
    const QPoint middle = papyrus->screen()->availableGeometry().center();
    for (const QPoint papyrusAt : {QPoint(0, 0), QPoint(300, 200), QPoint(-200, 40)}) {
        papyrus->move(papyrusAt);
        QPoint shownAt;
        QTimer::singleShot(0, window, [&] {
            shownAt = window->frameGeometry().center();
            window->reject();
        });
        command->trigger();
        QVERIFY2((shownAt - middle).manhattanLength() <= 4,
            qPrintable(QStringLiteral("%1,%2").arg(shownAt.x()).arg(shownAt.y())));
    }
}

void TestPapyrusWindow::placementKeepsTheTitleBarOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");

    // The papyrus with a title bar of 30 and borders of 1, on 1920 × 1080 at
    // scales 1, 1.5 and 2 (a 40-pixel panel at the bottom).
    const QRect papyrus(0, 0, 1082, 753);
    QTest::newRow("fits: centred") << papyrus << QRect(0, 0, 1920, 1040) << QPoint(419, 143);
    QTest::newRow("too tall at 1.5: centred across, at the top")
        << papyrus << QRect(0, 0, 1280, 693) << QPoint(99, 0);
    QTest::newRow("too large at 2: the top left corner") << papyrus << QRect(0, 0, 960, 520) << QPoint(0, 0);
    QTest::newRow("too wide only: at the left, centred down")
        << QRect(0, 0, 1200, 400) << QRect(0, 0, 1000, 800) << QPoint(0, 200);
    QTest::newRow("a second screen, panel at the top")
        << papyrus << QRect(1920, 30, 960, 510) << QPoint(1920, 30);
    QTest::newRow("exactly the area") << QRect(5, 5, 960, 520) << QRect(0, 0, 960, 520) << QPoint(0, 0);
}

void TestPapyrusWindow::placementKeepsTheTitleBarOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    QCOMPARE(nerumbo::PlacedFrameTopLeft(frame, available), placed);
}

// The papyrus as the user sees it after the sample text: every glyph exactly
// where the layout puts it, nothing anywhere else.
void TestPapyrusWindow::sampleTextFillsThePapyrus()
{
    const nerumbo::TextWindow fresh; // the sample text, as a fresh start shows it
    const QString sample = fresh.text();
    papyrus->translate(sample);
    const auto& cells = papyrus->cells();
    QCOMPARE(cells.size(), std::size_t(360));
    QCOMPARE(TopLeft(cells.back()), QPoint(1027, 680));

    papyrus->hidePapyrus();
    const QImage shot = papyrus->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(1080, 722));

    QImage expected(shot.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        for (const auto& cell : nerumbo::LayoutText(Utf16(sample), 722))
            painter.drawPixmap(cell.Position.Left, cell.Position.Top, nerumbo::GlyphPicture(cell.Glyph));
    }
    int checked = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const int column = (x - 44) % 54;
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
    QVERIFY(checked > 700000);
}

void TestPapyrusWindow::backgroundOnOff()
{
    auto* background = papyrus->background();
    auto* on = papyrus->findChild<QAction*>(QStringLiteral("PapiroON1"));
    auto* off = papyrus->findChild<QAction*>(QStringLiteral("PapiroOFF1"));
    QVERIFY(on && off);
    // The menu shows the one in force, however it came to be.
    QVERIFY(on->isChecked() && !off->isChecked());
    off->trigger();
    off->trigger();
    QVERIFY(!background->isVisible());
    QVERIFY(!on->isChecked() && off->isChecked());
    papyrus->translate(QString(40, QLatin1Char('a')));
    // Hidden, the background still sets the height of the columns.
    QCOMPARE(TopLeft(papyrus->cells()[18]), QPoint(55, 0));
    QCOMPARE(papyrus->grab().toImage().pixel(600, 700), qRgb(255, 255, 255));
    on->trigger();
    on->trigger();
    QVERIFY(background->isVisible());
    QVERIFY(on->isChecked() && !off->isChecked());
    papyrus->hidePapyrus();
    QVERIFY(!on->isChecked() && off->isChecked());
    papyrus->showPapyrus();
    QVERIFY(on->isChecked() && !off->isChecked());
    QVERIFY(!background->picture().isNull());
    QVERIFY(papyrus->grab().toImage().pixel(600, 700) != qRgb(255, 255, 255));
}

void TestPapyrusWindow::backgroundAtEverySize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("designed size") << QSize(1080, 722);
    QTest::newRow("wider") << QSize(1300, 722);
    QTest::newRow("smaller") << QSize(500, 300);
}

// The texture is stretched over the whole client area at any size; at the
// designed size it comes from the copy stored at that size. Either way it
// matches the stored texture stretched, within the difference of two
// smoothings.
void TestPapyrusWindow::backgroundAtEverySize()
{
    QFETCH(QSize, size);
    papyrus->translate(QString());
    papyrus->resize(size);
    const QImage shown = papyrus->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), size);
    const QImage texture = QImage(QStringLiteral(":/papyrus/main.png"))
                               .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGB32);
    qint64 difference = 0;
    qint64 compared = 0;
    for (int y = 0; y < size.height(); y += 3) {
        for (int x = 0; x < size.width(); x += 3) {
            if (papyrus->childAt(x, y) != papyrus->background())
                continue; // a rule
            const QRgb a = shown.pixel(x, y);
            const QRgb b = texture.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                + std::abs(qBlue(a) - qBlue(b));
            ++compared;
        }
    }
    QVERIFY(compared > 1000);
    const double mean = double(difference) / double(3 * compared);
    QVERIFY2(mean < 3.0, qPrintable(QString::number(mean)));
    if (size == QSize(1080, 722)) {
        // The stored copy at this size is shown as it is: bare little-endian
        // 0xffRRGGBB pixels, rows top-down. Read here after the window let
        // go of its pages, so they must come back unchanged.
        QFile file(QStringLiteral(":/papyrus/main@1080x722.rgb32"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        QCOMPARE(stored.size(), qsizetype(1080 * 722 * 4));
        for (const QPoint at : {QPoint(600, 400), QPoint(3, 3), QPoint(1079, 721)}) {
            const qsizetype offset = (qsizetype(at.y()) * 1080 + at.x()) * 4;
            const QRgb pixel = qFromLittleEndian<quint32>(stored.constData() + offset);
            QCOMPARE(shown.pixel(at), pixel);
        }
    }
}

void TestPapyrusWindow::resizedWindowUsesNewHeight()
{
    papyrus->translate(QStringLiteral("abcdefghil"));
    const QPoint before = TopLeft(papyrus->cells().back());
    papyrus->resize(1300, 200);
    QCOMPARE(papyrus->background()->geometry(), QRect(0, 0, 1300, 200));
    QCOMPARE(TopLeft(papyrus->cells().back()), before); // placed cells stay put
    papyrus->translate(QStringLiteral("abcdefghil"));
    // 200 pixels hold four cells a column.
    QCOMPARE(TopLeft(papyrus->cells()[4]), QPoint(55, 0));
    QCOMPARE(TopLeft(papyrus->cells()[9]), QPoint(109, 40));
}

int main(int argc, char** argv)
{
    nerumbo::Application app(argc, argv);
    TestPapyrusWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_papyruswindow.moc"
