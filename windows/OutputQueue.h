#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>

namespace nerumbo {

/// The saves and prints a window asks for, run one after another on a
/// thread of their own, so that the window goes on painting and answering
/// while a file is written. A second request during the first waits its
/// turn: the file named last holds what was asked for last. A request's job
/// works on values it owns (a copy of the scene), never on widgets.
class OutputQueue : public QObject {
    Q_OBJECT
public:
    /// The work: throws Error (or any exception) with the message for the user.
    using Job = std::function<void()>;

    explicit OutputQueue(QObject* parent = nullptr);
    /// Waits for the jobs already asked for: a save the user was told about
    /// is never cut off halfway.
    ~OutputQueue() override;

    /// Run `job` after those before it; `done` then runs on this object's
    /// thread if it succeeded. A failure is shown in the error report.
    void run(Job job, std::function<void()> done = {});
    /// Whether a job is waiting or running.
    bool isBusy() const { return m_pending > 0; }

signals:
    /// Busy from the first job asked for until the last one has ended.
    void busyChanged(bool busy);

private:
    void finish(bool succeeded, const QString& message, const std::function<void()>& done);

    QThreadPool m_thread;
    int m_pending = 0;
};

} // namespace nerumbo
