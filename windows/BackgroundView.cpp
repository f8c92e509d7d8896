#include "BackgroundView.h"

#include "PaintTarget.h"
#include "RuleView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QResource>
#include <QSysInfo>
#include <QtEndian>

#include <cstddef>
#include <cstring>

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
    const quintptr first = (reinterpret_cast<quintptr>(data) + step - 1) / step * step;
    const quintptr last = (reinterpret_cast<quintptr>(data) + static_cast<quintptr>(size)) / step * step;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// The stored texture at exactly the size it is shown at, when one is stored
// beside it ("main.png" has "main@1080x722.rgb32"): bare 0xffRRGGBB pixels,
// little-endian, rows top-down, uncompressed in the resource, so reading it
// is a plain copy where the texture itself would need decoding and
// stretching. Once copied, the stored bytes are not kept in memory beside
// the copy.
QImage ShownCopy(const QString& source, QSize pixelSize)
{
    if (!source.startsWith(QLatin1Char(':')) || !source.endsWith(QLatin1String(".png")))
        return {};
    const QResource stored(
        source.chopped(4) + QStringLiteral("@%1x%2.rgb32").arg(pixelSize.width()).arg(pixelSize.height()));
    const qint64 rowBytes = qint64(pixelSize.width()) * 4;
    if (!stored.isValid() || stored.compressionAlgorithm() != QResource::NoCompression
        || stored.size() != rowBytes * pixelSize.height())
        return {};
    QImage image(pixelSize, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const uchar* pixels = stored.data();
    for (int y = 0; y < pixelSize.height(); ++y) {
        const uchar* from = pixels + rowBytes * y;
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            std::memcpy(image.scanLine(y), from, static_cast<std::size_t>(rowBytes));
        } else {
            auto* to = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < pixelSize.width(); ++x)
                to[x] = qFromLittleEndian<quint32>(from + 4 * x);
        }
    }
    ReleasePages(pixels, stored.size());
    return image;
}

} // namespace

BackgroundView::BackgroundView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BackgroundView::setSource(const QString& source)
{
    m_source = source;
    m_sourcePending = true;
    m_picture = Picture();
    m_cache = QPixmap();
    update();
}

const Picture& BackgroundView::picture() const
{
    if (m_sourcePending) {
        m_sourcePending = false;
        m_picture = Picture(QImage(m_source));
    }
    return m_picture;
}

void BackgroundView::setPicture(const Picture& picture)
{
    m_sourcePending = false;
    m_picture = picture;
    m_cache = QPixmap();
    update();
}

void BackgroundView::setRules(const QList<QRect>& rules)
{
    m_rules = rules;
    m_cache = QPixmap();
    update();
}

const QPixmap& BackgroundView::scaledPicture(const QSize& pixelSize, qreal devicePixelRatio)
{
    if (m_cache.size() == pixelSize)
        return m_cache;
    QImage copy = m_sourcePending ? ShownCopy(m_source, pixelSize) : QImage();
    if (copy.isNull()) {
        // Where the picture is transparent the window's white shows, as on
        // paper: the copy is made opaque once, so the widget can stay an
        // opaque one and each repaint is a plain copy.
        copy = QImage(pixelSize, QImage::Format_RGB32);
        copy.fill(Qt::white);
        QPainter painter(&copy);
        picture().paint(painter, QRectF(copy.rect()));
    }
    if (!m_rules.isEmpty()) {
        copy.setDevicePixelRatio(devicePixelRatio);
        QPainter painter(&copy);
        DrawRules(painter, m_rules, devicePixelRatio);
    }
    m_cache = QPixmap::fromImage(std::move(copy));
    return m_cache;
}

void BackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal dpr = devicePixelRatioF();
    if (!PaintsAtScreenScale(painter, dpr)) {
        // Printing or rendering at another scale: draw from the source, at
        // the target's own resolution, on the window's white.
        painter.fillRect(rect(), Qt::white);
        picture().paint(painter, QRectF(rect()));
        if (!m_rules.isEmpty())
            DrawRules(painter, m_rules, dpr);
        return;
    }
    const QPixmap& scaled = scaledPicture((QSizeF(size()) * dpr).toSize(), dpr);
    painter.drawPixmap(QRectF(rect()), scaled, QRectF(scaled.rect()));
}

} // namespace nerumbo
