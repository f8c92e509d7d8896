/*
 * Checks three things through QtTest: the arithmetic that turns client pixels into printer pixels,
 * the page drawn from a papyrus scene, and the setup dialog that changes a printer. The page tests
 * build a small synthetic scene, print it to a PDF in a shared temporary folder, then render that
 * PDF back at the same resolution and measure where the colours landed. The failure tests feed
 * unusable destinations and then reuse the same printer object. The dialog test queues its
 * interaction before opening the dialog, because the call blocks while the dialog is modal.
 */
#include "PapyrusScene.h"
#include "PdfCheck.h"
#include "PrintSetupDialog.h"
#include "Printing.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

using nerumbo::Error;
using nerumbo::PrintedSize;
using nerumbo::PrintPapyrus;
using nerumbo::RunPrintSetup;

namespace {

const QColor Beige(233, 205, 149);
const QColor Blue(20, 40, 220);

// A small stand-in for the papyrus, 240 × 160: a beige background with a
// blue patch at (20, 30) of 40 × 40, a rule across the right edge and one
// wholly outside the client area.
nerumbo::PapyrusScene Scene(bool backgroundShown, QSize client = {240, 160})
{
    nerumbo::PapyrusScene scene;
    scene.client = client;
    if (backgroundShown) {
        QImage picture(client, QImage::Format_RGB32);
        picture.fill(Beige);
        // The painter has to end before the image is handed on, since an image should not be read
        // or copied while a painter is still active on it.
        QPainter painter(&picture);
        painter.fillRect(QRect(20, 30, 40, 40), Blue);
        painter.end();
        scene.background = nerumbo::PapyrusBackground::FromPicture(nerumbo::Picture(picture));
    }
    // The first rule spans x 220 to 260, so a client 240 wide keeps its left 20 pixels. With the
    // 120 × 60 client of the resize test both rules start outside and leave no mark.
    scene.rules = {QRect(220, 100, 40, 40), QRect(300, 10, 30, 30)};
    return scene;
}

std::unique_ptr<QPrinter> PdfPrinter(const QString& fileName, int dpi)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // In this order: an empty name would switch back to the native format.
    printer->setOutputFileName(fileName);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(dpi);
    printer->setPageSize(QPageSize(QPageSize::A6));
    // Left and top margins differ on purpose of the checks: 12 mm and 7 mm give an origin whose x
    // and y cannot be confused. The 240 × 160 client is 63.5 × 42.3 mm at 96 dpi and so fits
    // inside the A6 margins.
    printer->setPageMargins(QMarginsF(12, 7, 5, 5), QPageLayout::Millimeter);
    return printer;
}

