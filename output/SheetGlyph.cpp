#include "SheetGlyph.h"

#include "GlyphArt.h"
#include "GlyphDrawing.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace nerumbo {

namespace {

// Each drawing is 40 units square.
constexpr qreal DrawingSize = 40;
// Lines of the outline drawing are this many times as wide as the inked ones,
// so that the space between their two edges can be coloured.
constexpr qreal OutlineWidening = 1.9;

// A paint engine that keeps what it is asked to draw as paths: how an SVG
// drawing is taken apart into its strokes and fills.
class PathCatcher : public QPaintEngine {
public:
    struct Shape {
        QPainterPath path;
        QPen pen;
        QBrush brush;
    };

    PathCatcher()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    void drawPath(const QPainterPath& path) override
    {
        QPen pen = m_pen;
        // The stroke widens with the transformation, as the painter would draw it.
        pen.setWidthF(pen.widthF() * std::sqrt(std::abs(m_transform.determinant())));
        shapes.push_back({m_transform.map(path), pen, m_brush});
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        if (mode == PolylineMode) {
            const QBrush brush = std::exchange(m_brush, QBrush());
            drawPath(path);
            m_brush = brush;
            return;
        }
        path.closeSubpath();
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        drawPath(path);
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    Type type() const override { return QPaintEngine::User; }

    std::vector<Shape> shapes;

private:
    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
};

class PathDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable PathCatcher engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return int(DrawingSize);
        case PdmWidthMM:
        case PdmHeightMM: return int(DrawingSize * 25.4 / 96);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

// The drawing's strokes and fills, in its 40-unit square.
std::vector<PathCatcher::Shape> ShapesOf(GlyphId id)
{
    PathDevice device;
    {
        QPainter painter(&device);
        PaintGlyph(painter, id, QRectF(0, 0, DrawingSize, DrawingSize));
    }
    return std::move(device.engine.shapes);
}

// The outline of the glyph's shapes, their strokes widened: everything drawn
// in black a line's width larger, then everything again in white a line's
// width smaller. What is left is the outline of the whole, where strokes
// meet too, with every curve kept a curve.
void PaintOutline(QPainter& painter, const std::vector<PathCatcher::Shape>& shapes, qreal line)
{
    for (const QColor colour : {QColor(Qt::black), QColor(Qt::white)}) {
        const qreal grow = colour == Qt::black ? line : -line;
        for (const PathCatcher::Shape& shape : shapes) {
            if (shape.brush.style() != Qt::NoBrush) {
                painter.setPen(colour == Qt::black
                        ? QPen(colour, 2 * line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                        : QPen(Qt::NoPen));
                painter.setBrush(colour);
                painter.drawPath(shape.path);
            }
            if (shape.pen.style() != Qt::NoPen && shape.pen.widthF() > 0) {
                QPen pen = shape.pen;
                pen.setColor(colour);
                pen.setWidthF(std::max(shape.pen.widthF() * OutlineWidening + grow, line));
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(shape.path);
            }
        }
    }
}

// Taken apart once per glyph, on whichever thread first asks.
const std::vector<PathCatcher::Shape>& Shapes(GlyphId id)
{
    static std::array<std::vector<PathCatcher::Shape>, GlyphCount> shapes;
    static std::array<std::once_flag, GlyphCount> made;
    const auto i = static_cast<std::size_t>(id);
    std::call_once(made[i], [id, i] { shapes[i] = ShapesOf(id); });
    return shapes[i];
}

} // namespace

void PaintSheetGlyph(QPainter& painter, GlyphId glyph, const QRectF& target, InkStyle style, qreal lineWidth)
{
    if (glyph == GlyphId::spazio)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style == InkStyle::Ink) {
        PaintGlyph(painter, glyph, target);
    } else {
        painter.translate(target.topLeft());
        painter.scale(target.width() / DrawingSize, target.height() / DrawingSize);
        PaintOutline(painter, Shapes(glyph), lineWidth * DrawingSize / target.width());
    }
    painter.restore();
}

} // namespace nerumbo
