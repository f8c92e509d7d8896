#pragma once

// Telling a glyph drawn from its vectors from its bitmap enlarged pixel by pixel.

#include "GlyphSet.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdlib>

namespace glyphcheck {

/// The glyph's vector drawing at `size` × `size` pixels over white.
inline QImage VectorOnWhite(nerumbo::GlyphId id, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QSvgRenderer renderer(
        QStringLiteral(":/glyphs/vector/%1.svg").arg(QLatin1String(nerumbo::GlyphName(id))));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return image;
}

/// The 2 × 2 blocks, aligned on even pixels, that are not of one colour. A
/// bitmap doubled pixel by pixel has none; a smooth edge has many.
inline int UnevenBlocks(const QImage& image)
{
    int uneven = 0;
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb first = image.pixel(x, y);
            if (image.pixel(x + 1, y) != first || image.pixel(x, y + 1) != first
                || image.pixel(x + 1, y + 1) != first)
                ++uneven;
        }
    }
    return uneven;
}

/// Pixels neither black nor white: the greys of smoothed edges.
inline int Greys(const QImage& image)
{
    int greys = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            if (grey > 16 && grey < 240)
                ++greys;
        }
    }
    return greys;
}

/// The greatest difference of any colour channel between two images of one size.
inline int MaxDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return most;
}

} // namespace glyphcheck
