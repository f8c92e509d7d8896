/*
 * Checks the window that writes one name and the window that takes a list of names by what a user
 * meets: the report text, the buttons enabled and the files saved. The report tests are tables: Qt
 * Test runs the slot once for each row of its _data twin, with a new window each time. The other
 * tests carry one window through steps whose order matters, since later checks rest on the state
 * left by earlier ones. Widgets are looked up by object name, so renaming one breaks these tests
 * only when they run.
 */
#include "CartoucheWindow.h"
#include "ClassSheetsWindow.h"
#include "PapyrusWindow.h"
#include "PdfCheck.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using nerumbo::CartoucheWindow;
using nerumbo::ClassSheetsWindow;
using nerumbo::PapyrusWindow;

class TestCartoucheWindows : public QObject {
    Q_OBJECT
private slots:
    void cartoucheStartsWithTheTextsFirstLine();
    void cartoucheReport_data();
    void cartoucheReport();
    void cartoucheSaves();
    void sheetsReport_data();
    void sheetsReport();
    void sheetsFromFileAndSaved();
};

void TestCartoucheWindows::cartoucheStartsWithTheTextsFirstLine()
{
    PapyrusWindow papyrus;
    // Blanks on both sides and a CR LF end the first line here, so the name expected below,
    // "Giulia", proves that the line is both cut and trimmed.
    papyrus.translate(QStringLiteral("  Giulia \r\nseconda riga"));
    papyrus.findChild<QAction*>(QStringLiteral("cartiglio1"))->trigger();
    auto* window = papyrus.findChild<CartoucheWindow*>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->name(), QStringLiteral("Giulia"));
    QVERIFY(window->layout().has_value());
    const QPixmap vertical = window->findChild<QLabel*>(QStringLiteral("anteprima"))->pixmap();
    QVERIFY(!vertical.isNull() && vertical.height() > vertical.width());
    // The preview follows the orientation at once.
    window->findChild<QRadioButton*>(QStringLiteral("orizzontale"))->setChecked(true);
    const QPixmap horizontal = window->findChild<QLabel*>(QStringLiteral("anteprima"))->pixmap();
    QVERIFY(horizontal.width() > horizontal.height());
    // A name the user typed stays when the window opens again.
    window->setName(QStringLiteral("Marco"));
    window->hide();
    // The papyrus text still starts with "Giulia", so a window that filled in its name again on
    // opening would fail the next check.
    papyrus.findChild<QAction*>(QStringLiteral("cartiglio1"))->trigger();
    QCOMPARE(window->name(), QStringLiteral("Marco"));
}

void TestCartoucheWindows::cartoucheReport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("report");
    QTest::newRow("plain") << "Giulia" << true << "";
    // A report does not by itself mean refusal: without the ë, "Zo" is left to write, so the
    // buttons stay enabled.
    QTest::newRow("dropped") << "Zoë" << true << "Tralasciati i caratteri senza geroglifico: ë";
    // The blank counts too: 15 letters, 1 blank and 9 letters make 25, one over the limit.
    QTest::newRow("too long")
        << "Mariaclementina francesca" << false
        << "Nome troppo lungo per un cartiglio: 25 caratteri da scrivere, al massimo 24.";
    QTest::newRow("nothing") << "42" << false << "Scrivere un nome con almeno una lettera.";
}

void TestCartoucheWindows::cartoucheReport()
{
    QFETCH(QString, name);
    QFETCH(bool, writable);
    QFETCH(QString, report);
    CartoucheWindow window;
    window.setName(name);
    QCOMPARE(window.report(), report);
    QCOMPARE(window.layout().has_value(), writable);
    for (const char* button : {"salva", "stampa", "copia"})
        QCOMPARE(window.findChild<QPushButton*>(QLatin1String(button))->isEnabled(), writable);
}

void TestCartoucheWindows::cartoucheSaves()
{
    QTemporaryDir dir;
    CartoucheWindow window;
    window.setName(QStringLiteral("Giulia"));
    const QString pdf = dir.filePath(QStringLiteral("giulia.pdf"));
    window.saveTo(pdf);
    QCOMPARE(pdfcheck::PageCount(pdf), 1);
    const QString png = dir.filePath(QStringLiteral("giulia.png"));
    window.saveTo(png);
    QVERIFY(!QImage(png).isNull());
}

void TestCartoucheWindows::sheetsReport_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("report");
    // An empty list disables the buttons but gives no message, unlike a cartouche name with no
    // letters.
    QTest::newRow("empty box") << "" << false << "";
    // The empty line and the final line end add no names, so the count is 2.
    QTest::newRow("two") << "Giulia\n\nMarco\n" << true << "2 nomi.";
    QTest::newRow("one") << "Giulia" << true << "1 nome: 3 pagine.";
    QTest::newRow("dropped") << "Zoë\nUgo" << true
                             << "2 nomi. Tralasciati i caratteri senza geroglifico: «Zoë» (ë).";
    // One name too long blocks the whole list, although "Ugo" fits. The report counts lines from
    // 1.
    QTest::newRow("too long")
        << "Ugo\nMariaclementina francesca" << false
        << "L'elenco dei nomi: il nome «Mariaclementina francesca» (riga 2) ha più di 24 caratteri "
           "da scrivere.";
}

void TestCartoucheWindows::sheetsReport()
{
    QFETCH(QString, names);
    QFETCH(bool, writable);
    QFETCH(QString, report);
    ClassSheetsWindow window;
    window.setNames(names);
    QCOMPARE(window.report(), report);
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("salva"))->isEnabled(), writable);
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("stampa"))->isEnabled(), writable);
}

void TestCartoucheWindows::sheetsFromFileAndSaved()
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("classe.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Four lines give three names: the heading is not a pupil, and the quotes keep "Rossi, Anna"
    // together despite its comma.
    file.write("Nome\n\"Rossi, Anna\"\nUgo\nBea\n");
    // Closing flushes the buffered bytes, which openFile() needs because it reads the file by its
    // path.
    file.close();
    ClassSheetsWindow window;
    window.openFile(csv);
    QCOMPARE(window.list().Names.size(), std::size_t(3));
    QVERIFY(window.report().startsWith(QStringLiteral("3 nomi.")));
    const QString pdf = dir.filePath(QStringLiteral("classe.pdf"));
    window.saveTo(pdf);
    // Three pupils, the key and the alphabet.
    QCOMPARE(pdfcheck::PageCount(pdf), 5);

    // A file that is not UTF-8 is refused and the box keeps what it had.
    const QString latin1 = dir.filePath(QStringLiteral("latin1.txt"));
    QFile bad(latin1);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // In UTF-8 the byte F2 opens a four-byte sequence, and a line feed cannot continue it, so the
    // file is invalid.
    bad.write("Niccol\xF2\n");
    bad.close();
    QVERIFY_THROWS_EXCEPTION(std::exception, window.openFile(latin1));
    QCOMPARE(window.list().Names.size(), std::size_t(3));
}

QTEST_MAIN(TestCartoucheWindows)
#include "tst_cartouchewindows.moc"
