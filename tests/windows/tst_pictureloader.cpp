// A load nobody waits for any more does not keep the picture thread: the
// loader that goes, a newer load and the program quitting all stop it.
#include "LargePng.h"
#include "PictureLoader.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <memory>
#include <thread>

using nerumbo::LoadedPicture;
using nerumbo::PictureLoader;

namespace {

using Nanoseconds = std::chrono::nanoseconds;

// Long enough to load that the scheduling of a busy machine is small beside it.
const QSize Large(8000, 6000);

enum class Action {
    LoaderGoes,
    NewerLoad,
    Cancel,
};

QString Describe(Nanoseconds stopping, Nanoseconds full)
{
    return QStringLiteral("%1 ms to stop, %2 ms for the whole load")
        .arg(double(stopping.count()) / 1e6)
        .arg(double(full.count()) / 1e6);
}

} // namespace

Q_DECLARE_METATYPE(Action)

class TestPictureLoader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void stopsWhenNotWanted_data();
    void stopsWhenNotWanted();
    // Last: an application quits once.
    void quittingStopsTheLoad();

private:
    // What the windows do, and a sign on the picture thread that it began.
    PictureLoader::Job job();
    // Starts the large picture and returns once it is a third decoded.
    void startLarge(PictureLoader& loader);

    QTemporaryDir m_dir;
    QString m_large;
    QString m_small;
    Nanoseconds m_full {};
    std::shared_ptr<QSemaphore> m_started = std::make_shared<QSemaphore>();
};

void TestPictureLoader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_large = m_dir.filePath(QStringLiteral("large.png"));
    QVERIFY(WriteLargePng(m_large, Large.width(), Large.height()));
    m_small = m_dir.filePath(QStringLiteral("small.png"));
    QImage small(16, 12, QImage::Format_RGB32);
    small.fill(QColor(20, 30, 200));
    QVERIFY(small.save(m_small));

    // The whole load, timed: what the stops are measured against.
    PictureLoader loader;
    QSignalSpy loaded(&loader, &PictureLoader::loaded);
    QElapsedTimer clock;
    clock.start();
    loader.start(m_large, job());
    QVERIFY(loaded.wait(60000));
    m_full = Nanoseconds(clock.nsecsElapsed());
    QCOMPARE(loaded.constFirst().at(1).value<LoadedPicture>().picture.size(), Large);
}

PictureLoader::Job TestPictureLoader::job()
{
    return [started = m_started](const QString& name, const std::stop_token& stop) {
        started->release();
        return LoadedPicture {nerumbo::LoadPicture(name, QSize(800, 600), stop), {}};
    };
}

void TestPictureLoader::startLarge(PictureLoader& loader)
{
    // Only this load's sign counts, not one a loaded small picture left.
    m_started->acquire(m_started->available());
    loader.start(m_large, job());
    m_started->acquire();
    std::this_thread::sleep_for(m_full / 3);
}

void TestPictureLoader::stopsWhenNotWanted_data()
{
    QTest::addColumn<Action>("action");

    QTest::newRow("the loader goes (its window closed)") << Action::LoaderGoes;
    QTest::newRow("a newer load (another choice, another selection)") << Action::NewerLoad;
    QTest::newRow("cancelled") << Action::Cancel;
}

// The picture thread is free again long before the large picture would be
// decoded, and only the newer load is delivered.
void TestPictureLoader::stopsWhenNotWanted()
{
    QFETCH(Action, action);

    auto loader = std::make_unique<PictureLoader>();
    QStringList delivered;
    int failures = 0;
    QElapsedTimer clock;
    Nanoseconds stopping {};
    connect(loader.get(), &PictureLoader::loaded, this,
        [&](const QString& fileName, const LoadedPicture& loaded) {
            stopping = Nanoseconds(clock.nsecsElapsed());
            delivered << QStringLiteral("%1 %2x%3")
                             .arg(QFileInfo(fileName).fileName())
                             .arg(loaded.picture.size().width())
                             .arg(loaded.picture.size().height());
        });
    connect(loader.get(), &PictureLoader::failed, this, [&] { ++failures; });
    startLarge(*loader);

    clock.start();
    switch (action) {
    case Action::LoaderGoes:
        loader.reset();
        PictureLoader::Worker().waitForDone();
        stopping = Nanoseconds(clock.nsecsElapsed());
        break;
    case Action::Cancel:
        loader->cancel();
        PictureLoader::Worker().waitForDone();
        stopping = Nanoseconds(clock.nsecsElapsed());
        break;
    case Action::NewerLoad: {
        // Woken by the delivery itself: polling would add its own delay.
        QEventLoop delivery;
        connect(loader.get(), &PictureLoader::loaded, &delivery, &QEventLoop::quit);
        QTimer::singleShot(60000, &delivery, &QEventLoop::quit);
        loader->start(m_small, job());
        delivery.exec();
        break;
    }
    }
    QVERIFY2(stopping < m_full / 4, qPrintable(Describe(stopping, m_full)));

    // Whatever the large picture would still deliver has had its chance.
    PictureLoader::Worker().waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(delivered,
        action == Action::NewerLoad ? QStringList {QStringLiteral("small.png 16x12")} : QStringList());
    QCOMPARE(failures, 0);
}

// The program quits while a picture loads: the application's loop ends
// soon, nothing is delivered, and a load started afterwards is made.
void TestPictureLoader::quittingStopsTheLoad()
{
    PictureLoader loader;
    QSignalSpy loaded(&loader, &PictureLoader::loaded);
    QSignalSpy failed(&loader, &PictureLoader::failed);
    startLarge(loader);

    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::exec();
    const Nanoseconds stopping(clock.nsecsElapsed());
    QVERIFY2(stopping < m_full / 4, qPrintable(Describe(stopping, m_full)));
    QCoreApplication::processEvents();
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(failed.count(), 0);

    loader.start(m_small, job());
    QVERIFY(loaded.wait(60000));
    QCOMPARE(loaded.constFirst().at(1).value<LoadedPicture>().picture.size(), QSize(16, 12));
}

QTEST_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
