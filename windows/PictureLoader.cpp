#include "PictureLoader.h"

#include "ErrorReport.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

namespace nerumbo {

PictureLoader::PictureLoader(QObject* parent)
    : QObject(parent)
    , m_latest(std::make_shared<std::atomic<quint64>>(0))
{
}

PictureLoader::~PictureLoader()
{
    // Waiting requests are then skipped: a closing window leaves the thread
    // at most the picture it is decoding now.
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
        // decoded is waited for while the application is whole.
        QObject::connect(app, &QCoreApplication::aboutToQuit, worker, [pool = worker.data()] {
            pool->clear();
            pool->waitForDone();
        });
    }
    return *worker;
}

void PictureLoader::start(const QString& fileName, Job job)
{
    cancel();
    const quint64 ticket = ++m_lastTicket;
    m_latest->store(ticket);
    m_fileName = fileName;

    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->start();
    m_watcher = new QFutureWatcher<Outcome>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &PictureLoader::deliver);
    m_watcher->setFuture(promise->future());

    Worker().start([promise, latest = m_latest, ticket, fileName, job = std::move(job)] {
        Outcome outcome;
        if (latest->load() != ticket) {
            outcome.dropped = true;
        } else {
            try {
                outcome.loaded = job(fileName);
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
    m_latest->store(0);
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
