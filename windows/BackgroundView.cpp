#include "BackgroundView.h"

#include "PaintTarget.h"
#include "RuleView.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>

namespace nerumbo {

namespace {

// The stored texture at exactly the size it is shown at, when one is stored
// beside it ("main.png" has "main@1080x722.bmp"): a plain copy to read,
// where the texture itself would need decoding and stretching.
QImage ShownCopy(const QString& source, QSize pixelSize)
{
    if (!source.startsWith(QLatin1Char(':')) || !source.endsWith(QLatin1String(".png")))
        return {};
    const QString path
        = source.chopped(4) + QStringLiteral("@%1x%2.bmp").arg(pixelSize.width()).arg(pixelSize.height());
    if (!QFile::exists(path))
        return {};
    QImageReader reader(path, "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.size() != pixelSize)
        return {};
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
