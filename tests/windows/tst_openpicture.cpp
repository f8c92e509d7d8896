/*
 * Drives the open-picture dialog through typing, clicking and selection signals, and checks its
 * file types, preview, result and layout. The tests share one temporary folder: initTestCase()
 * fills it with dummy files for the list, and later tests add real pictures to it. Previews are
 * made on the thread pool behind PictureLoader::Worker() and reach the label through the event
 * loop, so the tests poll, or wait for the pool and then let events run. execute() blocks until
 * the dialog closes, so input for it has to be queued beforehand with WhenModal().
 */
#include "LargePng.h"
#include "OffscreenScreen.h"
#include "OpenPictureDialog.h"
#include "PictureLoader.h"
#include "StandInFonts.h"
#include "WorkerHold.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

using nerumbo::OpenPictureDialog;

namespace {

// The exact texts of the type box, in order. filtersTheFileList_data() picks entries by index, and
// the first one must be selected when the dialog opens.
const QStringList ShownTypes {
    "All (*.gif;*.png;*.bmp;*.tif;*.tiff;*.ico;*.emf;*.wmf;*.jpg;*.jpeg)",
    "GIF Image (*.gif)",
    "Portable Network Graphics (*.png)",
    "Bitmaps (*.bmp)",
    "TIFF Images (*.tif)",
    "TIFF Images (*.tiff)",
    "Icons (*.ico)",
    "Enhanced Metafiles (*.emf)",
    "Metafiles (*.wmf)",
    "JPEG Images (*.jpg *.jpeg)",
};

// A failed QVERIFY in a helper marks the test as failed but returns only from the helper; the
// caller carries on.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The single colour lets preview() recognise the picture by its centre pixel, whatever size it was
// scaled to.
void WriteImage(const QString& path, QSize size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    QVERIFY(image.save(path, format));
}

// The names the file list offers the user under the current folder.
QStringList ListedNames(const QFileDialog& dialog)
{
    // The name Qt gives the list inside its own, non-native file dialog.
    const auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!view)
        return {"<no file list>"};
    QStringList names;
    const QAbstractItemModel* model = view->model();
    // Counts only the rows below the view's root, which is the current folder. A file model may
    // show names the filter rejects as disabled rows, so just the enabled ones count as offered.
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        if (model->flags(index) & Qt::ItemIsEnabled)
            names << index.data().toString();
    }
    // Sorted so that the view's own order does not matter; the expected lists must therefore be
    // written in plain string order.
    names.sort();
    return names;
}

// Runs `action` on the open-picture dialog once it is up and modal.
void WhenModal(std::function<void(OpenPictureDialog&)> action)
{
    // The timer fires once an event loop runs, which is the one inside execute(). By then
    // WhenModal() has returned, so the action is captured by copy.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<OpenPictureDialog*>(QApplication::activeModalWidget());
        QVERIFY2(dialog, "the open-picture dialog is not the active modal window");
        action(*dialog);
    });
}

// One file for each preview case; the resulting sizes are in preview_data(). Writing them again
// simply replaces them, so each test can call this for itself.
void WritePreviewFiles(const QDir& dir)
{
    WriteImage(dir.filePath("wide.png"), {800, 400}, "PNG");
    WriteImage(dir.filePath("tall.bmp"), {100, 1000}, "BMP");
    WriteImage(dir.filePath("small.tif"), {50, 30}, "TIFF");
    WriteImage(dir.filePath("thin.png"), {1000, 2}, "PNG");
    WriteImage(dir.filePath("photo.jpg"), {50, 50}, "JPG");
    WriteImage(dir.filePath("photo.webp"), {50, 50}, "WEBP");
    // The ending is one the dialog offers, so it is the content that must make this preview fail.
    WriteBytes(dir.filePath("broken.png"), "not a picture at all");
}

} // namespace

