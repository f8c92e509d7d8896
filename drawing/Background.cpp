#include "Background.h"

#include <QHash>
#include <QPainter>
#include <QResource>
#include <QSysInfo>

#include <mutex>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace nerumbo {

namespace {

// Hands back the memory of bytes that are no longer needed, when they are
// pages of the program file itself (the built-in resources are constant data
// of it, never written): this process lets go of them, and they are read from
// the file again, unchanged, should they ever be touched. Elsewhere, or where
// in doubt, nothing happens.
void ReleasePages(const uchar* data, qint64 size)
{
#if defined(Q_OS_LINUX)
    Dl_info object {};
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0 || dladdr(data, &object) == 0 || object.dli_fbase == nullptr)
        return;
    const auto step = static_cast<quintptr>(page);
    const auto address = reinterpret_cast<quintptr>(data);
    const quintptr first = (address + step - 1) / step * step;
    const quintptr last = (address + static_cast<quintptr>(size)) / step * step;
    // The whole pages inside the data, reached from its pointer.
    if (last > first)
        madvise(const_cast<uchar*>(data) + (first - address), last - first, MADV_DONTNEED);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// The stored texture at exactly the size it is shown at, when one is stored
// beside it ("main.png" has "main@1080x722.rgb32"): bare 0xffRRGGBB pixels,
// little-endian, rows top-down, uncompressed in the resource. The image is
// the resource's read-only pages themselves, neither decoded nor copied.
// Where the machine's order or the data's alignment differ, none: the
// texture itself is stretched instead.
QImage StoredCopy(const QString& source, QSize pixelSize)
{
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || !source.startsWith(QLatin1Char(':'))
        || !source.endsWith(QLatin1String(".png")))
        return {};
    const QResource stored(
        source.chopped(4) + QStringLiteral("@%1x%2.rgb32").arg(pixelSize.width()).arg(pixelSize.height()));
    const qint64 rowBytes = qint64(pixelSize.width()) * 4;
    if (!stored.isValid() || stored.compressionAlgorithm() != QResource::NoCompression
        || stored.size() != rowBytes * pixelSize.height()
        || reinterpret_cast<quintptr>(stored.data()) % 4 != 0)
        return {};
    return QImage(stored.data(), pixelSize.width(), pixelSize.height(), rowBytes, QImage::Format_RGB32);
}

// Each stock texture is decoded once for the whole program, on whichever
// thread first needs it.
Picture StockPicture(const QString& source)
{
    static std::mutex lock;
    static QHash<QString, Picture> decoded;
    const std::lock_guard<std::mutex> guard(lock);
    auto found = decoded.find(source);
    if (found == decoded.end())
        found = decoded.insert(source, Picture(QImage(source)));
    return *found;
}

} // namespace

PapyrusBackground PapyrusBackground::Stock(const QString& resource)
{
    PapyrusBackground background;
    background.m_kind = Kind::Stock;
    background.m_source = resource;
    return background;
}

PapyrusBackground PapyrusBackground::FromPicture(const nerumbo::Picture& picture)
{
    PapyrusBackground background;
    background.m_kind = Kind::Picture;
    background.m_picture = picture;
    return background;
}

Picture PapyrusBackground::picture() const
{
    switch (m_kind) {
    case Kind::Hidden: return {};
    case Kind::Stock: return StockPicture(m_source);
    case Kind::Picture: return m_picture;
    }
    return {};
}

PapyrusBackground PapyrusBackground::detached() const
{
    PapyrusBackground copy = *this;
    copy.m_picture = m_picture.detached();
    return copy;
}

QImage BackgroundPixels(const PapyrusBackground& background, QSize pixelSize)
{
    QImage stored = StoredBackgroundCopy(background, pixelSize);
    if (!stored.isNull())
        return stored;
    return ScreenCopy(background.picture(), pixelSize);
}

QImage ScreenCopy(const Picture& picture, QSize pixelSize)
{
    // Where the picture is transparent the window's white shows, as on
    // paper: the copy is made opaque once, so each repaint is a plain copy.
    QImage copy(pixelSize, QImage::Format_RGB32);
    if (copy.isNull())
        return copy;
    copy.fill(Qt::white);
    QPainter painter(&copy);
    picture.paint(painter, QRectF(copy.rect()));
    return copy;
}

QImage StoredBackgroundCopy(const PapyrusBackground& background, QSize pixelSize)
{
    if (background.kind() != PapyrusBackground::Kind::Stock)
        return {};
    return StoredCopy(background.source(), pixelSize);
}

void ReleaseStoredCopy(QImage& image)
{
    const uchar* pages = image.constBits();
    const qsizetype bytes = image.sizeInBytes();
    image = QImage();
    ReleasePages(pages, bytes);
}

} // namespace nerumbo