// Runs `action` on the print dialog once it is up and modal.
void WhenModal(std::function<void(QPrintDialog&)> action)
{
    // The zero timer fires from the event loop, which here is the one the modal dialog runs, so
    // this must be called before the dialog opens. The action is captured by value because the
    // parameter is gone by then.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        QVERIFY2(dialog, "the print dialog is not the active modal window");
        // A failed check inside the action returns from the action alone; control comes back here
        // and the dialog is still closed.
        action(*dialog);
        // A failed check returns early: close the dialog so the test goes on.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The tolerance is inclusive, and a failure returns from the calling function. Both values appear
// twice in the expansion, so pass expressions without side effects.
#define QCOMPARE_NEAR(actual, expected, tolerance)                                                           \
    QVERIFY2(std::abs((actual) - (expected)) <= (tolerance),                                                 \
        qPrintable(QStringLiteral("%1 is %2, expected %3").arg(#actual).arg(actual).arg(expected)))

} // namespace

// QtTest runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, which supplies its rows.
class TestPrinting : public QObject {
    Q_OBJECT
private slots:
    void printedSize_data();
    void printedSize();
    void printsTheClientArea_data();
    void printsTheClientArea();
    void printsAResizedWindow();
    void failures_data();
    void failures();
    void setupDialog_data();
    void setupDialog();

private:
    // Shared by the tests and deleted with its contents when the object goes, so file names must
    // not clash between tests that expect different contents.
    QTemporaryDir m_dir;
};

void TestPrinting::printedSize_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("dpiX");
    QTest::addColumn<int>("dpiY");
    QTest::addColumn<QSize>("printed");

    // Expected sizes are client · dpi / 96 with halves rounded up: 722 · 600 / 96 = 4512.5 gives
    // 4513.
    QTest::newRow("designed window, 600 dpi") << QSize(1080, 722) << 600 << 600 << QSize(6750, 4513);
    QTest::newRow("300 dpi") << QSize(1080, 722) << 300 << 300 << QSize(3375, 2256);
    QTest::newRow("1200 dpi") << QSize(1080, 722) << 1200 << 1200 << QSize(13500, 9025);
    QTest::newRow("screen resolution") << QSize(1080, 722) << 96 << 96 << QSize(1080, 722);
    QTest::newRow("72 dpi, half up") << QSize(1080, 722) << 72 << 72 << QSize(810, 542);
    QTest::newRow("odd dpi") << QSize(1080, 722) << 203 << 203 << QSize(2284, 1527);
    // Width follows the first resolution and height the second: 1080 · 12.5 = 13500, while 722 ·
    // 6.25 = 4512.5 becomes 4513.
    QTest::newRow("own dpi per axis") << QSize(1080, 722) << 1200 << 600 << QSize(13500, 4513);
    // 0.5 becomes 1 and 2.5 becomes 3; rounding halves to the even number would give 0 and 2.
    QTest::newRow("halves") << QSize(1, 5) << 48 << 48 << QSize(1, 3);
    QTest::newRow("just under a half") << QSize(47, 47) << 1 << 1 << QSize(0, 0);
    QTest::newRow("just over a half") << QSize(49, 145) << 1 << 1 << QSize(1, 2);
    QTest::newRow("empty") << QSize(0, 0) << 600 << 600 << QSize(0, 0);
    // The product 1000000 · 9600 is 9.6 billion, beyond a 32-bit int, although the result after
    // dividing by 96 fits.
    QTest::newRow("no overflow") << QSize(1000000, 3) << 9600 << 9600 << QSize(100000000, 300);
}

void TestPrinting::printedSize()
{
    QFETCH(QSize, client);
    QFETCH(int, dpiX);
    QFETCH(int, dpiY);
    QFETCH(QSize, printed);
    QCOMPARE(PrintedSize(client, dpiX, dpiY), printed);
}

void TestPrinting::printsTheClientArea_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("backgroundShown");
    QTest::addColumn<QColor>("fill"); // what shows where nothing is drawn

    QTest::newRow("background shown, 600 dpi") << 600 << true << Beige;
    QTest::newRow("background hidden, 300 dpi") << 300 << false << QColor(Qt::white);
    QTest::newRow("background shown, odd dpi") << 203 << true << Beige;
}

void TestPrinting::printsTheClientArea()
{
    QFETCH(int, dpi);
    QFETCH(bool, backgroundShown);
    QFETCH(QColor, fill);

    const QString pdf = m_dir.filePath(QStringLiteral("client-%1.pdf").arg(dpi));
    const auto printer = PdfPrinter(pdf, dpi);
    // Top left of the printable area in pixels at the print resolution. The page is rendered at
    // the same resolution, so these coordinates apply to the image directly.
    const QPoint origin = printer->pageLayout().paintRectPixels(dpi).topLeft();
    // Unequal, non-zero offsets make a print that ignores the margins or swaps the axes miss the
    // positions checked below.
    QVERIFY(origin.x() > 0 && origin.y() > 0 && origin.x() != origin.y());

    PrintPapyrus(Scene(backgroundShown), *printer);

    QCOMPARE(pdfcheck::PageCount(pdf), 1);
    const QImage page = pdfcheck::RenderFirstPage(pdf, dpi);
    QVERIFY(!page.isNull());
    // Client pixel (x, y) lands at origin + (x, y) · dpi / 96.
    const auto at
        = [&](double x, double y) { return origin + QPoint(qRound(x * dpi / 96), qRound(y * dpi / 96)); };
    const QSize printed = PrintedSize({240, 160}, dpi, dpi);

    const QRect blue = pdfcheck::BoundsOf(page, Blue);
    if (backgroundShown) {
        // The picture goes to the page at its own resolution, and the page's
        // renderer smooths its edges over up to one of its pixels.
        const int edge = qCeil(dpi / 96.0) + 2;
        // At 600 dpi the tolerance is 7 + 2 = 9 pixels, and the patch's left edge is expected 20 ·
        // 6.25 = 125 pixels right of the origin.
        QCOMPARE_NEAR(blue.left(), at(20, 30).x(), edge);
        QCOMPARE_NEAR(blue.top(), at(20, 30).y(), edge);
        // QRect::right() is the last pixel inside, hence the + 1 to compare with the exclusive
        // edge at 20 + 40 = 60.
        QCOMPARE_NEAR(blue.right() + 1, at(60, 70).x(), edge);
        QCOMPARE_NEAR(blue.bottom() + 1, at(60, 70).y(), edge);
    } else {
        QVERIFY(blue.isNull());
    }

    // The rule across the right edge is cut at the edge of the client area,
    // and the one outside it is not printed.
    const QRect black = pdfcheck::BoundsOf(page, Qt::black, 40);
    QCOMPARE_NEAR(black.left(), at(220, 100).x(), 2);
    QCOMPARE_NEAR(black.top(), at(220, 100).y(), 2);
    QCOMPARE_NEAR(black.right() + 1, origin.x() + printed.width(), 2);
    QCOMPARE_NEAR(black.bottom() + 1, at(240, 140).y(), 2);

    // Both sample points lie clear of the blue patch and the rules, so they show the background or
    // bare paper.
    QVERIFY(pdfcheck::Near(page.pixelColor(at(150, 60)), fill, 12));
    QVERIFY(pdfcheck::Near(page.pixelColor(at(110, 120)), fill, 12));
    // On white paper the extent of the client area leaves no ink to measure, so its bounds are
    // checked only with the background shown.
    if (fill != Qt::white) {
        const QRect ink = pdfcheck::InkBounds(page);
        QCOMPARE_NEAR(ink.left(), origin.x(), 2);
        QCOMPARE_NEAR(ink.top(), origin.y(), 2);
        QCOMPARE_NEAR(ink.width(), printed.width(), 2);
        QCOMPARE_NEAR(ink.height(), printed.height(), 2);
    }
}

void TestPrinting::printsAResizedWindow()
{
    const QString pdf = m_dir.filePath(QStringLiteral("resized.pdf"));
    const auto printer = PdfPrinter(pdf, 600);
    const QPoint origin = printer->pageLayout().paintRectPixels(600).topLeft();

    PrintPapyrus(Scene(true, {120, 60}), *printer);

    const QRect ink = pdfcheck::InkBounds(pdfcheck::RenderFirstPage(pdf, 600));
    QCOMPARE_NEAR(ink.left(), origin.x(), 2);
    QCOMPARE_NEAR(ink.top(), origin.y(), 2);
    // 120 · 600 / 96 = 750 and 60 · 600 / 96 = 375: the print follows the scene's client size, not
    // the default 240 × 160.
    QCOMPARE_NEAR(ink.width(), 750, 2);
    QCOMPARE_NEAR(ink.height(), 375, 2);
}

void TestPrinting::failures_data()
{
    QTest::addColumn<QString>("fileName"); // PDF output
    QTest::addColumn<QString>("message"); // %1: the test's folder

    // PdfPrinter sets the format after the name, so this row has PDF output with an empty file
    // name.
    QTest::newRow("no printer, nowhere to write") << ""
                                                  << "Nessuna stampante disponibile.";
    QTest::newRow("file in a missing folder")
        << "no-such-folder/out.pdf"
        << "Impossibile stampare in \"%1/no-such-folder/out.pdf\": la cartella non esiste.";
    QTest::newRow("file is a folder") << "folder.pdf"
                                      << "Impossibile stampare in \"%1/folder.pdf\": è una cartella.";
}

void TestPrinting::failures()
{
    QFETCH(QString, fileName);
    QFETCH(QString, message);

    const nerumbo::PapyrusScene scene = Scene(true);
    // The empty name is kept empty, because joining it to the folder would yield a non-empty path.
    const QString path = fileName.isEmpty() ? QString() : m_dir.filePath(fileName);
    if (fileName == QLatin1String("folder.pdf"))
        QVERIFY(QDir(m_dir.path()).mkpath(fileName));
    const auto printer = PdfPrinter(path, 300);
    try {
        PrintPapyrus(scene, *printer);
        QFAIL("printed without a working printer");
    } catch (const Error& error) {
        // Only messages with a place marker go through arg(), which warns when there is nothing to
        // replace.
        QCOMPARE(QString::fromStdString(error.what()),
            message.contains(QLatin1String("%1")) ? message.arg(m_dir.path()) : message);
    }
    // Holds for a missing path and for the folder row alike, since a directory is not a file.
    if (!path.isEmpty())
        QVERIFY(!QFileInfo(path).isFile());
    // The printer is free again: a later print to a good file works.
    printer->setOutputFileName(m_dir.filePath(QStringLiteral("after-failure.pdf")));
    PrintPapyrus(scene, *printer);
    QCOMPARE(pdfcheck::PageCount(printer->outputFileName()), 1);
}

void TestPrinting::setupDialog_data()
{
    QTest::addColumn<bool>("toQueue"); // pick the first print queue instead of the file
    QTest::addColumn<bool>("accept");
    QTest::newRow("file, accepted") << false << true;
    QTest::newRow("queue, accepted") << true << true;
    QTest::newRow("queue, cancelled") << true << false;
}

void TestPrinting::setupDialog()
{
    QFETCH(bool, toQueue);
    QFETCH(bool, accept);

    const QStringList queues = QPrinterInfo::availablePrinterNames();
    if (toQueue && queues.isEmpty())
        QSKIP("no print queue to choose (scripts/start-cups.sh adds one)");

    QWidget parent;
    const QString before = m_dir.filePath(QStringLiteral("before.pdf"));
    const QString typed = m_dir.filePath(QStringLiteral("typed.pdf"));
    const auto printer = PdfPrinter(before, 300);
    // A setting the dialog test does not touch, used at the end to see that the page layout
    // survives.
    printer->setPageOrientation(QPageLayout::Landscape);
    bool seen = false;
    // Queued before RunPrintSetup; the captured locals stay alive while that call runs the dialog.
    WhenModal([&](QPrintDialog& dialog) {
        seen = true;
        QCOMPARE(dialog.objectName(), QString("DialogoStampa"));
        QCOMPARE(dialog.parentWidget(), &parent);
        auto* destinations = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(destinations && file);
        // The dialog opens on the earlier choice.
        QCOMPARE(destinations->currentText(), QString("Print to File (PDF)"));
        QCOMPARE(file->text(), before);
        if (toQueue)
            destinations->setCurrentIndex(0);
        else
            file->setText(typed);
        if (accept)
            dialog.accept();
        else
            dialog.reject();
    });

    QCOMPARE(RunPrintSetup(*printer, &parent), accept);
    // Without this, a run in which the action never started would pass its dialog checks
    // unnoticed.
    QVERIFY(seen);
    QVERIFY(parent.findChildren<QPrintDialog*>().isEmpty());
    // Only a confirmed choice reaches the printer; a cancelled one leaves it as it was.
    if (accept && toQueue) {
        QCOMPARE(printer->outputFormat(), QPrinter::NativeFormat);
        QCOMPARE(printer->printerName(), queues.first());
    } else {
        // Reached by the accepted file, which must now be the typed one, and by the cancelled
        // queue, where the earlier file must remain although the dialog had moved to a queue.
        QCOMPARE(printer->outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(printer->outputFileName(), accept ? typed : before);
        QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Landscape);
    }
}

// Supplies main() with the application object the widgets need; the moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
