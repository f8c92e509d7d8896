// The papyrus' background, print, save and copy commands as the user runs
// them from the menu: through the real dialogs, the error report and the
// print path.

#include "Application.h"
#include "BackgroundView.h"
#include "CellLayer.h"
#include "CreateWindows.h"
#include "LargePng.h"
#include "OpenPictureDialog.h"
#include "PaintPapyrus.h"
#include "PapyrusExport.h"
#include "PapyrusWindow.h"
#include "PdfCheck.h"
#include "Picture.h"
#include "PictureLoader.h"
#include "PictureSamples.h"
#include "SaveImageDialog.h"
#include "StandInFonts.h"
#include "WorkerHold.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A photo long to decode: a load of it is still running when a test acts.
const QSize LargeSize(8000, 6000);

// Answers the modal windows a command opens, in turn, from inside their own
// event loops: the open-picture, print and save dialogs, the questions those
// ask, and the error report.
class ModalDriver {
public:
    std::function<void(nerumbo::OpenPictureDialog&)> onOpenPicture;
    std::function<void(QPrintDialog&)> onPrint;
    std::function<void(nerumbo::SaveImageDialog&)> onSaveImage;
    /// Any message box other than the error report; without it, such a box fails the test.
    std::function<void(QMessageBox&)> onQuestion;

    QString reportCaption;
    QString reportText;
    QMessageBox::Icon reportIcon = QMessageBox::NoIcon;
    Qt::TextFormat reportFormat = Qt::AutoText;
    int reports = 0;

    ModalDriver()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        m_answering.removeAll(nullptr);
        // A dialog being answered is not answered again while it closes; one
        // that is shown again later (the save dialog is kept) is answered anew.
        if (!modal || !modal->isVisible() || m_answering.contains(modal))
            return;
        m_answering.append(modal);
        // Answered from a call of its own: a window that a handler opens in
        // turn (a question) is then seen by the polling timer, which Qt does
        // not run again while its own call is still on the stack.
        QTimer::singleShot(0, modal, [this, modal] {
            handle(modal);
            m_answering.removeAll(modal);
        });
    }

    void handle(QWidget* modal)
    {
        if (auto* open = qobject_cast<nerumbo::OpenPictureDialog*>(modal)) {
            if (onOpenPicture)
                onOpenPicture(*open);
        } else if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
            if (onPrint)
                onPrint(*print);
        } else if (auto* save = qobject_cast<nerumbo::SaveImageDialog*>(modal)) {
            if (onSaveImage)
                onSaveImage(*save);
        } else if (auto* question = qobject_cast<QMessageBox*>(modal);
                   question && question->objectName() != QLatin1String("ErrorReport") && onQuestion) {
            onQuestion(*question);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ++reports;
            reportCaption = box->windowTitle();
            reportText = box->text();
            reportIcon = box->icon();
            reportFormat = box->textFormat();
            QCOMPARE(box->objectName(), QStringLiteral("ErrorReport"));
        }
        // Whatever a handler did or failed to check, the window must close.
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
            dialog->reject();
    }

    QTimer m_timer;
    QList<QPointer<QWidget>> m_answering;
};

// Saves and prints are written on the output thread: the test goes on once
// every one asked for has ended (its error, if any, reported and answered).
#define WaitForOutput() QTRY_VERIFY_WITH_TIMEOUT(!Papyrus->writingOutput(), 60000)

void ChooseFile(nerumbo::OpenPictureDialog& dialog, const QString& path)
{
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

void PrintToFile(QPrintDialog& dialog, const QString& path)
{
    auto* destinations = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    QVERIFY(destinations && file);
    destinations->setCurrentIndex(destinations->count() - 1);
    file->setText(path);
    dialog.accept();
}

// Types a name into the save dialog after choosing a type (choosing a type
// rewrites the extension typed before it), and confirms.
void SaveAs(nerumbo::SaveImageDialog& dialog, int type, const QString& path)
{
    dialog.selectNameFilter(nerumbo::SaveImageDialog::FileTypes().at(type));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// A plain picture of one colour, as PNG bytes.
QByteArray Png(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return nerumbo::samples::Encode(image, "png");
}

// Counts the ticks of a 10 ms timer and the papyrus' repaints, asking for
// one at every tick: both stop while the window's thread is held up.
class Liveliness : public QObject {
public:
    explicit Liveliness(QWidget& window)
    {
        // The papyrus is painted by the layer of cells that covers it.
        auto* cells = window.findChild<nerumbo::CellLayer*>();
        QVERIFY(cells);
        connect(cells, &nerumbo::CellLayer::painted, this, [this] { ++paints; });
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this, cells] {
            ++ticks;
            cells->update();
        });
        m_timer.start();
    }

    int ticks = 0;
    int paints = 0;

private:
    QTimer m_timer;
};

