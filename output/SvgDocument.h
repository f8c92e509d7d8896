#pragma once

// What the SVG documents we write share: the opening at a size in
// millimetres and how numbers are written.

#include <QByteArray>
#include <QSizeF>

namespace nerumbo {

/// Browsers and editors size an SVG at 96 units to the inch.
inline constexpr qreal SvgUnitsPerInch = 96;
inline constexpr qreal MillimetresPerInch = 25.4;

/// A number as the documents write it: shortest form, ten digits.
QByteArray SvgNumber(qreal value);

/// The XML prolog and the opening <svg> element, `millimetres` wide and
/// high, its user space the `viewBox` from the origin.
QByteArray SvgOpening(QSizeF millimetres, QSizeF viewBox);

} // namespace nerumbo
