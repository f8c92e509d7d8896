#pragma once

#include <QtGlobal>

namespace nerumbo {

/// What a papyrus is painted for, said by the caller rather than guessed
/// from the painter.
///
/// - Screen: a window at its device pixel ratio, on the window's thread; the
///   views' long-lived copies may be used.
/// - Raster: an image of `scale` times the client area (saving, copying), on
///   any thread. It has the same pixels as a screen of that ratio.
/// - Vector: a page or a file that keeps shapes (PDF, a printer): glyphs and
///   rules as outlines, a picture at `scale` device pixels a client pixel.
class PaintTarget {
public:
    enum class Kind { Screen, Raster, Vector };

    static PaintTarget Screen(qreal devicePixelRatio) { return {Kind::Screen, devicePixelRatio}; }
    static PaintTarget Raster(qreal scale) { return {Kind::Raster, scale}; }
    static PaintTarget Vector(qreal pixelsPerPixel) { return {Kind::Vector, pixelsPerPixel}; }

    Kind kind() const { return m_kind; }
    qreal scale() const { return m_scale; }
    /// Whether the target is made of pixels at scale() (screen or raster).
    bool pixels() const { return m_kind != Kind::Vector; }

private:
    PaintTarget(Kind kind, qreal scale)
        : m_kind(kind)
        , m_scale(scale > 0 ? scale : 1)
    {
    }

    Kind m_kind;
    qreal m_scale;
};

} // namespace nerumbo
