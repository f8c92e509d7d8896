#include "PictureLoader.h"

#include "ErrorReport.h"
#include "Wording.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace nerumbo {

namespace {

// Requested when the program quits, so that every decode running then ends
// at once. Only used on the application's thread.
std::stop_source& Quitting()
{
    static std::stop_source quitting;
    return quitting;
}

} // namespace

PictureLoader::PictureLoader(QObject* parent)
    : QObject(parent)
{
}

PictureLoader::~PictureLoader()
{
    // A closing window leaves the thread nothing of its own to finish:
    // waiting requests are skipped and the one being decoded stops.
    cancel();
}

QThreadPool& PictureLoader::Worker()
{
    static QPointer<QThreadPool> worker;
    if (!worker) {
        QCoreApplication* app = QCoreApplication::instance();
        // A child of the application object, so that it is deleted, and waits
        // for the picture being decoded, before Qt goes away.
        worker = new QThreadPool(app);
        worker->setObjectName(QStringLiteral("PictureWorker"));
        worker->setMaxThreadCount(1);
        // Kept while the program runs: a vector picture's renderer belongs
        // to the thread that made it, which then lives as long as the windows.
        worker->setExpiryTimeout(-1);
        // On quitting, what still waits is dropped and the one picture being
        // decoded is stopped, then waited for while the application is whole.
        // The windows, and their loaders, go only after this.
        QObject::connect(app, &QCoreApplication::aboutToQuit, worker, [pool = worker.data()] {
            Quitting().request_stop();
            pool->clear();
            pool->waitForDone();
            // The event loop may run again: loads started then are wanted.
            Quitting() = std::stop_source();
        });
    }
    return *worker;
}

void PictureLoader::start(const QString& fileName, Job job)
{
    cancel();
    m_stop = std::stop_source();
    m_fileName = fileName;

    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->start();
    m_watcher = new QFutureWatcher<Outcome>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &PictureLoader::deliver);
    m_watcher->setFuture(promise->future());

    Worker().start([promise, stop = m_stop, quitting = Quitting().get_token(), fileName,
                       job = std::move(job)]() mutable {
        const std::stop_callback stopOnQuit(quitting, [&stop] { stop.request_stop(); });
        Outcome outcome;
        if (stop.stop_requested()) {
            outcome.dropped = true;
        } else {
            try {
                outcome.loaded = job(fileName, stop.get_token());
            } catch (const DecodeCancelled&) {
                outcome.dropped = true;
            } catch (...) {
                outcome.failed = true;
                outcome.error = MessageOf(std::current_exception());
            }
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    });
}

void PictureLoader::cancel()
{
    m_stop.request_stop();
    m_fileName.clear();
    if (m_watcher) {
        // Not deleted at once: cancel() may run from inside its signal.
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
}

void PictureLoader::deliver()
{
    QFutureWatcher<Outcome>* watcher = m_watcher;
    if (!watcher)
        return;
    const QFuture<Outcome> future = watcher->future();
    const QString fileName = m_fileName;
    // Settled before the signals: a handler may start the next load, or show
    // a report in an event loop of its own.
    cancel();
    if (future.resultCount() == 0)
        return;
    const Outcome outcome = future.result();
    if (outcome.dropped)
        return;
    if (outcome.failed)
        emit failed(fileName, outcome.error);
    else
        emit loaded(fileName, outcome.loaded);
}

} // namespace nerumbo
