#pragma once

#include "GlyphSet.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace nerumbo {

class GlyphDrawing;

// The glyph artwork: each glyph's 40 × 40 bitmap and its vector drawing,
// read from the program's resources on first use, once. Everything but the
// pixmaps may be used on any thread.

/// The bitmap, white (its bottom-left pixel's colour) already transparent;
/// null for `spazio`.
const QImage& GlyphBitmap(GlyphId id);

/// The bitmap as a pixmap, one copy shared by the chart and the papyrus.
/// On the window's thread only.
const QPixmap& GlyphPicture(GlyphId id);

/// The vector drawing; null for `spazio`.
const GlyphDrawing& GlyphVector(GlyphId id);

/// Paint one glyph's vector drawing stretched over `target`, smoothed, in
/// the painter's coordinates: for any layout, on any target.
void PaintGlyph(QPainter& painter, GlyphId id, const QRectF& target);

/// The glyph drawn from its vectors into a transparent image of `pixels`.
QImage GlyphImage(GlyphId id, QSize pixels);

/// GlyphImage at a screen's pixel ratio for a 40 × 40 cell, made once per
/// glyph and ratio. On the window's thread only.
const QPixmap& ScaledGlyphPicture(GlyphId id, qreal devicePixelRatio);

/// The id a glyph's definition has in an SVG document: "g-" and its name.
QString GlyphSvgId(GlyphId id);

/// The glyph's drawing for an SVG document's <defs>: a group with that id
/// holding its paths in its own units (0 to 40). Each glyph once, then a
/// GlyphSvgUse per place it is drawn. A group rather than a <symbol>, which
/// Qt Svg (6.4) does not draw.
QByteArray GlyphSvgDefinition(GlyphId id);

/// A <use> of the glyph's definition drawn over `target` (in the document's
/// units), with `title` (say, the letter) as its title; empty for `spazio`.
QByteArray GlyphSvgUse(GlyphId id, const QRectF& target, const QString& title);

/// Text for an SVG document: & < > " ' written as references.
QString EscapedXml(const QString& text);

} // namespace nerumbo