// The window under test, made afresh for each test.
std::unique_ptr<nerumbo::PapyrusWindow> Papyrus;

QAction* MenuAction(const char* name)
{
    return Papyrus->findChild<QAction*>(QString::fromLatin1(name));
}

QImage Grab()
{
    return Papyrus->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A point of the background clear of separators and cells.
constexpr QPoint OpenPapyrus(20, 400);

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void changeBackground_data();
    void changeBackground();
    void loadKeepsTheWindowGoing();
    void latestChoiceWins_data();
    void latestChoiceWins();
    void commandsDuringALoad_data();
    void commandsDuringALoad();
    void closedDuringALoad_data();
    void closedDuringALoad();
    void transparentPartsShowWhite_data();
    void transparentPartsShowWhite();
    void printsThePapyrus();
    void cancelledPrintWritesNothing();
    void saveImage_data();
    void saveImage();
    void savesRunWhileTheWindowGoesOn();
    void saveImageReopensWhereItWorked();
    void printOffersAFileName();
    void copyPutsPictureAndText_data();
    void copyPutsPictureAndText();
    void keysOpenTheirCommands_data();
    void keysOpenTheirCommands();

private:
    QString write(const QString& name, const QByteArray& bytes);
    /// A picture file large enough that decoding it takes a while.
    QString largePicture();

    QTemporaryDir m_dir;
};

void TestCommands::initTestCase()
{
    nerumbo::RegisterStandInFonts(); // as the program does at start
    QVERIFY(m_dir.isValid());
}

void TestCommands::init()
{
    Papyrus = nerumbo::CreateWindows();
    Papyrus->show();
    QVERIFY(QTest::qWaitForWindowExposed(Papyrus.get()));
}

void TestCommands::cleanup()
{
    Papyrus.reset();
}

QString TestCommands::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestCommands::changeBackground_data()
{
    QTest::addColumn<QString>("fileName"); // empty: the user cancels
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shown"); // the background's state before the command
    QTest::addColumn<QString>("report"); // empty: loaded without a report

    QImage red(16, 12, QImage::Format_RGB32);
    red.fill(QColor(200, 20, 30));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }

    QTest::newRow("picture loaded") << "red.png" << png << true << "";
    QTest::newRow("loaded while hidden stays hidden") << "red2.png" << png << false << "";
    QTest::newRow("cancelled") << "" << QByteArray() << true << "";
    QTest::newRow("corrupt bitmap") << "bad.bmp" << QByteArray("BM not really a bitmap") << true
                                    << "Bitmap image is not valid.";
    QTest::newRow("png named bmp") << "png.bmp" << png << true << "Bitmap image is not valid.";
    QTest::newRow("unknown type, no full stop added")
        << "photo.webp" << png << false << "Unknown picture file extension (.webp)";
    QTest::newRow("no extension") << "papiro" << png << true << "Unknown picture file extension (.)";
    QTest::newRow("markup in the name shows as typed")
        << "x.<b>" << png << true << "Unknown picture file extension (.<b>)";
}

