#include "OutputQueue.h"

#include "ErrorReport.h"
#include "Wording.h"

#include <exception>

namespace nerumbo {

OutputQueue::OutputQueue(QObject* parent)
    : QObject(parent)
{
    // One thread: jobs end in the order they were asked for.
    m_thread.setMaxThreadCount(1);
    m_thread.setObjectName(QStringLiteral("output"));
}

OutputQueue::~OutputQueue()
{
    m_thread.waitForDone();
}

void OutputQueue::run(Job job, std::function<void()> done)
{
    if (m_pending++ == 0)
        emit busyChanged(true);
    m_thread.start([this, job = std::move(job), done = std::move(done)] {
        bool succeeded = true;
        QString message;
        try {
            job();
        } catch (...) {
            succeeded = false;
            message = MessageOf(std::current_exception());
        }
        // Delivered on the window's thread; dropped if the queue is gone.
        // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): Qt owns the call it queues
        QMetaObject::invokeMethod(
            this, [this, succeeded, message, done] { finish(succeeded, message, done); },
            Qt::QueuedConnection);
    });
}

void OutputQueue::finish(bool succeeded, const QString& message, const std::function<void()>& done)
{
    if (--m_pending == 0)
        emit busyChanged(false);
    if (!succeeded)
        ShowErrorReport(message);
    else if (done)
        done();
}

} // namespace nerumbo
