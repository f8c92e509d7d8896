#include "PaintTarget.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

namespace nerumbo {

bool PaintsAtScreenScale(const QPainter& painter, qreal devicePixelRatio)
{
    const QPaintEngine* engine = painter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Picture)
        return false;
    const QTransform device = painter.deviceTransform();
    return device.type() <= QTransform::TxScale && qFuzzyCompare(device.m11(), devicePixelRatio)
        && qFuzzyCompare(device.m22(), devicePixelRatio);
}

qreal RasterScale(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return 0;
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() <= 0
        || !qFuzzyCompare(device.m11(), device.m22()))
        return 0;
    return device.m11();
}

} // namespace nerumbo
