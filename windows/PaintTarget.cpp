/*
 * Tells whether a painter's device transform is a plain scale by the given pixel ratio.
 */
#include "PaintTarget.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

namespace nerumbo {

bool PaintsAtScreenScale(const QPainter& painter, qreal devicePixelRatio)
{
    // A picture engine only records drawing commands, so its transform settles no final scale.
    const QPaintEngine* engine = painter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Picture)
        return false;
    const QTransform device = painter.deviceTransform();
    return device.type() <= QTransform::TxScale && qFuzzyCompare(device.m11(), devicePixelRatio)
        && qFuzzyCompare(device.m22(), devicePixelRatio);
}

} // namespace nerumbo