// The order of the slots matters: filtersTheFileList() compares the complete contents of m_dir, so
// it has to run before the preview tests, which leave further pictures there.
class TestOpenPicture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void settings();
    void filtersTheFileList_data();
    void filtersTheFileList();
    void preview_data();
    void preview();
    void previewFollowsTheSelection();
    void previewWaitsInTheBackground_data();
    void previewWaitsInTheBackground();
    void newerSelectionStopsThePreview();
    void execute_data();
    void execute();
    void completionListClosesWithTheDialog();
    void sideBarAndColumnsReadWhole();

private:
    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestOpenPicture::initTestCase()
{
    nerumbo::RegisterStandInFonts(); // as the program does at start
    QVERIFY(m_dir.isValid());
    const QDir dir(m_dir.path());
    // One byte each is enough, since the list goes by name. b.PNG, k.Tiff and m.JPEG test that
    // case is ignored, l.gif.txt that only the last ending counts, and n.webp is a picture type
    // the dialog does not offer.
    for (const char* name : {"a.gif", "b.PNG", "c.bmp", "d.tif", "e.tiff", "f.ico", "g.emf", "h.wmf", "i.jpg",
             "j.txt", "k.Tiff", "l.gif.txt", "m.JPEG", "n.webp"})
        WriteBytes(dir.filePath(name), "x");
    QVERIFY(dir.mkdir("sub"));
}

void TestOpenPicture::settings()
{
    OpenPictureDialog dialog;
    // An untouched Qt dialog as the yardstick: title and folder must be whatever Qt itself gives,
    // without fixing their values here.
    const QFileDialog plain(nullptr, QString(), QString(), QString());

    QCOMPARE(dialog.objectName(), QString("ApriSfondo"));
    // The other tests depend on this: list, name field and type box can be found as child widgets
    // only in Qt's own dialog, not in the platform's.
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog.windowTitle(), plain.windowTitle());
    QCOMPARE(dialog.directory(), plain.directory());
    QCOMPARE(dialog.defaultSuffix(), QString());

    // Read from the box itself, so the patterns in brackets must also be visible to the user.
    const auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QStringList shown;
    for (int i = 0; i < types->count(); ++i)
        shown << types->itemText(i);
    QCOMPARE(shown, ShownTypes);
    QCOMPARE(dialog.selectedNameFilter(), ShownTypes.first());
}

void TestOpenPicture::filtersTheFileList_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("listed");

    // Left out are j.txt, l.gif.txt and n.webp. The folder sub stays under every filter, or the
    // user could not move into it.
    const QStringList all {"a.gif", "b.PNG", "c.bmp", "d.tif", "e.tiff", "f.ico", "g.emf", "h.wmf", "i.jpg",
        "k.Tiff", "m.JPEG", "sub"};
    QTest::newRow("all") << ShownTypes[0] << all;
    QTest::newRow("gif") << ShownTypes[1] << QStringList {"a.gif", "sub"};
    QTest::newRow("png, any case") << ShownTypes[2] << QStringList {"b.PNG", "sub"};
    // A pattern has to match the whole name, so *.tif does not take in e.tiff or k.Tiff.
    QTest::newRow("tif") << ShownTypes[4] << QStringList {"d.tif", "sub"};
    QTest::newRow("tiff") << ShownTypes[5] << QStringList {"e.tiff", "k.Tiff", "sub"};
    QTest::newRow("wmf") << ShownTypes[8] << QStringList {"h.wmf", "sub"};
    QTest::newRow("jpeg, both extensions") << ShownTypes[9] << QStringList {"i.jpg", "m.JPEG", "sub"};
}

void TestOpenPicture::filtersTheFileList()
{
    QFETCH(QString, type);
    QFETCH(QStringList, listed);

    OpenPictureDialog dialog;
    dialog.setDirectory(m_dir.path());
    dialog.selectNameFilter(type);
    QCOMPARE(dialog.selectedNameFilter(), type);
    // Qt reads the folder in the background, so the list is polled until it agrees.
    QTRY_COMPARE(ListedNames(dialog), listed);
}

