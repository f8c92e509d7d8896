#pragma once

#include "Cartouche.h"
#include "ClassSheets.h"

#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace nerumbo {

/// The cartouche with the top-left corner of its drawing at `origin`, both
/// in painter units, `unitsPerMm` painter units to a millimetre.
void PaintCartouche(
    QPainter& painter, const CartoucheLayout& cartouche, QPointF origin, qreal unitsPerMm, InkStyle style);

/// The line the ring is stroked along, placed and scaled as PaintCartouche
/// places it; its width is the layout's `RingStroke`.
QPainterPath CartoucheRingPath(const CartoucheLayout& cartouche, QPointF origin, qreal unitsPerMm);

/// One page of the class sheets, its top-left corner at the painter's origin.
void PaintSheetPage(QPainter& painter, const SheetPage& page, qreal unitsPerMm);

/// The family the sheets' texts are set in.
QString SheetFontFamily();

} // namespace nerumbo
