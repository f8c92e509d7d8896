// The picture, and the loader on top of the formats: the file's extension
// chooses a descriptor from the type table, which says how it is read.

#include "Picture.h"
#include "ByteReader.h"
#include "Limits.h"
#include "PictureFormat.h"
#include "PictureTypes.h"
#include "RowReducer.h"

#include "FileErrors.h"
#include "Texts.h"
#include "Wording.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QSvgRenderer>

#include <climits>
#include <cstring>
#include <utility>

namespace nerumbo {

Picture::Picture(QImage raster, QSize natural)
    : m_raster(std::move(raster))
    , m_size(natural.isEmpty() ? m_raster.size() : natural)
{
}

Picture Picture::fromSvg(const QByteArray& svg, QSize naturalSize)
{
    auto renderer = std::make_shared<QSvgRenderer>(svg);
    if (!renderer->isValid())
        return {};
    renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
    Picture picture;
    picture.m_vector = std::move(renderer);
    picture.m_svg = svg;
    picture.m_size
        = naturalSize.isValid() && !naturalSize.isEmpty() ? naturalSize : picture.m_vector->defaultSize();
    return picture;
}

bool Picture::isNull() const
{
    return m_vector ? false : m_raster.isNull();
}

bool Picture::isVector() const
{
    return m_vector != nullptr;
}

QSize Picture::size() const
{
    return m_size;
}

void Picture::paint(QPainter& painter, const QRectF& target) const
{
    if (m_vector) {
        m_vector->render(&painter, target);
        return;
    }
    if (m_raster.isNull())
        return;
    // No more pixels than the target covers on the device: a recording, an
    // SVG or a PDF stores what it is given, and an averaged reduction looks
    // better than the painter's own.
    const QSize covered = painter.deviceTransform().mapRect(target).size().toSize();
    const QImage drawn = picture::ReducedImage(m_raster, picture::DecodeSize(m_raster.size(), covered));
    if (drawn.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, drawn, QRectF(drawn.rect()));
    painter.restore();
}

Picture Picture::detached() const
{
    if (!m_vector)
        return *this;
    return fromSvg(m_svg, m_size);
}

QImage Picture::rendered(QSize size) const
{
    if (size.isEmpty())
        return {};
    // A vector picture may be asked for any size: no more is allocated than for a raster.
    if (!picture::FitsMemoryLimit(size.width(), size.height()))
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

namespace {

// What the message says after the file name when a file cannot be opened.
// Chosen here rather than taken from strerror so that it does not follow the
// system's language.
QString OpenFailureReason(const QString& fileName, const QFile& file)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return QStringLiteral("No such file or directory");
    if (info.isDir())
        return QStringLiteral("Is a directory");
    if (!info.isFile())
        return QStringLiteral("Not a regular file");
    if (file.error() == QFileDevice::OpenError && !info.isReadable())
        return QStringLiteral("Permission denied");
    return file.errorString();
}

// The window keeps its English words; the command line says it in Italian,
// with the reason the file-error table gives for the same failure.
[[noreturn]] void ThrowCannotOpen(const QString& fileName, const QString& reason, FileFailure failure)
{
    throw PictureError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason),
        Say(Text::PictureCannotOpen, QuotedFileName(fileName), ReadFailureReason(fileName, failure)));
}

// The picture's type as the command line names it: its longest extension
// (TIFF, not TIF), which Qt's readers know it by too.
QString TypeName(const PictureFileType& type)
{
    QString name;
    for (const QString& extension : type.extensionList()) {
        if (extension.size() > name.size())
            name = extension.toUpper();
    }
    return name;
}

[[noreturn]] void ThrowInvalid(const PictureFileType& type)
{
    throw PictureError(QString::fromLatin1(type.invalidMessage), Say(Text::PictureInvalid, TypeName(type)));
}