void TestOpenPicture::preview_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("shown"); // empty: no picture
    QTest::addColumn<QString>("text");

    // Pictures are fitted into 200 × 200 with their proportions kept: here by 200 / 800, so 800 ×
    // 400 becomes 200 × 100.
    QTest::newRow("wide, scaled down") << "wide.png" << QSize(200, 100) << "";
    // The height decides: 200 / 1000 is a fifth, which makes the width 20.
    QTest::newRow("tall, scaled down") << "tall.bmp" << QSize(20, 200) << "";
    // Already fits, and is not enlarged.
    QTest::newRow("small, kept") << "small.tif" << QSize(50, 30) << "";
    // A fifth of 2 pixels is 0.4, which would round to nothing; the height is held at 1.
    QTest::newRow("thin, at least a pixel") << "thin.png" << QSize(200, 1) << "";
    QTest::newRow("broken") << "broken.png" << QSize() << "Nessuna anteprima";
    QTest::newRow("photo") << "photo.jpg" << QSize(50, 50) << "";
    // A real picture, yet refused like a broken one, because its type is not among those offered.
    QTest::newRow("unknown type") << "photo.webp" << QSize() << "Nessuna anteprima";
    // A path that is not a file leaves the preview blank, without the message a failed picture
    // gets.
    QTest::newRow("missing") << "gone.png" << QSize() << "";
    QTest::newRow("folder") << "sub" << QSize() << "";
}

void TestOpenPicture::preview()
{
    QFETCH(QString, file);
    QFETCH(QSize, shown);
    QFETCH(QString, text);

    const QDir dir(m_dir.path());
    WritePreviewFiles(dir);

    OpenPictureDialog dialog;
    auto* preview = dialog.findChild<QLabel*>(QStringLiteral("preview"));
    QVERIFY(preview);
    // Something from an earlier selection must not linger.
    emit dialog.currentChanged(dir.filePath("small.tif"));
    QTRY_VERIFY(!dialog.previewPending());
    // Makes sure there is something to linger; otherwise the rows without a picture would pass on
    // a label that had been empty all along.
    QVERIFY(!preview->pixmap().isNull());

    // Emitting the dialog's own signal stands for a selection, without needing a visible list.
    emit dialog.currentChanged(dir.filePath(file));
    QTRY_VERIFY(!dialog.previewPending());
    QCOMPARE(preview->text(), text);
    // The table's QSize() is -1 × -1, whereas an empty pixmap reports 0 × 0.
    QCOMPARE(preview->pixmap().size(), shown.isEmpty() ? QSize(0, 0) : shown);
    if (!shown.isEmpty()) {
        // The centre is inside even the thinnest preview: 200 × 1 gives the pixel (100, 0).
        const QImage image = preview->pixmap().toImage();
        // A JPEG's colour conversion may land a step off the colour written.
        const QColor centre = image.pixelColor(shown.width() / 2, shown.height() / 2);
        QVERIFY2(std::abs(centre.red() - 200) <= 2 && std::abs(centre.green() - 30) <= 2
                && std::abs(centre.blue() - 40) <= 2,
            qPrintable(centre.name()));
    }
}

