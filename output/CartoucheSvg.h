#pragma once

#include "Cartouche.h"

#include <QByteArray>
#include <QString>

namespace nerumbo {

/// The cartouche as an SVG document at its size in millimetres (96 units to
/// the inch), margin included, written directly: each glyph used once in
/// <defs> and a <use> per cell with its letter as title; the ring and the bar
/// as shapes; `name` as the document's title.
QByteArray CartoucheSvg(const CartoucheLayout& cartouche, const QString& name);

} // namespace nerumbo