void TestCommands::changeBackground()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shown);
    QFETCH(QString, report);

    auto* background = Papyrus->findChild<nerumbo::BackgroundView*>(QStringLiteral("sfondo"));
    QVERIFY(background);
    if (!shown)
        MenuAction("PapiroOFF1")->trigger();
    const QImage before = Grab();
    const QSize pictureBefore = background->picture().size();

    const QString path = fileName.isEmpty() ? QString() : write(fileName, bytes);
    ModalDriver driver;
    bool offered = false;
    driver.onOpenPicture = [&](nerumbo::OpenPictureDialog& dialog) {
        offered = true;
        if (!path.isEmpty())
            ChooseFile(dialog, path);
    };
    MenuAction("cambiaPapiro1")->trigger();

    QVERIFY(offered);
    // The file is loaded in the background, with the busy cursor over the
    // papyrus until the load ends.
    QCOMPARE(Papyrus->loadingBackground(), !path.isEmpty());
    QCOMPARE(Papyrus->cursor().shape(), path.isEmpty() ? Qt::ArrowCursor : Qt::BusyCursor);
    QTRY_VERIFY_WITH_TIMEOUT(!Papyrus->loadingBackground(), 10000);
    QCOMPARE(Papyrus->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(background->isVisible(), shown);
    QCOMPARE(background->geometry(), Papyrus->rect());
    if (!report.isEmpty()) {
        QCOMPARE(driver.reports, 1);
        QCOMPARE(driver.reportCaption, QStringLiteral("Valtrisco Nerumbo"));
        QCOMPARE(driver.reportText, report);
        QCOMPARE(driver.reportIcon, QMessageBox::Critical);
        QCOMPARE(driver.reportFormat, Qt::PlainText);
    } else {
        QCOMPARE(driver.reports, 0);
    }

    const bool loaded = !path.isEmpty() && report.isEmpty();
    if (!loaded) {
        // Nothing changed, on screen or underneath.
        QCOMPARE(background->picture().size(), pictureBefore);
        QCOMPARE(Grab(), before);
        return;
    }
    QCOMPARE(background->picture().size(), QSize(16, 12));
    MenuAction("PapiroON1")->trigger();
    // Stretched over the whole client area.
    const QImage after = Grab();
    for (const QPoint point : {OpenPapyrus, QPoint(1, 1), QPoint(1078, 720)})
        QVERIFY2(pdfcheck::Near(after.pixelColor(point), QColor(200, 20, 30), 4),
            qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
}

QString TestCommands::largePicture()
{
    const QString path = m_dir.filePath(QStringLiteral("large.png"));
    if (QFileInfo::exists(path))
        return path;
    return WriteLargePng(path, LargeSize.width(), LargeSize.height()) ? path : QString();
}

// While a large picture is decoded, the window's thread goes on: timers fire
// and the papyrus repaints, and the picture appears once it is ready.
void TestCommands::loadKeepsTheWindowGoing()
{
    const QString path = largePicture();
    QVERIFY(!path.isEmpty());
    QSignalSpy ended(Papyrus.get(), &nerumbo::PapyrusWindow::backgroundLoadEnded);
    QElapsedTimer clock;
    Liveliness live(*Papyrus);
    clock.start();
    Papyrus->loadBackground(path);
    QVERIFY(ended.wait(60000));
    const qint64 took = clock.elapsed();

    QVERIFY2(live.ticks >= 2 && live.paints >= 1,
        qPrintable(
            QStringLiteral("%1 ticks, %2 paints in %3 ms").arg(live.ticks).arg(live.paints).arg(took)));
    QCOMPARE(Papyrus->background()->picture().size(), LargeSize);
    QCOMPARE(Papyrus->cursor().shape(), Qt::ArrowCursor);
}

void TestCommands::latestChoiceWins_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QSize>("size"); // the background's size at the end; empty: the one before
    QTest::addColumn<QString>("report"); // empty: none

    QTest::newRow("the second picture") << "red.png"
                                        << "blue.png" << QSize(20, 10) << "";
    QTest::newRow("an older failure is not reported") << "bad.bmp"
                                                      << "blue.png" << QSize(20, 10) << "";
    QTest::newRow("an older picture does not undo a later failure")
        << "red.png"
        << "bad.bmp" << QSize() << "Bitmap image is not valid.";
    QTest::newRow("the same file twice, loaded once") << "red.png"
                                                      << "red.png" << QSize(16, 12) << "";
}

// A second "Cambia Papiro" while the first load still runs: only the latest
// file chosen is loaded and reported, whatever the older one gives.
void TestCommands::latestChoiceWins()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QSize, size);
    QFETCH(QString, report);

    write(QStringLiteral("red.png"), Png({16, 12}, QColor(200, 20, 30)));
    write(QStringLiteral("blue.png"), Png({20, 10}, QColor(20, 30, 200)));
    write(QStringLiteral("bad.bmp"), "BM not really a bitmap");
    const QSize before = Papyrus->background()->picture().size();
    QSignalSpy ended(Papyrus.get(), &nerumbo::PapyrusWindow::backgroundLoadEnded);
    ModalDriver driver;
    {
        WorkerHold hold;
        Papyrus->loadBackground(m_dir.filePath(first));
        Papyrus->loadBackground(m_dir.filePath(second));
        QVERIFY(Papyrus->loadingBackground());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!Papyrus->loadingBackground(), 10000);
    // Whatever the older load would still deliver has had its chance.
    nerumbo::PictureLoader::Worker().waitForDone();
    QCoreApplication::processEvents();

    QCOMPARE(ended.count(), 1);
    QCOMPARE(Papyrus->background()->picture().size(), size.isEmpty() ? before : size);
    QCOMPARE(driver.reports, report.isEmpty() ? 0 : 1);
    QCOMPARE(driver.reportText, report);
}