void TestOpenPicture::previewFollowsTheSelection()
{
    const QDir dir(m_dir.path());
    WriteImage(dir.filePath("wide.png"), {800, 400}, "PNG");

    OpenPictureDialog dialog;
    dialog.setDirectory(m_dir.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The list or the detail view, whichever the dialog shows.
    QAbstractItemView* view = nullptr;
    for (const char* name : {"listView", "treeView"})
        if (auto* candidate = dialog.findChild<QAbstractItemView*>(QLatin1String(name));
            candidate->isVisible())
            view = candidate;
    QVERIFY(view);
    QTRY_VERIFY(ListedNames(dialog).contains("wide.png"));

    const QAbstractItemModel* model = view->model();
    QModelIndex wide;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        if (model->index(row, 0, view->rootIndex()).data().toString() == "wide.png")
            wide = model->index(row, 0, view->rootIndex());
    // A row scrolled out of view has its rectangle outside the viewport, and the click would miss
    // it.
    view->scrollTo(wide);
    // Item views take mouse events on their viewport, and visualRect() is in the viewport's
    // coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(wide).center());

    const auto* preview = dialog.findChild<QLabel*>(QStringLiteral("preview"));
    QTRY_COMPARE(preview->pixmap().size(), QSize(200, 100));
    QVERIFY(preview->isVisible());
    // Beside the list, not over it.
    const QRect list(view->mapTo(&dialog, QPoint()), view->size());
    QVERIFY(!preview->geometry().intersects(list));

    // Typing another picture's name shows that one.
    WriteImage(dir.filePath("tall.png"), {100, 400}, "PNG");
    // The file was written while the dialog was open, so the file model first has to notice it.
    QTRY_VERIFY(ListedNames(dialog).contains("tall.png"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("tall.png"));
    // The field has a completer; the typed name must come through it unchanged.
    QCOMPARE(name->text(), QStringLiteral("tall.png"));
    // 100 × 400 is halved to fit the height of 200.
    QTRY_COMPARE(preview->pixmap().size(), QSize(50, 200));
}

void TestOpenPicture::previewWaitsInTheBackground_data()
{
    QTest::addColumn<QStringList>("selected"); // in turn, while the picture thread is busy
    QTest::addColumn<QSize>("shown"); // at the end; empty: no picture
    QTest::addColumn<QString>("text"); // at the end

    QTest::newRow("one picture") << QStringList {"wide.png"} << QSize(200, 100) << "";
    QTest::newRow("a newer selection supersedes")
        << QStringList {"wide.png", "tall.bmp"} << QSize(20, 200) << "";
    QTest::newRow("a newer selection that fails")
        << QStringList {"wide.png", "broken.png"} << QSize() << "Nessuna anteprima";
    QTest::newRow("moved on to a folder") << QStringList {"wide.png", "sub"} << QSize() << "";
    QTest::newRow("selection cleared") << QStringList {"tall.bmp", ""} << QSize() << "";
}

// While the picture thread is busy the dialog says the preview is coming,
// and only the file selected last is shown when it comes.
void TestOpenPicture::previewWaitsInTheBackground()
{
    QFETCH(QStringList, selected);
    QFETCH(QSize, shown);
    QFETCH(QString, text);

    const QDir dir(m_dir.path());
    WritePreviewFiles(dir);
    OpenPictureDialog dialog;
    auto* preview = dialog.findChild<QLabel*>(QStringLiteral("preview"));
    QVERIFY(preview);
    {
        // Keeps the picture thread occupied until the end of this block, so the checks inside it
        // see the dialog while no preview can have been made.
        WorkerHold hold;
        // An empty name stands for no selection. It is passed on as an empty path, because
        // dir.filePath("") would name the folder.
        for (const QString& name : selected)
            emit dialog.currentChanged(name.isEmpty() ? QString() : dir.filePath(name));
        // Only an existing file is waited for. broken.png counts as one, since its content is not
        // known to be bad until it is read.
        const bool aFile = QFileInfo(dir.filePath(selected.constLast())).isFile();
        QCOMPARE(dialog.previewPending(), aFile);
        QCOMPARE(preview->text(), aFile ? QStringLiteral("Anteprima…") : QString());
        QVERIFY(preview->pixmap().isNull());
    }
    // After a folder or a cleared selection nothing is pending and this passes at once, so the
    // wait for the pool below is what would expose a late picture.
    QTRY_VERIFY(!dialog.previewPending());
    // Whatever an older selection would still deliver has had its chance.
    nerumbo::PictureLoader::Worker().waitForDone();
    // A finished pool is not enough: results for this thread stay queued until its events are
    // processed.
    QCoreApplication::processEvents();

    QCOMPARE(preview->text(), text);
    QCOMPARE(preview->pixmap().size(), shown.isEmpty() ? QSize(0, 0) : shown);
}

// A large picture's preview still being made when another file is
// selected: the picture thread drops it and makes the newer one long before
// the large one would have been done.
void TestOpenPicture::newerSelectionStopsThePreview()
{
    const QDir dir(m_dir.path());
    const QString large = dir.filePath("large.png");
    QVERIFY(WriteLargePng(large, 8000, 6000));
    WriteImage(dir.filePath("wide.png"), {800, 400}, "PNG");
    OpenPictureDialog dialog;
    const auto* preview = dialog.findChild<QLabel*>(QStringLiteral("preview"));
    QVERIFY(preview);
    QElapsedTimer clock;
    clock.start();
    emit dialog.currentChanged(large);
    // Blocks without running events, so the time covers the work on the pool; the picture arrives
    // in the polling below.
    nerumbo::PictureLoader::Worker().waitForDone();
    const qint64 full = clock.elapsed();
    QTRY_COMPARE(preview->pixmap().size(), QSize(200, 150));

    // Clears the selection in between, so that choosing the large file again is a change.
    emit dialog.currentChanged(QString());
    emit dialog.currentChanged(large);
    // Sleeps without handling events while the picture thread gets on with the large file.
    QTest::qSleep(int(full / 3));
    clock.restart();
    emit dialog.currentChanged(dir.filePath("wide.png"));
    nerumbo::PictureLoader::Worker().waitForDone();
    // Includes making the preview of wide.png, which was selected after the clock restarted.
    const qint64 freed = clock.elapsed();
    QVERIFY2(freed < full / 4, qPrintable(QStringLiteral("free after %1 ms of %2").arg(freed).arg(full)));
    QTRY_COMPARE(preview->pixmap().size(), QSize(200, 100));
    QVERIFY(!dialog.previewPending());
}

void TestOpenPicture::execute_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("chosen"); // empty: nothing chosen

    QTest::newRow("picture") << "c.bmp" << true << "c.bmp";
    // The filter keeps n.webp out of the list, but a name typed in full is still accepted.
    QTest::newRow("type not offered, typed in") << "n.webp" << true << "n.webp";
    QTest::newRow("cancelled") << "c.bmp" << false << "";
}

void TestOpenPicture::execute()
{
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QString, chosen);

    OpenPictureDialog dialog;
    dialog.setDirectory(m_dir.path());
    // Must be queued before execute(), which does not return until the dialog closes. For the same
    // reason the captured references are still valid when the action runs.
    WhenModal([&](OpenPictureDialog& shown) {
        auto* name = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->clear();
        QTest::keyClicks(name, typed);
        if (accept)
            QTest::keyClick(name, Qt::Key_Return);
        else
            shown.reject();
    });
    // Holds a path if the dialog was accepted and nothing if it was cancelled.
    const std::optional<QString> result = dialog.execute();

    if (chosen.isEmpty()) {
        QVERIFY(!result);
    } else {
        QVERIFY(result);
        // Canonical paths, because the temporary folder may be reached through a symbolic link and
        // be spelled in two ways.
        QCOMPARE(QFileInfo(*result).canonicalFilePath(),
            QFileInfo(QDir(m_dir.path()), chosen).canonicalFilePath());
    }
}

