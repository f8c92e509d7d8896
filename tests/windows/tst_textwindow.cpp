/*
 * Drives the text dialog through keys, clipboard, drops, input method commits and its button, and
 * checks what ends up in the memo and what the papyrus receives. Most of it turns on one rule:
 * text that the user enters is cut at 370 characters, with a line break counted as two because the
 * dialog hands its text on with CR LF. QtTest calls init() and cleanup() around each test function
 * and each data row, so a case starts from a new dialog that holds the sample text. The _data()
 * slots fill the tables that the slots of the same name read with QFETCH.
 */
#include "BackgroundView.h"
#include "GlyphSet.h"
#include "LimitedTextEdit.h"
#include "PapyrusWindow.h"
#include "StandInFonts.h"
#include "TextWindow.h"
#include "TranslationRun.h"

#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>
#include <memory>

using nerumbo::LimitedTextEdit;

namespace {

// The lengths in the data rows, such as 368, 366, 357 and 355, are worked out from this number;
// change it and they have to be worked out again.
constexpr int Limit = 370;

// Characters of a text that the translation turns into glyph cells.
int AcceptedCount(const QString& text)
{
    // A character without a glyph takes no cell, so this count can be smaller than the length of
    // the text.
    return int(std::count_if(text.cbegin(), text.cend(),
        [](QChar ch) { return nerumbo::MapCharToGlyph(ch.unicode()).has_value(); }));
}

QString Repeat(QChar ch, int count)
{
    return QString(count, ch);
}

} // namespace

class TestTextWindow : public QObject {
    Q_OBJECT
public:
    // Q_ENUM makes the values known to the meta-object system, so they can stand in test data
    // columns and a failed comparison can print their names.
    enum class CloseBy { Button, Reject, TitleBar };
    Q_ENUM(CloseBy)
    enum class Route { Drop, InputMethod };
    Q_ENUM(Route)
    enum class Entry { SetByProgram, Typed, Pasted };
    Q_ENUM(Entry)

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void window();
    void sampleText();
    void memoTextJoinsLinesWithCrLf();
    void textAsTyped_data();
    void textAsTyped();
    void typing_data();
    void typing();
    void paste_data();
    void paste();
    void otherInput_data();
    void otherInput();
    void closing_data();
    void closing();
    void buttonWithoutPapyrus();

private:
    // Looked up by object name at each call, so it follows the dialog that init() has just made; a
    // renamed child gives null, which init() catches.
    LimitedTextEdit* memo() const { return dialog->findChild<LimitedTextEdit*>(QStringLiteral("Testo")); }
    QPushButton* button() const { return dialog->findChild<QPushButton*>(QStringLiteral("traduci")); }
    /// Set the memo's text as the program does and select [start, start + length).
    void prepare(const QString& text, int start, int length);

    // Owns the window and, through Qt's parent links, the memo and the button; pointers from
    // memo() and button() end with it.
    std::unique_ptr<nerumbo::TextWindow> dialog;
};

void TestTextWindow::initTestCase()
{
    // Runs once, before init() builds the first dialog.
    nerumbo::RegisterStandInFonts(); // as the program does at start
}

void TestTextWindow::init()
{
    dialog = std::make_unique<nerumbo::TextWindow>();
    // When a check in init() fails, QtTest does not run the test function, so the tests can use
    // both children without looking for null.
    QVERIFY(memo());
    QVERIFY(button());
}

void TestTextWindow::cleanup()
{
    // Also runs after a test that returned early from a failed check, so no text, selection or
    // open window reaches the next case.
    dialog.reset();
}

void TestTextWindow::prepare(const QString& text, int start, int length)
{
    // Text set this way is not cut at the limit: the rows that start with 375 characters depend on
    // it.
    memo()->setPlainText(text);
    QTextCursor cursor = memo()->textCursor();
    // A negative start puts the caret after the last character, and the length is then ignored.
    if (start < 0) {
        cursor.movePosition(QTextCursor::End);
    } else {
        cursor.setPosition(start);
        // KeepAnchor leaves the anchor at start and moves only the caret: start 10 and length 3
        // select the characters at 10, 11 and 12.
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    }
    // textCursor() returns a copy, so the selection takes effect only once it is handed back.
    memo()->setTextCursor(cursor);
}

