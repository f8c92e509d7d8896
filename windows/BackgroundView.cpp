#include "BackgroundView.h"

#include "PaintTarget.h"
#include "Rules.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace nerumbo {

BackgroundView::BackgroundView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_takeStoredCopy.setSingleShot(true);
    m_takeStoredCopy.setInterval(0);
    connect(&m_takeStoredCopy, &QTimer::timeout, this, &BackgroundView::takeStoredCopy);
}

void BackgroundView::changed()
{
    m_cache = QPixmap();
    m_showsStored = false;
    update();
}

void BackgroundView::setSource(const QString& source)
{
    // The texture is decoded only when something needs more than its stored
    // copy: a window built but not yet shown (the chart) costs nothing.
    const QString before = this->source();
    m_background = PapyrusBackground::Stock(source);
    m_screenCopy = QImage();
    changed();
    if (this->source() != before)
        emit sourceChanged(this->source());
}

void BackgroundView::setPicture(const Picture& picture, const QImage& screenCopy)
{
    const QString before = source();
    m_background = PapyrusBackground::FromPicture(picture);
    m_screenCopy = screenCopy;
    changed();
    // A picture of the user's is no stock texture.
    if (source() != before)
        emit sourceChanged(source());
}

void BackgroundView::setRules(const QList<QRect>& rules)
{
    m_rules = rules;
    changed();
}

const QPixmap& BackgroundView::scaledPicture(const QSize& pixelSize, qreal devicePixelRatio)
{
    if (m_cache.size() == pixelSize && qFuzzyCompare(m_cacheRatio, devicePixelRatio)) {
        // From the second paint on, the rules are part of the copy again.
        if (m_showsStored && m_storedPainted)
            takeStoredCopy();
        return m_cache;
    }
    m_cacheRatio = devicePixelRatio;
    QImage stored
        = qFuzzyCompare(devicePixelRatio, 1.0) ? StoredBackgroundCopy(m_background, pixelSize) : QImage();
    if (!stored.isNull()) {
        // Shown at once, the rules drawn over it; once the window is up
        // (or at the next paint) they are drawn into a copy of it.
        m_cache = QPixmap::fromImage(std::move(stored));
        m_showsStored = true;
        m_storedPainted = false;
        m_takeStoredCopy.start();
        return m_cache;
    }
    m_showsStored = false;
    QImage copy = m_screenCopy.size() == pixelSize ? m_screenCopy : BackgroundPixels(m_background, pixelSize);
    m_screenCopy = QImage();
    if (!m_rules.isEmpty()) {
        copy.setDevicePixelRatio(devicePixelRatio);
        QPainter painter(&copy);
        PaintRules(painter, m_rules, PaintTarget::Screen(devicePixelRatio));
    }
    m_cache = QPixmap::fromImage(std::move(copy));
    return m_cache;
}

void BackgroundView::takeStoredCopy()
{
    if (!m_showsStored)
        return;
    QImage shown = m_cache.toImage();
    QImage copy = shown.copy();
    if (!m_rules.isEmpty()) {
        QPainter painter(&copy);
        PaintRules(painter, m_rules, PaintTarget::Screen(1.0));
    }
    m_cache = QPixmap::fromImage(std::move(copy));
    m_showsStored = false;
    ReleaseStoredCopy(shown);
}

void BackgroundView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const qreal dpr = devicePixelRatioF();
    const QPixmap& scaled = scaledPicture((QSizeF(size()) * dpr).toSize(), dpr);
    painter.drawPixmap(QRectF(rect()), scaled, QRectF(scaled.rect()));
    if (m_showsStored) {
        QList<QRect> rules;
        for (const QRect& rule : std::as_const(m_rules))
            if (rule.intersects(event->rect()))
                rules.append(rule);
        PaintRules(painter, rules, PaintTarget::Screen(dpr));
        m_storedPainted = true;
    }
}

} // namespace nerumbo
