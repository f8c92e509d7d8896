#pragma once

#include "PaintTarget.h"

#include <QList>
#include <QRect>

class QPainter;

namespace nerumbo {

/// Paint the papyrus' separators: black rounded rules with a thin black
/// outline. On pixels every rule of one size is a copy of one drawing of it,
/// made once per size and scale; on a vector target each is its outline.
void PaintRules(QPainter& painter, const QList<QRect>& rules, const PaintTarget& target);

/// The corner radius of a rule: a quarter of its shorter side, as rounded
/// shapes have. Its outline runs half a pixel inside its rectangle.
qreal RuleRadius(const QRect& rule);

} // namespace nerumbo
