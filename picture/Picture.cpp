#include "Picture.h"
#include "PictureFormats.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace nerumbo {

Picture::Picture(QImage raster)
    : m_raster(std::move(raster))
    , m_size(m_raster.size())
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
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, m_raster, QRectF(m_raster.rect()));
    painter.restore();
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

[[noreturn]] void ThrowCannotOpen(const QString& fileName, const QString& reason)
{
    throw PictureError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason));
}

QByteArray ReadWholeFile(const QString& fileName, PictureType type)
{
    QFile file(fileName);
    const QFileInfo info(fileName);
    // A FIFO or a device would block the open or never end; only plain files are pictures.
    if (!info.exists() || !info.isFile())
        ThrowCannotOpen(fileName, OpenFailureReason(fileName, file));
    if (!file.open(QIODevice::ReadOnly))
        ThrowCannotOpen(fileName, OpenFailureReason(fileName, file));
    // No picture that fits the memory limit comes from a larger file.
    const qint64 limit = picture::MaxPictureBytes();
    if (file.size() > limit)
        throw PictureError(InvalidMessage(type));
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        ThrowCannotOpen(fileName, file.errorString());
    if (bytes.size() > limit)
        throw PictureError(InvalidMessage(type));
    return bytes;
}

} // namespace

Picture LoadPicture(const QString& fileName)
{
    const QString extension = QFileInfo(fileName).suffix();
    const auto type = TypeForExtension(extension);
    if (!type) {
        // A name without an extension shows empty parentheses, not a lone dot.
        throw PictureError(extension.isEmpty()
                ? QStringLiteral("Unknown picture file extension ()")
                : QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
    }
    return picture::Decode(*type, ReadWholeFile(fileName, *type));
}

namespace picture {

std::int64_t MaxPictureBytes()
{
    constexpr std::int64_t megabyte = 1024 * 1024;
    const int limit = QImageReader::allocationLimit();
    // Qt reads 0 as "no limit"; this layer keeps Qt 6's default then.
    return (limit > 0 ? limit : 128) * megabyte;
}

bool FitsMemoryLimit(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        return false;
    // Both factors are checked first so that the product cannot overflow.
    const std::int64_t maxBytes = MaxPictureBytes();
    if (width > maxBytes || height > maxBytes)
        return false;
    return width * height <= maxBytes / 4;
}

namespace {

[[noreturn]] void ThrowInvalid(PictureType type)
{
    throw PictureError(InvalidMessage(type));
}

// Qt's readers are keyed by extension; the type's first one names its reader.
QByteArray QtFormat(PictureType type)
{
    for (const PictureFileType& entry : PictureFileTypes()) {
        if (entry.type == type)
            return QByteArray(entry.extension);
    }
    return {};
}

// Qt's decoders keep a file's short palette even when its pixels name
// colours beyond it (an RLE bitmap can), and drawing such an image reads past
// the table. Fill the table up with black, so every index has a colour.
// Only for the indexed formats (8-bit and 1-bit).
void CompleteColourTable(QImage& image)
{
    const int needed = image.depth() == 8 ? 256 : 2;
    if (image.colorCount() >= needed)
        return;
    QList<QRgb> table = image.colorTable();
    while (table.size() < needed)
        table.append(qRgb(0, 0, 0));
    image.setColorTable(table);
}

QImage ReadOneImage(QImageReader& reader, PictureType type)
{
    const QSize declared = reader.size();
    if (declared.isValid() && !FitsMemoryLimit(declared.width(), declared.height()))
        ThrowInvalid(type);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        ThrowInvalid(type);
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
        || image.format() == QImage::Format_MonoLSB)
        CompleteColourTable(image);
    return image;
}

Picture DecodeRaster(PictureType type, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The extension names the decoder: a PNG called .bmp is not a valid bitmap.
    QImageReader reader(&buffer, QtFormat(type));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead())
        ThrowInvalid(type);

    if (type != PictureType::Ico)
        return Picture(ReadOneImage(reader, type));

    // An icon holds the same picture at several sizes; the largest stretches best.
    QImage best = ReadOneImage(reader, type);
    const int count = reader.imageCount();
    for (int i = 1; i < count; ++i) {
        if (!reader.jumpToImage(i))
            ThrowInvalid(type);
        QImage next = ReadOneImage(reader, type);
        if (qint64(next.width()) * next.height() > qint64(best.width()) * best.height())
            best = std::move(next);
    }
    return Picture(std::move(best));
}

Picture FromDrawing(PictureType type, const std::optional<SvgDrawing>& drawing)
{
    if (!drawing)
        ThrowInvalid(type);
    Picture picture = Picture::fromSvg(drawing->svg, drawing->size);
    if (picture.isNull())
        ThrowInvalid(type);
    return picture;
}

} // namespace

Picture Decode(PictureType type, const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    switch (type) {
    case PictureType::Bmp:
        if (!BmpHoldsItsPixels(view))
            ThrowInvalid(type);
        break;
    case PictureType::Gif:
        if (!GifHoldsFirstFrame(view))
            ThrowInvalid(type);
        break;
    case PictureType::Ico:
        if (!IcoHoldsItsEntries(view))
            ThrowInvalid(type);
        break;
    case PictureType::Tiff:
        if (!TiffHoldsItsStrips(view))
            ThrowInvalid(type);
        break;
    case PictureType::Png: break;
    case PictureType::Wmf: return FromDrawing(type, WmfToSvg(view));
    case PictureType::Emf: return FromDrawing(type, EmfToSvg(view));
    }
    return DecodeRaster(type, bytes);
}

} // namespace picture

} // namespace nerumbo
