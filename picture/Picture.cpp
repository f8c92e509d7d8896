#include "Picture.h"
#include "PictureFormats.h"
#include "RowReducer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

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

[[noreturn]] void ThrowCannotOpen(const QString& fileName, const QString& reason)
{
    throw PictureError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason));
}

// Opens a picture file for reading, or throws the message for the user.
void OpenPictureFile(QFile& file)
{
    const QString fileName = file.fileName();
    const QFileInfo info(fileName);
    // A FIFO or a device would block the open or never end; only plain files are pictures.
    if (!info.exists() || !info.isFile())
        ThrowCannotOpen(fileName, OpenFailureReason(fileName, file));
    if (!file.open(QIODevice::ReadOnly))
        ThrowCannotOpen(fileName, OpenFailureReason(fileName, file));
}

QByteArray ReadWholeFile(const QString& fileName, PictureType type)
{
    QFile file(fileName);
    OpenPictureFile(file);
    // No picture that fits the memory limit comes from a larger file.
    const qint64 limit = picture::MaxPictureBytes();
    if (file.size() > limit)
        throw PictureError(InvalidMessage(type));
    // Ask for what the file holds and one byte more, which shows a file that
    // grew meanwhile: asking for the limit would allocate all of it.
    QByteArray bytes = file.read(file.size() + 1);
    if (file.error() != QFileDevice::NoError)
        ThrowCannotOpen(fileName, file.errorString());
    if (bytes.size() > limit)
        throw PictureError(InvalidMessage(type));
    return bytes;
}

// A file read as it is decoded, for the types whose decoders read rows.
Picture DecodeFromFile(const QString& fileName, PictureType type, QSize drawn, const std::stop_token& stop)
{
    QFile file(fileName);
    OpenPictureFile(file);
    QSize natural;
    QImage image;
    switch (type) {
    case PictureType::Png: image = picture::PngImage(file, drawn, &natural, stop); break;
    case PictureType::Bmp: image = picture::BmpImage(file, drawn, &natural, stop); break;
    default: image = picture::TiffImage(file, drawn, &natural, stop); break;
    }
    if (file.error() != QFileDevice::NoError)
        ThrowCannotOpen(fileName, file.errorString());
    if (image.isNull())
        throw PictureError(InvalidMessage(type));
    return Picture(std::move(image), natural);
}

} // namespace

Picture LoadPicture(const QString& fileName, QSize drawn, std::stop_token stop)
{
    ThrowIfCancelled(stop);
    const QString extension = QFileInfo(fileName).suffix();
    const auto type = TypeForExtension(extension);
    if (!type) {
        throw PictureError(QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
    }
    // PNG and bitmaps are always read as they are decoded; a TIFF only when it
    // is too large to hold whole, since libtiff reads some kinds only from memory.
    const bool streamed = *type == PictureType::Png || *type == PictureType::Bmp
        || (*type == PictureType::Tiff && QFileInfo(fileName).size() > picture::MaxWholeDecodeBytes);
    try {
        Picture loaded = streamed ? DecodeFromFile(fileName, *type, drawn, stop)
                                  : picture::Decode(*type, ReadWholeFile(fileName, *type), drawn, stop);
        // Whatever was made after the stop is not wanted either.
        ThrowIfCancelled(stop);
        return loaded;
    } catch (const PictureError&) {
        // A path that stopped may only have seen its rows cut short: the stop is what happened.
        ThrowIfCancelled(stop);
        throw;
    }
}

namespace picture {

std::int64_t MaxPictureBytes()
{
    constexpr std::int64_t megabyte = 1024 * 1024;
    const int limit = QImageReader::allocationLimit();
    // Qt reads 0 as "no limit"; this layer keeps Qt 6's default then.
    return (limit > 0 ? limit : 128) * megabyte;
}

bool FitsNaturalLimit(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= MaxNaturalSide && height <= MaxNaturalSide
        && width * height <= MaxNaturalPixels;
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

// Null when the reader refuses the file or its size.
QImage ReadOneImage(QImageReader& reader)
{
    const QSize declared = reader.size();
    if (declared.isValid() && !FitsMemoryLimit(declared.width(), declared.height()))
        return {};
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
        || image.format() == QImage::Format_MonoLSB)
        CompleteColourTable(image);
    return image;
}

QImage ReadWithQt(PictureType type, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The extension names the decoder: a PNG called .bmp is not a valid bitmap.
    QImageReader reader(&buffer, QtFormat(type));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead())
        return {};
    return ReadOneImage(reader);
}

// Reduced to what is drawn, and without the text a file carried: a picture
// is stored again (in a recording, an export) and a writer may refuse the
// text that a reader let through.
QImage Drawable(QImage image, QSize drawn, const std::stop_token& stop)
{
    if (image.isNull())
        return image;
    image = ReducedImage(image, DecodeSize(image.size(), drawn), stop);
    if (!image.textKeys().isEmpty()) {
        QImage bare(image.size(), image.format());
        if (bare.isNull())
            return bare;
        bare.setColorTable(image.colorTable());
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(bare.scanLine(y), image.constScanLine(y), std::size_t(image.bytesPerLine()));
        image = std::move(bare);
    }
    return image;
}

// `natural` is the file's size when the image was reduced as it was read.
Picture FromImage(
    PictureType type, QImage image, QSize drawn, const std::stop_token& stop, QSize natural = {})
{
    if (natural.isEmpty())
        natural = image.size();
    image = Drawable(std::move(image), drawn, stop);
    if (image.isNull())
        ThrowInvalid(type);
    return Picture(std::move(image), natural);
}

Picture DecodeFromBytes(PictureType type, const QByteArray& bytes, QSize drawn, const std::stop_token& stop)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QSize natural;
    QImage image = type == PictureType::Png ? PngImage(buffer, drawn, &natural, stop)
                                            : TiffImage(buffer, drawn, &natural, stop);
    return FromImage(type, std::move(image), drawn, stop, natural);
}

