#include "BackgroundView.h"

#include "PaintTarget.h"
#include "RuleView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QResource>
#include <QSysInfo>
#include <QtEndian>

namespace nerumbo {

namespace {

// The stored texture at exactly the size it is shown at, when one is stored
// beside it ("main.png" has "main@1080x722.rgb32"): bare 0xffRRGGBB pixels,
// little-endian, rows top-down, uncompressed in the resource. Where the
// machine's own order is that, the image is the resource's read-only pages
// themselves, neither decoded nor copied; elsewhere a plain copy.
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
    const uchar* pixels = stored.data();
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian && reinterpret_cast<quintptr>(pixels) % 4 == 0)
        return QImage(pixels, pixelSize.width(), pixelSize.height(), rowBytes, QImage::Format_RGB32);
    QImage image(pixelSize, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < pixelSize.height(); ++y) {
        auto* to = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < pixelSize.width(); ++x)
            to[x] = qFromLittleEndian<quint32>(pixels + rowBytes * y + 4 * x);
    }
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
    // Drawing the rules into the stored copy would copy all of it, so over
    // that one they are drawn at each paint; into any other, once.
    m_rulesInCache = copy.isNull();
    if (copy.isNull()) {
        // Where the picture is transparent the window's white shows, as on
        // paper: the copy is made opaque once, so the widget can stay an
        // opaque one and each repaint is a plain copy.
        copy = QImage(pixelSize, QImage::Format_RGB32);
        copy.fill(Qt::white);
        QPainter painter(&copy);
        picture().paint(painter, QRectF(copy.rect()));
    }
    if (m_rulesInCache && !m_rules.isEmpty()) {
        copy.setDevicePixelRatio(devicePixelRatio);
        QPainter painter(&copy);
        DrawRules(painter, m_rules, devicePixelRatio);
    }
    m_cache = QPixmap::fromImage(std::move(copy));
    return m_cache;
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
    if (!m_rulesInCache) {
        QList<QRect> rules;
        for (const QRect& rule : std::as_const(m_rules))
            if (rule.intersects(event->rect()))
                rules.append(rule);
        DrawRules(painter, rules, dpr);
    }
}

} // namespace nerumbo
