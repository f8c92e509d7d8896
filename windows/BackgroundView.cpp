#include "BackgroundView.h"

#include "PaintTarget.h"
#include "RuleView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QResource>
#include <QSysInfo>
#include <QTimer>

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
    m_showsStored = false;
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

void BackgroundView::setPicture(const Picture& picture, const QImage& screenCopy)
{
    m_sourcePending = false;
    m_picture = picture;
    m_screenCopy = screenCopy;
    m_cache = QPixmap();
    m_showsStored = false;
    update();
}

void BackgroundView::setRules(const QList<QRect>& rules)
{
    m_rules = rules;
    m_cache = QPixmap();
    m_showsStored = false;
    update();
}

const QPixmap& BackgroundView::scaledPicture(const QSize& pixelSize, qreal devicePixelRatio)
{
    if (m_cache.size() == pixelSize) {
        // From the second paint on, the rules are part of the copy again.
        if (m_showsStored && m_storedPainted)
            takeStoredCopy();
        return m_cache;
    }
    if (m_sourcePending && qFuzzyCompare(devicePixelRatio, 1.0)) {
        QImage stored = StoredCopy(m_source, pixelSize);
        if (!stored.isNull()) {
            // Shown at once, the rules drawn over it; once the window is up
            // (or at the next paint) they are drawn into a copy of it.
            m_cache = QPixmap::fromImage(std::move(stored));
            m_showsStored = true;
            m_storedPainted = false;
            QTimer::singleShot(0, this, &BackgroundView::takeStoredCopy);
            return m_cache;
        }
    }
    m_showsStored = false;
    QImage copy = m_screenCopy.size() == pixelSize ? m_screenCopy : ScreenCopy(picture(), pixelSize);
    m_screenCopy = QImage();
    if (!m_rules.isEmpty()) {
        copy.setDevicePixelRatio(devicePixelRatio);
        QPainter painter(&copy);
        DrawRules(painter, m_rules, devicePixelRatio);
    }
    m_cache = QPixmap::fromImage(std::move(copy));
    return m_cache;
}

QImage BackgroundView::ScreenCopy(const Picture& picture, QSize pixelSize)
{
    // Where the picture is transparent the window's white shows, as on
    // paper: the copy is made opaque once, so the widget can stay an opaque
    // one and each repaint is a plain copy.
    QImage copy(pixelSize, QImage::Format_RGB32);
    copy.fill(Qt::white);
    QPainter painter(&copy);
    picture.paint(painter, QRectF(copy.rect()));
    return copy;
}

void BackgroundView::takeStoredCopy()
{
    if (!m_showsStored)
        return;
    QImage shown = m_cache.toImage();
    const uchar* pages = shown.constBits();
    const qsizetype bytes = shown.sizeInBytes();
    QImage copy = shown.copy();
    shown = QImage();
    if (!m_rules.isEmpty()) {
        QPainter painter(&copy);
        DrawRules(painter, m_rules, 1.0);
    }
    m_cache = QPixmap::fromImage(std::move(copy));
    m_showsStored = false;
    ReleasePages(pages, bytes);
}

void BackgroundView::paintEvent(QPaintEvent* event)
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
    if (m_showsStored) {
        QList<QRect> rules;
        for (const QRect& rule : std::as_const(m_rules))
            if (rule.intersects(event->rect()))
                rules.append(rule);
        DrawRules(painter, rules, dpr);
        m_storedPainted = true;
    }
}

} // namespace nerumbo