void TestCommands::commandsDuringALoad_data()
{
    QTest::addColumn<QStringList>("commands"); // menu actions run while the load waits
    QTest::addColumn<bool>("shown"); // the background at the end

    QTest::newRow("nothing") << QStringList() << true;
    QTest::newRow("hidden during the load stays hidden") << QStringList {"PapiroOFF1"} << false;
    QTest::newRow("hidden and shown again") << QStringList {"PapiroOFF1", "PapiroON1"} << true;
}

// The commands go on while a picture loads, on the background that is shown;
// the picture then takes its place as "Papiro ON/OFF" left it.
void TestCommands::commandsDuringALoad()
{
    QFETCH(QStringList, commands);
    QFETCH(bool, shown);

    const QString red = write(QStringLiteral("red.png"), Png({16, 12}, QColor(200, 20, 30)));
    const QColor texture = Grab().pixelColor(OpenPapyrus);
    const QColor hidden(Qt::white);
    const QSize pictureBefore = Papyrus->background()->picture().size();
    {
        WorkerHold hold;
        Papyrus->loadBackground(red);
        for (const QString& command : commands)
            MenuAction(command.toLatin1().constData())->trigger();
        Papyrus->translate(QStringLiteral("Ciao"));
        QCOMPARE(Papyrus->cells().size(), std::size_t(4));
        // What is saved, printed or copied meanwhile is the papyrus as shown.
        QVERIFY(Papyrus->loadingBackground());
        QCOMPARE(Papyrus->background()->picture().size(), pictureBefore);
        const QColor during = nerumbo::PapyrusImage(Papyrus->scene(), 1.0)
                                  .convertToFormat(QImage::Format_RGB32)
                                  .pixelColor(OpenPapyrus);
        QVERIFY2(pdfcheck::Near(during, shown ? texture : hidden, 4), qPrintable(during.name()));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!Papyrus->loadingBackground(), 10000);

    QCOMPARE(Papyrus->background()->picture().size(), QSize(16, 12));
    QCOMPARE(Papyrus->background()->isVisible(), shown);
    QCOMPARE(Papyrus->cells().size(), std::size_t(4));
    const QColor now = Grab().pixelColor(OpenPapyrus);
    QVERIFY2(pdfcheck::Near(now, shown ? QColor(200, 20, 30) : hidden, 4), qPrintable(now.name()));
}

void TestCommands::closedDuringALoad_data()
{
    QTest::addColumn<bool>("waiting"); // the load waits for the thread, or is being decoded

    QTest::newRow("while waiting") << true;
    QTest::newRow("while decoding") << false;
}

// A window closed while its picture loads: nothing arrives for it later, and
// the picture thread is free for the next window long before the picture
// would have been decoded.
void TestCommands::closedDuringALoad()
{
    QFETCH(bool, waiting);

    const QString large = largePicture();
    QVERIFY(!large.isEmpty());
    QElapsedTimer clock;
    clock.start();
    nerumbo::LoadPicture(large, Papyrus->backgroundDecodeSize());
    const qint64 full = clock.elapsed();
    {
        std::unique_ptr<WorkerHold> hold;
        if (waiting)
            hold = std::make_unique<WorkerHold>();
        Papyrus->loadBackground(large);
        if (!waiting)
            QTest::qSleep(int(full / 3));
        Papyrus.reset();
    }
    clock.restart();
    nerumbo::PictureLoader::Worker().waitForDone();
    const qint64 freed = clock.elapsed();
    QVERIFY2(freed < full / 4, qPrintable(QStringLiteral("free after %1 ms of %2").arg(freed).arg(full)));
    QCoreApplication::processEvents();

    Papyrus = nerumbo::CreateWindows();
    Papyrus->show();
    QVERIFY(QTest::qWaitForWindowExposed(Papyrus.get()));
    const QString red = write(QStringLiteral("red.png"), Png({16, 12}, QColor(200, 20, 30)));
    Papyrus->loadBackground(red);
    QTRY_VERIFY_WITH_TIMEOUT(!Papyrus->loadingBackground(), 60000);
    QCOMPARE(Papyrus->background()->picture().size(), QSize(16, 12));
}