// The name field's completion list comes from a folder listing that Qt
// reads in the background. When the listing arrives after the dialog has
// closed (a name typed and confirmed at once), Qt opens the list anyway; it
// must not stay open over the window below, where it takes the next click.
void TestOpenPicture::completionListClosesWithTheDialog()
{
    OpenPictureDialog dialog;
    dialog.setDirectory(m_dir.path());
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name && name->completer());
    QCompleter* completer = name->completer();
    const QString chosen = QDir(m_dir.path()).filePath(QStringLiteral("c.bmp"));
    WhenModal([&](OpenPictureDialog&) {
        name->setText(chosen);
        // Confirms immediately after the text is set, leaving a background listing little time to
        // arrive before the dialog closes.
        QTest::keyClick(name, Qt::Key_Return);
    });
    QCOMPARE(dialog.execute(), std::optional<QString>(chosen));

    // What Qt does once a late listing arrives: complete the typed prefix.
    completer->setCompletionPrefix(QDir(m_dir.path()).filePath(QStringLiteral("b")));
    // With no match there would be no list to open, and the checks below would prove nothing.
    QTRY_VERIFY(completer->completionCount() > 0);
    completer->complete();
    // Lets events run, so that a list opened or closed with a delay has settled before it is
    // looked at.
    QTest::qWait(100);
    QVERIFY(!completer->popup()->isVisible());
    QVERIFY(!QApplication::activePopupWidget());
}

