#pragma once

#include <QByteArray>
#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include <vector>

class QPainter;

namespace nerumbo {

/// A glyph's vector drawing, read from its SVG file: plain paths, each
/// filled and/or outlined in one colour, in a square view box. Immutable
/// once read, so one drawing is painted on any number of threads at once.
class GlyphDrawing {
public:
    GlyphDrawing() = default;
    /// Read from the artwork's SVG; null when it holds anything but paths
    /// of straight lines and cubic curves (M, L, H, V, C, Z) or cannot be read.
    explicit GlyphDrawing(const QByteArray& svg);

    bool isNull() const { return m_shapes.empty(); }
    /// The view box the paths are drawn in.
    QRectF viewBox() const { return m_viewBox; }

    /// Paint the drawing stretched over `target`, smoothed.
    void paint(QPainter& painter, const QRectF& target) const;

private:
    struct Shape {
        QPainterPath path;
        QColor fill; // invalid for none
        QPen stroke; // Qt::NoPen for none
    };
    std::vector<Shape> m_shapes;
    QRectF m_viewBox;
};

} // namespace nerumbo