void TestCommands::transparentPartsShowWhite_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");

    // Left half clear, right half blue at half strength.
    QImage half(16, 12, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    for (int y = 0; y < 12; ++y)
        for (int x = 8; x < 16; ++x)
            half.setPixel(x, y, qRgba(0, 0, 255, 128));
    QTest::newRow("half-transparent png") << "half.png" << nerumbo::samples::Encode(half, "png");
    QTest::newRow("metafile, clear outside its strokes") << "rect.wmf" << nerumbo::samples::Wmf();
    QTest::newRow("enhanced metafile") << "rect.emf" << nerumbo::samples::Emf();
}

// A picture with transparent parts, loaded over an opaque one: the window's
// white shows through, not the old picture, not old cells, not whatever the
// screen held. Rendered into an image of another colour, since a grab would
// start from white and hide the fault.
void TestCommands::transparentPartsShowWhite()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);

    QImage red(16, 12, QImage::Format_RGB32);
    red.fill(QColor(200, 20, 30));
    const QString opaque = write(QStringLiteral("opaque.png"), nerumbo::samples::Encode(red, "png"));
    const QString clear = write(fileName, bytes);
    QVERIFY(!opaque.isEmpty() && !clear.isEmpty());
    Papyrus->translate(QStringLiteral("Ra"));
    for (const QString& path : {opaque, clear}) {
        ModalDriver driver;
        driver.onOpenPicture = [&](nerumbo::OpenPictureDialog& dialog) { ChooseFile(dialog, path); };
        MenuAction("cambiaPapiro1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!Papyrus->loadingBackground(), 10000);
        QCOMPARE(driver.reports, 0);
    }
    // A new run, so that the cells of the old one must be painted over too.
    Papyrus->translate(QStringLiteral("xyz"));

    QImage shown(Papyrus->size(), QImage::Format_RGB32);
    shown.fill(QColor(0, 255, 0));
    Papyrus->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    const QImage picture = nerumbo::LoadPicture(clear).rendered(Papyrus->size());
    int clearPixels = 0;
    for (int y = 0; y < shown.height(); y += 7) {
        for (int x = 0; x < shown.width(); x += 7) {
            if (qAlpha(picture.pixel(x, y)) != 0 || Papyrus->childAt(x, y) != Papyrus->background())
                continue;
            if (Papyrus->cellAt(QPoint(x, y)))
                continue;
            QVERIFY2(shown.pixel(x, y) == qRgb(255, 255, 255),
                qPrintable(QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(shown.pixel(x, y), 0, 16)));
            ++clearPixels;
        }
    }
    QVERIFY(clearPixels > 100);
}

void TestCommands::printsThePapyrus()
{
    // Some cells, so that the print shows more than the background.
    Papyrus->translate(QStringLiteral("Nerumbo scrive"));

    const QString first = m_dir.filePath(QStringLiteral("papyrus.pdf"));
    ModalDriver driver;
    QPageLayout::Orientation offered = QPageLayout::Portrait;
    driver.onPrint = [&](QPrintDialog& dialog) {
        offered = dialog.printer()->pageLayout().orientation();
        PrintToFile(dialog, first);
    };
    MenuAction("Stampa1")->trigger();
    WaitForOutput();
    QCOMPARE(driver.reports, 0);
    QCOMPARE(pdfcheck::PageCount(first), 1);
    // Wider than tall, the papyrus starts on a sideways sheet, where it fits whole.
    QCOMPARE(offered, QPageLayout::Landscape);

    // At 96 dpi the page holds the papyrus at its screen size, top-left at
    // the printable corner: it matches the window pixel for pixel, give or
    // take the smoothing of the texture. Whatever the sheet cannot hold falls
    // off the paper, as on a real printer.
    const QImage page = pdfcheck::RenderFirstPage(first, 96);
    QVERIFY(!page.isNull());
    const QRect ink = pdfcheck::InkBounds(page);
    const int fitting = std::min(1080, page.width() - ink.left());
    QCOMPARE(fitting, 1080);
    QVERIFY2(std::abs(ink.width() - fitting) <= 14 && std::abs(ink.height() - 722) <= 1,
        qPrintable(QStringLiteral("%1x%2 at %3,%4 on %5x%6")
                       .arg(ink.width())
                       .arg(ink.height())
                       .arg(ink.left())
                       .arg(ink.top())
                       .arg(page.width())
                       .arg(page.height())));
    const QImage printed = page.copy(ink);
    const QImage shown = Grab();
    qint64 difference = 0;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x) {
            const QColor a = printed.pixelColor(x, y);
            const QColor b = shown.pixelColor(x, y);
            difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                + std::abs(a.blue() - b.blue());
        }
    const double mean = double(difference) / (double(ink.width()) * ink.height() * 3.0);
    QVERIFY2(mean < 8.0, qPrintable(QString::number(mean)));

    // The next print opens on the same choice.
    const QString second = m_dir.filePath(QStringLiteral("again.pdf"));
    QString offeredFile;
    driver.onPrint = [&](QPrintDialog& dialog) {
        if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            offeredFile = file->text();
        PrintToFile(dialog, second);
    };
    MenuAction("Stampa1")->trigger();
    WaitForOutput();
    QCOMPARE(offeredFile, first);
    QCOMPARE(pdfcheck::PageCount(second), 1);
}