// Opened on the detail view of a folder with a photo of 799 KB, on a screen
// of 1920 × 1080: every place of the side bar and every column's entries are
// whole, without scrolling sideways, and the dialog is on the screen.
void TestOpenPicture::sideBarAndColumnsReadWhole()
{
    // A folder of its own, so the column widths depend on this one file and not on what other
    // tests left behind.
    QTemporaryDir folder;
    // 818000 / 1024 is 798.8, which rounds to 799 KB.
    WriteBytes(QDir(folder.path()).filePath("foto del mare.png"), QByteArray(818000, 'x'));
    OpenPictureDialog dialog;
    dialog.setDirectory(folder.path());
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // boundedTo() takes the smaller width and the smaller height, so the result equals the
    // dialog's size only if it fits the screen both ways.
    QVERIFY(dialog.screen()->availableGeometry().size().boundedTo(dialog.size()) == dialog.size());

    auto* sideBar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(sideBar && details && details->isVisible());
    QVERIFY(sideBar->model()->rowCount() > 0);
    // The viewport leaves out the frame and any scroll bar, so this is the width the entries
    // really get.
    QVERIFY2(sideBar->viewport()->width() >= sideBar->sizeHintForColumn(0),
        qPrintable(
            QStringLiteral("%1 < %2").arg(sideBar->viewport()->width()).arg(sideBar->sizeHintForColumn(0))));

    const QHeaderView* header = details->header();
    // What the entries of a column need (protected in the tree view itself).
    const auto entries = [view = static_cast<const QAbstractItemView*>(details)](
                             int column) { return view->sizeHintForColumn(column); };
    // Until the folder has been listed there is no row to measure, and every width would seem
    // sufficient.
    QTRY_VERIFY(details->model()->rowCount(details->rootIndex()) == 1 && entries(1) > 0);
    // Polled as well, since the column can be fitted to its entries only after they have arrived.
    QTRY_VERIFY(header->sectionSize(1) >= entries(1));
    for (int column = 0; column < header->count(); ++column) {
        // A column must hold its heading as well as its entries, whichever is wider.
        const int needed = std::max(entries(column), header->sectionSizeHint(column));
        QVERIFY2(header->sectionSize(column) >= needed,
            qPrintable(QStringLiteral("column %1: %2 < %3")
                           .arg(column)
                           .arg(header->sectionSize(column))
                           .arg(needed)));
    }
    // Columns wide enough one by one could still exceed the view together; without the bar they
    // all fit side by side.
    QVERIFY(!details->horizontalScrollBar()->isVisible());
}

int main(int argc, char** argv)
{
    // The screen of the report: the dialog has room for its full size there.
    UseOffscreenScreen({1920, 1080});
    // Qt loads its platform plugin, and with it the screens, while this object is being made, so
    // the screen has to be set up first. That is why main() is written out here instead of using
    // QTEST_MAIN.
    QApplication app(argc, argv);
    TestOpenPicture test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_openpicture.moc"