void TestTextWindow::window()
{
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Testo da tradurre in ideogrammi egizi"));
    QCOMPARE(dialog->objectName(), QStringLiteral("MTesto"));
    QVERIFY(
        dialog->minimumSize().width() < dialog->width() && dialog->maximumSize().width() > dialog->width());
    // Qt leaves polishing until a widget is first shown; asking for it here settles palette and
    // font while the window is still hidden.
    dialog->ensurePolished();
    QCOMPARE(dialog->palette().color(QPalette::Window), QColor(0, 64, 0));
    QCOMPARE(dialog->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(dialog->font().pixelSize(), 11);

    // The memo above the button, both inside the window and clear of each other.
    const QRect client = dialog->rect();
    QVERIFY(client.contains(memo()->geometry()));
    QVERIFY(client.contains(button()->geometry()));
    QVERIFY(memo()->geometry().bottom() < button()->geometry().top());
    QCOMPARE(memo()->geometry().left(), button()->geometry().left());
    QCOMPARE(memo()->width(), button()->width());
    QCOMPARE(memo()->font().family(), QStringLiteral("Tempus Sans ITC"));
    QCOMPARE(memo()->font().pixelSize(), 21);
    // The document keeps a default font of its own beside the widget's, so both are compared.
    QCOMPARE(memo()->document()->defaultFont().pixelSize(), 21);
    QCOMPARE(memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo()->maxLength(), Limit);

    QCOMPARE(button()->text(), QStringLiteral("Traduci in ideogrammi"));
    QCOMPARE(button()->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(button()->font().pixelSize(), 19);

    // Wrapped, the sample needs more lines than fit: the bar is there and works.
    dialog->show();
    // isVisible() is true only while the window around the bar is shown too, hence the show()
    // before it.
    QVERIFY(memo()->verticalScrollBar()->isVisible());
    QVERIFY(memo()->verticalScrollBar()->maximum() > 0);
    dialog->hide();
}

void TestTextWindow::sampleText()
{
    const QString text = dialog->text();
    QVERIFY(text.startsWith(
        QStringLiteral("Se la città d'Erakleous risorgerà, il male scomparirà per sempre, ")));
    // Six lines mean five breaks, which make up ten of the characters in text.size().
    QCOMPARE(text.split(QStringLiteral("\r\n")).size(), 6);
    // Exactly fills the papyrus' 20 columns of 18 cells.
    QCOMPARE(AcceptedCount(text), 360);
    // Longer than the limit, yet kept whole; about 380 with CR LF breaks.
    QVERIFY2(text.size() > Limit && text.size() <= 390, qPrintable(QString::number(text.size())));
    // Holds with breaks in the text only because countedLength() takes each as two, just as CR LF
    // does in text().
    QCOMPARE(memo()->countedLength(), text.size());
    for (const QChar ch : QStringLiteral("àèéìù',.EP"))
        QVERIFY2(text.contains(ch), qPrintable(QString(ch)));
    // It stops in the middle of a word.
    QVERIFY(text.back().isLetter());
}

void TestTextWindow::memoTextJoinsLinesWithCrLf()
{
    // The two breaks in a row check that an empty line survives the joining.
    memo()->setPlainText(QStringLiteral("uno\ndue\n\ntre"));
    QCOMPARE(dialog->text(), QStringLiteral("uno\r\ndue\r\n\r\ntre"));
    memo()->clear();
    // An empty memo gives an empty string, not a lone CR LF.
    QCOMPARE(dialog->text(), QString());
}

void TestTextWindow::textAsTyped_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Cells the papyrus layout makes of the text; a plain blank fills one, while a line break or a
    // no-break space fills none.
    QTest::addColumn<int>("cells");

    // A no-break space is not a blank: the papyrus skips it.
    QTest::newRow("no-break space set")
        << Entry::SetByProgram << QStringLiteral("a\u00A0b") << QStringLiteral("a\u00A0b") << 2;
    QTest::newRow("no-break space typed")
        << Entry::Typed << QStringLiteral("a\u00A0b") << QStringLiteral("a\u00A0b") << 2;
    QTest::newRow("no-break space pasted")
        << Entry::Pasted << QStringLiteral("a\u00A0b") << QStringLiteral("a\u00A0b") << 2;
    QTest::newRow("plain blank") << Entry::Typed << QStringLiteral("a b") << QStringLiteral("a b") << 3;
    QTest::newRow("Enter") << Entry::Typed << QStringLiteral("a\nb") << QStringLiteral("a\r\nb") << 2;
    // textAsTyped() turns U+2028 in the input into Shift+Enter; the break must come out as CR LF,
    // the same as a plain Enter.
    QTest::newRow("Shift+Enter") << Entry::Typed << QStringLiteral("a\u2028b") << QStringLiteral("a\r\nb")
                                 << 2;
    QTest::newRow("pasted lone CR") << Entry::Pasted << QStringLiteral("a\rb") << QStringLiteral("a\r\nb")
                                    << 2;
    // Each pair is one break: two pairs stay two breaks and do not become four.
    QTest::newRow("pasted CR LF") << Entry::Pasted << QStringLiteral("a\r\n\r\nb")
                                  << QStringLiteral("a\r\n\r\nb") << 2;
    QTest::newRow("pasted line separator")
        << Entry::Pasted << QStringLiteral("a\u2028b") << QStringLiteral("a\r\nb") << 2;
    QTest::newRow("pasted paragraph separator")
        << Entry::Pasted << QStringLiteral("a\u2029b") << QStringLiteral("a\r\nb") << 2;
}

// What the papyrus is given is the text as typed, line breaks as CR LF.
void TestTextWindow::textAsTyped()
{
    QFETCH(Entry, entry);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(int, cells);

    // A new dialog already holds the sample text, which would otherwise stand in front of the
    // input.
    memo()->clear();
    switch (entry) {
    case Entry::SetByProgram: memo()->setPlainText(input); break;
    case Entry::Typed:
        for (const QChar ch : input) {
            if (ch == u'\n')
                QTest::keyClick(memo(), Qt::Key_Return);
            else if (ch == QChar::LineSeparator)
                QTest::keyClick(memo(), Qt::Key_Return, Qt::ShiftModifier);
            else
                QTest::keyClicks(memo(), QString(ch));
        }
        break;
    case Entry::Pasted:
        QGuiApplication::clipboard()->setText(input);
        // Reading the text back shows whether the platform keeps a clipboard at all; without one
        // the row is skipped, not failed.
        if (QGuiApplication::clipboard()->text() != input)
            QSKIP("No clipboard on this platform");
        memo()->paste();
        break;
    }
    const QString text = dialog->text();
    QCOMPARE(text, expected);
    // A view into the buffer of text, not a copy: text must stay alive and unchanged until
    // LayoutText() is done.
    const auto units
        = std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    QCOMPARE(int(nerumbo::LayoutText(units, 722).size()), cells);
}

void TestTextWindow::typing_data()
{
    // In `keys`, \n stands for the Enter key and \b for Backspace.
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("selectStart"); // -1: caret at the end, no selection
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    const QString a368 = Repeat(u'a', 368);
    QTest::newRow("empty memo stops at the limit")
        << QString() << -1 << 0 << Repeat(u'x', Limit + 10) << Repeat(u'x', Limit);
    // 368 and two letters make 370, so the third is refused; an accented letter counts as one
    // character, whatever its size in UTF-8.
    QTest::newRow("accented letters count one")
        << a368 << -1 << 0 << QStringLiteral("àèé") << a368 + QStringLiteral("àè");
    // The break counts two and brings 368 to 370, so the b after it is refused.
    QTest::newRow("line break takes the last two")
        << a368 << -1 << 0 << QStringLiteral("\nb") << a368 + QStringLiteral("\n");
    // 369 and a break would be 371, so Enter does nothing; the b still fits as the 370th
    // character.
    QTest::newRow("line break does not fit in one")
        << a368 + u'a' << -1 << 0 << QStringLiteral("\nb") << a368 + QStringLiteral("ab");
    // The first key replaces three characters with one, so two more fit.
    QTest::newRow("typing over a selection counts what it removes")
        << Repeat(u'a', Limit) << 10 << 3 << QStringLiteral("bcde")
        << Repeat(u'a', 10) + QStringLiteral("bcd") + Repeat(u'a', 357);
    // 370 less the selected one plus two for the break is 371: the key is refused and the selected
    // character must not be lost.
    QTest::newRow("enter over one character at the limit")
        << Repeat(u'a', Limit) << 0 << 1 << QStringLiteral("\n") << Repeat(u'a', Limit);
    // 370 less two plus two is 370 again, so the break goes in; 368 letters remain behind it.
    QTest::newRow("enter over two characters at the limit")
        << Repeat(u'a', Limit) << 0 << 2 << QStringLiteral("\n") << QStringLiteral("\n") + Repeat(u'a', 368);
    QTest::newRow("longer text takes nothing")
        << Repeat(u'a', 375) << -1 << 0 << QStringLiteral("xyz") << Repeat(u'a', 375);
    // Eight backspaces bring 375 down to 367; x, y and z fill it to 370 and w is refused.
    QTest::newRow("deleting from a longer text makes room once below the limit")
        << Repeat(u'a', 375) << -1 << 0 << QStringLiteral("\b\b\b\b\b\b\b\bxyzw")
        << Repeat(u'a', 367) + QStringLiteral("xyz");
}

void TestTextWindow::typing()
{
    QFETCH(QString, initial);
    QFETCH(int, selectStart);
    QFETCH(int, selectLength);
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    prepare(initial, selectStart, selectLength);
    // Keys go in one at a time, so the limit is applied afresh to each, with the text the earlier
    // ones left.
    for (const QChar key : keys) {
        if (key == u'\n')
            QTest::keyClick(memo(), Qt::Key_Return);
        else if (key == u'\b')
            QTest::keyClick(memo(), Qt::Key_Backspace);
        else
            // keyClicks() only knows Latin-1 keys by their ASCII names; send
            // the text itself so that accented letters arrive as typed.
            QTest::sendKeyEvent(QTest::Click, memo(), Qt::Key_unknown, QString(key), Qt::NoModifier);
    }
    // toPlainText() gives a break as a single \n, so a full memo with one break compares as 369
    // characters.
    QCOMPARE(memo()->toPlainText(), expected);
    // Enter at the limit must not reach the dialog as a default-button press.
    QVERIFY(!dialog->isVisible() || dialog->result() == 0);
}

void TestTextWindow::paste_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("selectStart");
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");

    const QString a360 = Repeat(u'a', 360);
    // Ten of the fourteen letters fit: 360 + 10 = 370.
    QTest::newRow("cut to what fits")
        << a360 << -1 << 0 << QStringLiteral("bcdefghijklmno") << a360 + QStringLiteral("bcdefghijk");
    QTest::newRow("fits whole") << QStringLiteral("ab") << 1 << 0 << QStringLiteral("XY")
                                << QStringLiteral("aXYb");
    // x makes 369 and the break would need two more. The paste ends there: y is left out too,
    // though it alone would have fitted.
    QTest::newRow("line break not split")
        << Repeat(u'a', 368) << -1 << 0 << QStringLiteral("x\ny") << Repeat(u'a', 368) + u'x';
    // 366 + p + CR LF + q = 370, so the second break and the r are dropped; the memo shows the
    // break it kept as \n.
    QTest::newRow("CR LF from other programs counts two") << Repeat(u'a',
        366) << -1 << 0 << QStringLiteral("p\r\nq\r\nr") << Repeat(u'a', 366) + QStringLiteral("p\nq");
    // Taking out five of 370 leaves room for five of the nine pasted letters: 10 + 5 + 355 = 370.
    QTest::newRow("replacing a selection") << Repeat(u'a', Limit) << 10 << 5 << QStringLiteral("XYZXYZXYZ")
                                           << Repeat(u'a', 10) + QStringLiteral("XYZXY") + Repeat(u'a', 355);
    QTest::newRow("full memo takes nothing")
        << Repeat(u'a', Limit) << -1 << 0 << QStringLiteral("b") << Repeat(u'a', Limit);
    // Without the two selected characters there would still be 373, over the limit, so nothing is
    // pasted and nothing is removed.
    QTest::newRow("nothing fits: the selection stays")
        << Repeat(u'a', 375) << 0 << 2 << QStringLiteral("bcd") << Repeat(u'a', 375);
    // 375 less 20 is 355, which leaves room for 15 of the 30 letters.
    QTest::newRow("longer text: a big selection makes room")
        << Repeat(u'a', 375) << 0 << 20 << Repeat(u'b', 30) << Repeat(u'b', 15) + Repeat(u'a', 355);
}