void TestCommands::cancelledPrintWritesNothing()
{
    const QString path = m_dir.filePath(QStringLiteral("cancelled.pdf"));
    ModalDriver driver;
    bool offered = false;
    driver.onPrint = [&](QPrintDialog& dialog) {
        offered = true;
        auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(file);
        file->setText(path);
        dialog.reject();
    };
    MenuAction("Stampa1")->trigger();
    WaitForOutput();
    QVERIFY(offered);
    QCOMPARE(driver.reports, 0);
    QVERIFY(!QFile::exists(path));
}

void TestCommands::saveImage_data()
{
    QTest::addColumn<QString>("typed"); // empty: the user cancels
    QTest::addColumn<int>("type"); // in the dialog's list: PNG, SVG, PDF
    QTest::addColumn<QString>("written"); // the file that must be there after; empty for none
    QTest::addColumn<QByteArray>("magic"); // how the written file starts
    QTest::addColumn<bool>("existing"); // `written` is there before, and Qt asks to replace it
    QTest::addColumn<QString>("report");

    const QByteArray png("\x89PNG");
    const QByteArray svg("<?xml");
    const QByteArray pdf("%PDF");
    QTest::newRow("PNG") << "papiro.png" << 0 << "papiro.png" << png << false << "";
    QTest::newRow("the extension typed over the type chosen")
        << "papiro.svg" << 0 << "papiro.svg" << svg << false << "";
    QTest::newRow("no extension: the type chosen") << "papiro" << 2 << "papiro.pdf" << pdf << false << "";
    QTest::newRow("capital extension") << "PAPIRO.PDF" << 1 << "PAPIRO.PDF" << pdf << false << "";
    QTest::newRow("another extension keeps it and gets the type's")
        << "papiro.jpg" << 1 << "papiro.jpg.svg" << svg << false << "";
    QTest::newRow("replacing is asked about the name written")
        << "vecchio" << 0 << "vecchio.png" << png << true << "";
    QTest::newRow("cancelled") << "" << 0 << "" << QByteArray() << false << "";
    QTest::newRow("no such folder") << "nessuna/papiro.png" << 0 << "" << QByteArray() << false
                                    << "Impossibile salvare l'immagine in \"%1/nessuna/papiro.png\": la "
                                       "cartella non esiste.";
}

