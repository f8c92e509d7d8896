#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO, and another process that reads it: `cat` for the whole stream, or
// `head -c N` for a reader that goes away after N bytes. Once ready() the
// reader is inside the FIFO, so a writer that cannot wait finds it there. The
// probe that makes sure of that is a writer of ours, held until finish(): the
// reader sees the end of the stream only then.
class FifoReader {
public:
    explicit FifoReader(const QString& path, qint64 stopAfter = -1)
        : m_path(path)
    {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            return;
        // Into a file: a pipe back to us would fill while the test, inside
        // the save, reads nothing.
        m_reader.setStandardOutputFile(m_read.filePath(QStringLiteral("read")));
        if (stopAfter >= 0)
            m_reader.start(QStringLiteral("head"), {QStringLiteral("-c"), QString::number(stopAfter), path});
        else
            m_reader.start(QStringLiteral("cat"), {path});
        if (!m_reader.waitForStarted())
            return;
        // Opening for writing without waiting succeeds once a reader has the
        // FIFO open, or is blocked opening it.
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            m_probe = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (m_probe >= 0 || errno != ENXIO)
                break;
            QThread::msleep(5);
        }
    }
    ~FifoReader()
    {
        closeProbe();
        if (m_reader.state() != QProcess::NotRunning) {
            m_reader.kill();
            m_reader.waitForFinished();
        }
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    bool ready() const { return m_probe >= 0; }

    // Everything the reader got, once every writer is gone.
    QByteArray finish()
    {
        closeProbe();
        if (!m_reader.waitForFinished(60000))
            return {};
        QFile read(m_read.filePath(QStringLiteral("read")));
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    }

    // Still a FIFO: nothing replaced it.
    bool stillFifo() const
    {
        struct stat info { };
        return ::lstat(QFile::encodeName(m_path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

private:
    void closeProbe()
    {
        if (m_probe >= 0)
            ::close(m_probe);
        m_probe = -1;
    }

    QString m_path;
    QTemporaryDir m_read;
    QProcess m_reader;
    int m_probe = -1;
};
