#include "PapyrusExport.h"

#include "CoreText.h"
#include "FileErrors.h"
#include "PaintPapyrus.h"
#include "PapyrusSvg.h"
#include "PngEncoder.h"
#include "SignTable.h"
#include "Texts.h"
#include "Wording.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <string_view>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace nerumbo {

namespace {

constexpr qreal ScreenDpi = 96;
constexpr qreal PointsPerInch = 72;
// Pictures in SVG and PDF files are embedded at this many pixels a pixel of the drawing.
constexpr int EmbeddedScale = 2;

[[noreturn]] void ThrowCannotSave(const QString& fileName, const QString& reason)
{
    throw Error(Say(Text::CannotSaveImage, QuotedFileName(fileName), reason));
}

QByteArray EncodePdf(const PapyrusScene& scene)
{
    const QSizeF client = scene.client;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Device pixels at the resolution pictures are embedded at: a picture
    // is stored with as many pixels as it covers there, no more.
    writer.setResolution(int(ScreenDpi) * EmbeddedScale);
    writer.setTitle(scene.title);
    writer.setCreator(QStringLiteral("Nerumbo"));
    // One page the size of the client area at 96 pixels per inch, without
    // margins. PDF page boxes from Qt come in whole points, so the drawing is
    // stretched over the page Qt makes (at most half a point more).
    const QPageSize page(
        client * PointsPerInch / ScreenDpi, QPageSize::Point, QString(), QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF()));
    const QSizeF target
        = QSizeF(writer.pageLayout().fullRectPoints().size()) * ScreenDpi * EmbeddedScale / PointsPerInch;
    QPainter painter(&writer);
    if (!client.isEmpty()) {
        painter.scale(target.width() / client.width(), target.height() / client.height());
        PaintPapyrus(painter, scene, PaintTarget::Vector(EmbeddedScale));
    }
    painter.end();
    return bytes;
}

// Every byte, or the reason why not. The whole file is made in memory first:
// Qt's SVG and PDF writers take a short write on a full disk for success.
void WriteAll(QSaveFile& file, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            ThrowCannotSave(file.fileName(), WriteFailureReason(file.fileName(), FileFailure::Of(file)));
        written += step;
    }
}

#ifdef Q_OS_UNIX
// SIGPIPE held back while a pipe is written: a reader that goes away must
// fail the save, not end the program. Whether one came is told by
// brokePipe(), which also takes it out of the pending signals.
class PipeSignalHeld {
public:
    PipeSignalHeld()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe, &m_old);
    }
    ~PipeSignalHeld()
    {
        brokePipe();
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

    bool brokePipe()
    {
        if (m_wasPending)
            return false;
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) != 1)
            return false;
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        const timespec now {};
        while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) { }
        m_broke = true;
        return true;
    }
    bool broke() const { return m_broke; }

private:
    sigset_t m_old {};
    bool m_wasPending = false;
    bool m_broke = false;
};
#endif

// Writes into a pipe or a device as it is. False when `fileName` turned out
// to be a regular file after all (replaced since it was looked at): the
// caller then saves it the safe way.
bool WriteInPlace(const QString& fileName, const QByteArray& bytes, PipeReader reader)
{
    QFile file(fileName);
#ifdef Q_OS_UNIX
    // Never created, never truncated: only what is there is written into.
    // Without a reader a pipe does not open when the caller cannot wait.
    const QByteArray path = QFile::encodeName(fileName);
    const int nonBlocking = reader == PipeReader::MustBeThere ? O_NONBLOCK : 0;
    int fd = -1;
    do
        fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | nonBlocking);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENXIO)
            ThrowCannotSave(fileName, Say(Text::ReasonNoPipeReader));
        ThrowCannotSave(fileName, WriteFailureReason(fileName, FileFailure::OfErrno()));
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // The reader is there: from now on writes wait for it to take the bytes.
    if (nonBlocking != 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ThrowCannotSave(fileName, WriteFailureReason(fileName, FileFailure::Of(file)));
    }
    PipeSignalHeld held;
#else
    Q_UNUSED(reader);
    if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        ThrowCannotSave(fileName, WriteFailureReason(fileName, FileFailure::Of(file)));
#endif
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0) {
#ifdef Q_OS_UNIX
            if (held.brokePipe())
                ThrowCannotSave(fileName, Say(Text::ReasonPipeClosed));
#endif
            ThrowCannotSave(fileName, WriteFailureReason(fileName, FileFailure::Of(file)));
        }
        written += step;
    }
    return true;
}

} // namespace

bool IsStreamTarget(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && !info.isFile() && !info.isDir();
}

std::optional<ImageFormat> ImageFormatForFile(const QString& fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("png"))
        return ImageFormat::Png;
    if (extension == QLatin1String("svg"))
        return ImageFormat::Svg;
    if (extension == QLatin1String("pdf"))
        return ImageFormat::Pdf;
    return std::nullopt;
}

QString ImageExtension(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Png: return QStringLiteral("png");
    case ImageFormat::Svg: return QStringLiteral("svg");
    case ImageFormat::Pdf: return QStringLiteral("pdf");
    }
    return {};
}

QSize DrawnSize(QSize client, ImageFormat format, int pngScale)
{
    return client * (format == ImageFormat::Png ? pngScale : EmbeddedScale);
}

QByteArray EncodePapyrus(const PapyrusScene& scene, ImageFormat format, int pngScale)
{
    QByteArray bytes;
    switch (format) {
    case ImageFormat::Png: bytes = EncodePng(PapyrusImage(scene, pngScale)); break;
    case ImageFormat::Svg: bytes = PapyrusSvg(scene, EmbeddedScale); break;
    case ImageFormat::Pdf: bytes = EncodePdf(scene); break;
    }
    if (bytes.isEmpty())
        throw Error(Say(Text::OutOfMemory));
    return bytes;
}

void SavePapyrus(
    const PapyrusScene& scene, const QString& fileName, ImageFormat format, int pngScale, PipeReader reader)
{
    QByteArray bytes;
    try {
        bytes = EncodePapyrus(scene, format, pngScale);
    } catch (const Error& error) {
        ThrowCannotSave(fileName, QString::fromUtf8(error.what()));
    }
    // A pipe or a device is written into: replacing it would take the
    // picture away from whoever reads there, or the device from the system.
    if (IsStreamTarget(fileName) && WriteInPlace(fileName, bytes, reader))
        return;
    // QSaveFile writes beside the file and renames only once all went well:
    // a failure leaves neither a half-written file nor a lost old one.
    // Unbuffered, so that every failure shows in the write that met it.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        ThrowCannotSave(fileName, WriteFailureReason(fileName, FileFailure::Of(file)));
    WriteAll(file, bytes);
    if (!file.commit())
        ThrowCannotSave(fileName, WriteFailureReason(fileName, FileFailure::Of(file)));
}

QString HieroglyphText(const QString& text)
{
    return FromCoreText(ToHieroglyphs(CoreText(text)));
}

std::unique_ptr<QMimeData> PapyrusMimeData(
    const PapyrusScene& scene, const QString& text, qreal devicePixelRatio)
{
    auto data = std::make_unique<QMimeData>();
    data->setImageData(PapyrusImage(scene, devicePixelRatio));
    data->setText(HieroglyphText(text));
    return data;
}

} // namespace nerumbo