void TestCommands::saveImage()
{
    QFETCH(QString, typed);
    QFETCH(int, type);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    QFETCH(bool, existing);
    QFETCH(QString, report);

    Papyrus->translate(QStringLiteral("Nerumbo scrive"));
    QTemporaryDir dir;
    const QString target = dir.filePath(written);
    if (existing) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }

    ModalDriver driver;
    bool offered = false;
    driver.onSaveImage = [&](nerumbo::SaveImageDialog& dialog) {
        offered = true;
        QCOMPARE(dialog.objectName(), QStringLiteral("SalvaImmagine"));
        QCOMPARE(dialog.parentWidget(), Papyrus.get());
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog.nameFilters(),
            QStringList({"Immagine PNG (*.png)", "Disegno SVG (*.svg)", "Documento PDF (*.pdf)"}));
        if (!typed.isEmpty())
            SaveAs(dialog, type, dir.filePath(typed));
    };
    QString question;
    driver.onQuestion = [&](QMessageBox& box) {
        question = box.text();
        box.button(QMessageBox::Yes)->click();
    };
    MenuAction("salvaImmagine1")->trigger();
    WaitForOutput();

    QVERIFY(offered);
    QCOMPARE(question.contains(QStringLiteral("vecchio.png")), existing);
    QCOMPARE(driver.reports, report.isEmpty() ? 0 : 1);
    if (!report.isEmpty())
        QCOMPARE(driver.reportText, report.arg(dir.path()));
    // Nothing but the file asked for: no stray or temporary files.
    QCOMPARE(Entries(dir.path()), written.isEmpty() ? QStringList() : QStringList {written});
    if (written.isEmpty())
        return;
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(magic.size()) == magic);
    if (magic.startsWith("\x89PNG"))
        QCOMPARE(QImage(target).size(), QSize(2160, 1444)); // twice the window
}

// A save is written away from the window: right after the command the window
// paints, translates and takes a second save, which waits its turn; both
// files end up as asked, with the busy cursor shown meanwhile.
void TestCommands::savesRunWhileTheWindowGoesOn()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("primo.pdf"));
    const QString second = dir.filePath(QStringLiteral("secondo.svg"));
    Papyrus->translate(QStringLiteral("Nerumbo scrive"));
    {
        ModalDriver driver;
        driver.onSaveImage = [&](nerumbo::SaveImageDialog& dialog) { SaveAs(dialog, 2, first); };
        MenuAction("salvaImmagine1")->trigger();
        // The job's end reaches the window only through its event loop.
        QVERIFY(Papyrus->writingOutput());
        QCOMPARE(Papyrus->cursor().shape(), Qt::BusyCursor);
        Papyrus->translate(QStringLiteral("Roma"));
        QCOMPARE(Grab(), nerumbo::PapyrusImage(Papyrus->scene(), 1.0).convertToFormat(QImage::Format_RGB32));
        driver.onSaveImage = [&](nerumbo::SaveImageDialog& dialog) { SaveAs(dialog, 1, second); };
        MenuAction("salvaImmagine1")->trigger();
        QSignalSpy ended(Papyrus.get(), &nerumbo::PapyrusWindow::outputEnded);
        WaitForOutput();
        QCOMPARE(driver.reports, 0);
        QCOMPARE(ended.count(), 1);
    }
    QCOMPARE(Papyrus->cursor().shape(), Qt::ArrowCursor);
    // Each holds the papyrus of its own moment: 14 cells, then 4.
    QCOMPARE(pdfcheck::PageCount(first), 1);
    QFile svg(second);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QCOMPARE(svg.readAll().count("<use "), 4);
}

// Each save opens on the name and type chosen last, in the folder of the
// last save that worked, whatever failed in between.
void TestCommands::saveImageReopensWhereItWorked()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("buona"));
    QVERIFY(QDir().mkpath(good));
    struct Seen {
        QString folder;
        QString name;
        QString type;
    };
    const auto look = [](nerumbo::SaveImageDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return Seen {
            dialog.directory().absolutePath(), name ? name->text() : QString(), dialog.selectedNameFilter()};
    };
    const QStringList types = nerumbo::SaveImageDialog::FileTypes();

    // A PDF name typed with the PNG type chosen, in a folder that works.
    Seen first;
    {
        ModalDriver driver;
        driver.onSaveImage = [&](nerumbo::SaveImageDialog& dialog) {
            first = look(dialog);
            SaveAs(dialog, 0, good + QStringLiteral("/primo.pdf"));
        };
        MenuAction("salvaImmagine1")->trigger();
        WaitForOutput();
        QCOMPARE(driver.reports, 0);
    }
    QCOMPARE(first.name, QStringLiteral("papiro.png"));
    QCOMPARE(first.type, types.at(0));
    QVERIFY(QFileInfo(good + QStringLiteral("/primo.pdf")).isFile());

    // Then a name without extension, SVG chosen, in a folder that is not there.
    Seen second;
    {
        ModalDriver driver;
        driver.onSaveImage = [&](nerumbo::SaveImageDialog& dialog) {
            second = look(dialog);
            SaveAs(dialog, 1, dir.filePath(QStringLiteral("nessuna/secondo")));
        };
        MenuAction("salvaImmagine1")->trigger();
        WaitForOutput();
        QCOMPARE(driver.reports, 1);
    }
    QCOMPARE(second.folder, good);
    QCOMPARE(second.name, QStringLiteral("primo.pdf"));
    QCOMPARE(second.type, types.at(2));

    Seen third;
    {
        ModalDriver driver;
        driver.onSaveImage = [&](nerumbo::SaveImageDialog& dialog) { third = look(dialog); };
        MenuAction("salvaImmagine1")->trigger();
        WaitForOutput();
        QCOMPARE(driver.reports, 0);
    }
    QCOMPARE(third.folder, good);
    QCOMPARE(third.name, QStringLiteral("secondo.svg"));
    QCOMPARE(third.type, types.at(1));
    QCOMPARE(Entries(good), QStringList {QStringLiteral("primo.pdf")});
}