// The size a picture file says it has, for the types Qt reads a header of;
// invalid when it says none.
QSize DeclaredSize(const QString& fileName, const PictureFileType& type)
{
    // A PNG says its size in its first chunk; Qt's reader would first walk
    // every chunk before the pixels, however long a broken one claims to be.
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(24);
        if (head.size() == 24 && head.startsWith("\x89PNG\r\n\x1a\n") && head.mid(12, 4) == "IHDR") {
            const auto big = [&](int at) {
                return (quint32(quint8(head[at])) << 24) | (quint32(quint8(head[at + 1])) << 16)
                    | (quint32(quint8(head[at + 2])) << 8) | quint32(quint8(head[at + 3]));
            };
            const quint32 width = big(16);
            const quint32 height = big(20);
            // Beyond int, a size says nothing a reader would believe.
            if (width > quint32(INT_MAX) || height > quint32(INT_MAX))
                return {};
            return QSize(int(width), int(height));
        }
    }
    // Qt's readers come from plugins, which may only be looked for once the
    // application object stands: the command line decodes while it is made.
    if (QCoreApplication::startingUp())
        return {};
    QImageReader reader(fileName, TypeName(type).toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

// A picture refused for its size is valid: it says so, with the limit it
// passes, in the window and on the command line alike.
void ThrowIfTooLarge(const QString& fileName, const PictureFileType& type)
{
    // Only a file that opened says anything of its size.
    const QFileInfo info(fileName);
    if (!info.isFile() || !info.isReadable())
        return;
    const QSize size = DeclaredSize(fileName, type);
    if (size.isEmpty())
        return;
    const std::int64_t width = size.width();
    const std::int64_t height = size.height();
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    QString limit;
    if (width > picture::MaxNaturalSide || height > picture::MaxNaturalSide)
        limit = Say(Text::PictureLimitSide, italian.toString(picture::MaxNaturalSide));
    else if (width * height > picture::MaxNaturalPixels)
        limit = Say(Text::PictureLimitPixels, italian.toString(picture::MaxNaturalPixels));
    else if (!picture::FitsMemoryLimit(width, height))
        limit = Say(Text::PictureLimitPixels, italian.toString(picture::MaxPictureBytes() / 4));
    else
        return;
    const QString message
        = Say(Text::PictureTooLarge, italian.toString(width), italian.toString(height), limit);
    throw PictureError(message, message);
}

// Opens a picture file for reading, or throws the message for the user.
void OpenPictureFile(QFile& file)
{
    const QString fileName = file.fileName();
    const QFileInfo info(fileName);
    // A FIFO or a device would block the open or never end; only plain files are pictures.
    if (!info.exists() || !info.isFile())
        ThrowCannotOpen(fileName, OpenFailureReason(fileName, file), {});
    if (!file.open(QIODevice::ReadOnly)) {
        const FileFailure failure = FileFailure::Of(file);
        ThrowCannotOpen(fileName, OpenFailureReason(fileName, file), failure);
    }
}

QByteArray ReadWholeFile(const QString& fileName, const PictureFileType& type)
{
    QFile file(fileName);
    OpenPictureFile(file);
    // No picture that fits the memory limit comes from a larger file.
    const qint64 limit = picture::MaxPictureBytes();
    if (file.size() > limit)
        ThrowInvalid(type);
    // Ask for what the file holds and one byte more, which shows a file that
    // grew meanwhile: asking for the limit would allocate all of it.
    QByteArray bytes = file.read(file.size() + 1);
    if (file.error() != QFileDevice::NoError) {
        const FileFailure failure = FileFailure::Of(file);
        ThrowCannotOpen(fileName, file.errorString(), failure);
    }
    if (bytes.size() > limit)
        ThrowInvalid(type);
    return bytes;
}

// A file read as it is decoded, by its format's row decoder.
Picture DecodeFromFile(
    const QString& fileName, const PictureFileType& type, QSize drawn, const std::stop_token& stop)
{
    QFile file(fileName);
    OpenPictureFile(file);
    QSize natural;
    QImage image;
    try {
        image = type.format->rows(file, drawn, &natural, stop);
    } catch (const picture::ReadPastEnd&) {
        ThrowInvalid(type);
    }
    if (file.error() != QFileDevice::NoError) {
        const FileFailure failure = FileFailure::Of(file);
        ThrowCannotOpen(fileName, file.errorString(), failure);
    }
    if (image.isNull())
        ThrowInvalid(type);
    return Picture(std::move(image), natural);
}

} // namespace

Picture LoadPicture(const QString& fileName, QSize drawn, std::stop_token stop)
{
    ThrowIfCancelled(stop);
    const QString extension = QFileInfo(fileName).suffix();
    const PictureFileType* type = FileTypeForExtension(extension);
    if (!type) {
        QStringList known;
        for (const PictureFileType& entry : PictureFileTypes()) {
            for (const QString& name : entry.extensionList())
                known << QLatin1Char('.') + name;
        }
        known.removeDuplicates();
        throw PictureError(QStringLiteral("Unknown picture file extension (.%1)").arg(extension),
            Say(Text::PictureUnknownType, extension, known.join(QStringLiteral(", "))));
    }
    const picture::PictureFormat& format = *type->format;
    const bool streamed = format.rows && QFileInfo(fileName).size() >= format.streamedFrom;
    try {
        Picture loaded = streamed ? DecodeFromFile(fileName, *type, drawn, stop)
                                  : picture::Decode(*type, ReadWholeFile(fileName, *type), drawn, stop);
        // Whatever was made after the stop is not wanted either.
        ThrowIfCancelled(stop);
        return loaded;
    } catch (const PictureError&) {
        // A path that stopped may only have seen its rows cut short: the stop is what happened.
        ThrowIfCancelled(stop);
        ThrowIfTooLarge(fileName, *type);
        throw;
    }
}

namespace picture {

namespace {

// Without the text a file carried: a picture is stored again (in a
// recording, an export) and a writer may refuse the text that a reader let
// through.
QImage WithoutText(QImage image)
{
    if (image.textKeys().isEmpty())
        return image;
    QImage bare(image.size(), image.format());
    if (bare.isNull())
        return bare;
    bare.setColorTable(image.colorTable());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bare.scanLine(y), image.constScanLine(y), std::size_t(image.bytesPerLine()));
    return bare;
}

} // namespace

Picture RasterPicture(QImage image, QSize drawn, const std::stop_token& stop, QSize natural)
{
    if (image.isNull())
        return {};
    if (natural.isEmpty())
        natural = image.size();
    image = WithoutText(ReducedImage(image, DecodeSize(image.size(), drawn), stop));
    if (image.isNull())
        return {};
    return Picture(std::move(image), natural);
}

Picture Decode(const PictureFileType& type, const QByteArray& bytes, QSize drawn, std::stop_token stop)
{
    const PictureFormat& format = *type.format;
    Picture picture;
    try {
        if (format.check && !format.check(bytes))
            ThrowInvalid(type);
        if (format.whole) {
            picture = format.whole(bytes, drawn, stop);
        } else {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QSize natural;
            QImage image = format.rows(buffer, drawn, &natural, stop);
            picture = RasterPicture(std::move(image), drawn, stop, natural);
        }
    } catch (const ReadPastEnd&) {
        ThrowInvalid(type);
    }
    if (picture.isNull())
        ThrowInvalid(type);
    return picture;
}

} // namespace picture

} // namespace nerumbo
