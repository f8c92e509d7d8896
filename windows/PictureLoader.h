#pragma once

#include "Picture.h"

#include <QObject>
#include <QString>

#include <functional>
#include <stop_token>

class QThreadPool;
template <typename T> class QFutureWatcher;

namespace nerumbo {

/// A picture loaded, with what was made of it on the picture thread (a
/// preview, a screen copy) so that the window has little left to do.
struct LoadedPicture {
    Picture picture;
    QImage image;
};

/// Loads picture files away from the windows, on the program's one picture
/// thread, so that a window goes on painting and answering while a large
/// picture is decoded. Each loader delivers only its latest request: a newer
/// one drops the older, whether it is still waiting (then it is never
/// decoded) or already running (then its decode is stopped). A loader that
/// goes, and the program quitting, stop the decode too, so that nobody waits
/// for a picture nobody will see.
class PictureLoader : public QObject {
    Q_OBJECT
public:
    /// What runs on the picture thread for a file: the picture, or a
    /// PictureError thrown with the message for the user. It passes `stop` on
    /// to LoadPicture, which then ends with DecodeCancelled soon after a
    /// newer request comes. Works on images only, never on pixmaps or widgets.
    using Job = std::function<LoadedPicture(const QString& fileName, std::stop_token stop)>;

    /// What the picture thread hands back.
    struct Outcome {
        LoadedPicture loaded;
        bool failed = false;
        QString error; // the message for the user when it failed
        bool dropped = false; // not decoded, or stopped: a newer request came first
    };

    explicit PictureLoader(QObject* parent = nullptr);
    ~PictureLoader() override;

    /// The thread every picture is decoded on, one at a time: the decoders
    /// share the process's streams and their libraries' handlers. Owned by
    /// the application object, which stops the decode running when the
    /// program quits and waits for it.
    static QThreadPool& Worker();

    /// Start loading a file; a request not yet delivered is dropped.
    void start(const QString& fileName, Job job);
    /// Drop the request not yet delivered, if any, and stop its decode.
    void cancel();
    /// Whether a request is waiting for its result.
    bool isLoading() const { return m_watcher != nullptr; }
    /// The file of that request.
    const QString& fileName() const { return m_fileName; }

signals:
    void loaded(const QString& fileName, const nerumbo::LoadedPicture& loaded);
    /// The file could not be loaded; the message is the one for the user.
    void failed(const QString& fileName, const QString& message);

private:
    void deliver();

    // Stops the latest request: skipped if it still waits, ended early if it runs.
    std::stop_source m_stop;
    QFutureWatcher<Outcome>* m_watcher = nullptr;
    QString m_fileName;
};

} // namespace nerumbo