// With no printer, printing to a file is all there is: the dialog names a
// file to start with, and a name the user clears comes back instead of a
// report about a file without a name.
void TestCommands::printOffersAFileName()
{
    const QString chosen = m_dir.filePath(QStringLiteral("offerto.pdf"));
    QString offered;
    QString restored;
    bool stayedOpen = false;
    ModalDriver driver;
    driver.onPrint = [&](QPrintDialog& dialog) {
        auto* destinations = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(destinations && file);
        destinations->setCurrentIndex(destinations->count() - 1);
        offered = file->text();
        // Cleared, then left for the Stampa button.
        file->setFocus();
        file->clear();
        QTest::keyClick(file, Qt::Key_Tab);
        stayedOpen = dialog.isVisible();
        restored = file->text();
        file->setText(chosen);
        dialog.accept();
    };
    MenuAction("Stampa1")->trigger();
    WaitForOutput();
    QCOMPARE(driver.reports, 0);
    QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("papiro.pdf"));
    QVERIFY2(QFileInfo(QFileInfo(offered).absolutePath()).isDir(), qPrintable(offered));
    QVERIFY(stayedOpen);
    QCOMPARE(restored, offered);
    QCOMPARE(pdfcheck::PageCount(chosen), 1);
}

void TestCommands::copyPutsPictureAndText_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("menu") << false;
    QTest::newRow("Ctrl+C") << true;
}

void TestCommands::copyPutsPictureAndText()
{
    QFETCH(bool, byKey);
    Papyrus->translate(QStringLiteral("Ciao,\r\nRoma 2!"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    QVERIFY(!clipboard->mimeData() || !clipboard->mimeData()->hasImage());

    if (byKey) {
        Papyrus->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Papyrus.get()));
        QTest::keyClick(Papyrus.get(), Qt::Key_C, Qt::ControlModifier);
    } else {
        MenuAction("copia1")->trigger();
    }

    const QMimeData* data = clipboard->mimeData();
    QVERIFY(data && data->hasImage() && data->hasText());
    // C, i, a, o; the comma dropped; the line break kept; R, o, m, a; the
    // blank kept; the digit and the mark dropped.
    // The line end is the platform's own (the text window hands over CR LF).
    QCOMPARE(data->text(),
        QStringLiteral(
            "\U0001303B\U000131CB\U0001309D\U0001336F\n\U00013080\U0001336F\U00013153\U0001309D "));
    // The picture is the papyrus as shown, at the screen's pixel ratio.
    const QImage picture = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture, Grab());
}

void TestCommands::keysOpenTheirCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("dialog"); // the class of the dialog the key opens
    QTest::newRow("Ctrl+S saves") << int(Qt::Key_S) << "nerumbo::SaveImageDialog";
    QTest::newRow("Ctrl+P prints") << int(Qt::Key_P) << "QPrintDialog";
}

// On the papyrus itself, with no menu open.
void TestCommands::keysOpenTheirCommands()
{
    QFETCH(int, key);
    QFETCH(QString, dialog);
    ModalDriver driver;
    QString opened;
    driver.onSaveImage
        = [&](QDialog& shown) { opened = QString::fromLatin1(shown.metaObject()->className()); };
    driver.onPrint = [&](QDialog& shown) { opened = QString::fromLatin1(shown.metaObject()->className()); };
    Papyrus->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Papyrus.get()));
    QTest::keyClick(Papyrus.get(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(opened, dialog);
    QCOMPARE(driver.reports, 0);
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