// An icon holds the same picture at several sizes; the largest stretches
// best. Each entry is read on its own, as the only entry of a copy of the
// file, so that one broken entry (even the first, which Qt's reader judges
// the whole file by) costs only itself.
Picture DecodeIcon(const QByteArray& bytes, QSize drawn, const std::stop_token& stop)
{
    QByteArray single = bytes;
    // Broken entries may cost as much decoding as one picture at the memory
    // limit, and no more: a hostile directory can name thousands.
    std::int64_t failedPixels = 0;
    int failures = 0;
    for (const IconEntry& entry : IconEntriesBestFirst(bytes)) {
        ThrowIfCancelled(stop);
        qToLittleEndian<quint16>(1, single.data() + 4);
        std::memcpy(single.data() + 6, bytes.constData() + 6 + qsizetype(entry.index) * 16, 16);
        QImage image = ReadWithQt(PictureType::Ico, single);
        if (!image.isNull())
            return FromImage(PictureType::Ico, std::move(image), drawn, stop);
        failedPixels += entry.area;
        if (failedPixels > MaxPictureBytes() / 4 || ++failures >= 256)
            break;
    }
    ThrowInvalid(PictureType::Ico);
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

Picture Decode(PictureType type, const QByteArray& bytes, QSize drawn, std::stop_token stop)
{
    const QByteArrayView view(bytes);
    switch (type) {
    case PictureType::Bmp: {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QSize natural;
        QImage image = BmpImage(buffer, drawn, &natural, stop);
        return FromImage(type, std::move(image), drawn, stop, natural);
    }
    case PictureType::Gif:
        if (!GifHoldsFirstFrame(view))
            ThrowInvalid(type);
        break;
    case PictureType::Ico:
        if (!IcoHoldsItsEntries(view))
            ThrowInvalid(type);
        return DecodeIcon(bytes, drawn, stop);
    case PictureType::Tiff:
        if (!TiffHoldsItsStrips(view))
            ThrowInvalid(type);
        return DecodeFromBytes(type, bytes, drawn, stop);
    case PictureType::Png:
        if (!PngChunksFitFile(view))
            ThrowInvalid(type);
        return DecodeFromBytes(type, bytes, drawn, stop);
    case PictureType::Wmf: return FromDrawing(type, WmfToSvg(view));
    case PictureType::Emf: return FromDrawing(type, EmfToSvg(view));
    }
    return FromImage(type, ReadWithQt(type, bytes), drawn, stop);
}

} // namespace picture

} // namespace nerumbo