void TestTextWindow::paste()
{
    QFETCH(QString, initial);
    QFETCH(int, selectStart);
    QFETCH(int, selectLength);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);

    QGuiApplication::clipboard()->setText(clipboard);
    if (QGuiApplication::clipboard()->text() != clipboard)
        QSKIP("No clipboard on this platform");
    prepare(initial, selectStart, selectLength);
    memo()->paste();
    QCOMPARE(memo()->toPlainText(), expected);
}

void TestTextWindow::otherInput_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("text");

    QTest::newRow("drop") << Route::Drop << Repeat(u'd', 20);
    QTest::newRow("drop with breaks") << Route::Drop << QStringLiteral("dd\r\ndd\r\ndd");
    QTest::newRow("input method") << Route::InputMethod << Repeat(u'è', 20);
}

void TestTextWindow::otherInput()
{
    QFETCH(Route, route);
    QFETCH(QString, text);

    // Leaves room for five: the texts of 20 are cut to five characters, and the one with breaks to
    // dd, a break and one d.
    prepare(Repeat(u'a', 365), -1, 0);
    if (route == Route::Drop) {
        // Drops only reach a window on the screen.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QMimeData data;
        data.setText(text);
        // The drop point is taken from the caret, so the caret at the end of the text has to be
        // inside the viewport.
        memo()->ensureCursorVisible();
        const QPoint end = memo()->cursorRect().center();
        // A drop arrives after the drag has entered and moved over the memo.
        QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(memo()->viewport(), &enter);
        QDragMoveEvent move(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(memo()->viewport(), &move);
        QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(memo()->viewport(), &drop);
        QVERIFY(drop.isAccepted());
    } else {
        QInputMethodEvent compose;
        compose.setCommitString(text);
        // Composed text is sent to the memo itself, while the drag events above go to its
        // viewport.
        QCoreApplication::sendEvent(memo(), &compose);
    }
    const QString result = memo()->toPlainText();
    QVERIFY2(result.startsWith(Repeat(u'a', 365)), qPrintable(result.right(20)));
    QCOMPARE(memo()->countedLength(), Limit);
    // No exact size here: with one break kept, the counted 370 are only 369 characters in
    // toPlainText().
    QVERIFY(result.size() > 365);
}

void TestTextWindow::closing_data()
{
    QTest::addColumn<CloseBy>("closeBy");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("translates");

    QTest::newRow("button") << CloseBy::Button << int(QDialog::Accepted) << true;
    QTest::newRow("reject") << CloseBy::Reject << int(QDialog::Rejected) << false;
    QTest::newRow("title bar") << CloseBy::TitleBar << int(QDialog::Rejected) << false;
}

void TestTextWindow::closing()
{
    QFETCH(CloseBy, closeBy);
    QFETCH(int, result);
    QFETCH(bool, translates);

    nerumbo::PapyrusWindow papyrus;
    papyrus.resize(1080, 722);
    // Connected before the recorder below; Qt calls the slots of a signal in the order they were
    // connected.
    connect(
        dialog.get(), &nerumbo::TextWindow::translateRequested, &papyrus, &nerumbo::PapyrusWindow::translate);
    const QString text = dialog->text();
    QStringList requested;
    connect(dialog.get(), &nerumbo::TextWindow::translateRequested, this,
        [&requested](const QString& asked) { requested << asked; });

    bool textSeenByRun = false;
    // exec() does not return until the dialog closes, so the action is queued first and runs
    // inside the modal loop.
    QTimer::singleShot(0, dialog.get(), [&] {
        switch (closeBy) {
        case CloseBy::Button: QTest::mouseClick(button(), Qt::LeftButton); break;
        case CloseBy::Reject: dialog->reject(); break;
        case CloseBy::TitleBar: dialog->close(); break;
        }
        // The papyrus is written before the modal display ends.
        textSeenByRun = !papyrus.cells().empty();
    });
    // A stuck modal loop would hang the test; end it as a failure instead.
    QTimer::singleShot(5000, dialog.get(), [&] { dialog->done(-1); });
    // If the five-second timer had to end the loop, this is -1, which matches neither expected
    // result.
    const int shown = dialog->exec();

    QCOMPARE(shown, result);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(textSeenByRun, translates);
    if (translates) {
        QCOMPARE(requested, QStringList {text});
        // The untouched sample text fills 360 cells.
        QCOMPARE(papyrus.cells().size(), std::size_t(360));
    } else {
        QVERIFY(requested.isEmpty());
        QVERIFY(papyrus.cells().empty());
    }

    // The text stays for the next opening.
    QTimer::singleShot(0, dialog.get(), [&] { dialog->reject(); });
    dialog->exec();
    QCOMPARE(dialog->text(), text);
}

void TestTextWindow::buttonWithoutPapyrus()
{
    dialog->show();
    // Nothing is connected to translateRequested here; the click must still close the window as
    // accepted. click() returns after the button's slots have run, so the result can be checked at
    // once.
    button()->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestTextWindow)
#include "tst_textwindow.moc"
