#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace artgen {

/// A sheet for looking at the glyphs while drawing them: each glyph at its
/// own size, enlarged three times pixel for pixel, its vector drawing at
/// that size, and beside them the classical sign it is modelled on (when a
/// font with those signs is installed); under them the whole alphabet at its
/// own size, as it reads in a column. Never committed: a mirror, not artwork.
QImage GlyphSheet();

/// The icon at each of its sizes, at its own size and enlarged four times.
QImage IconSheet(const QList<QImage>& icons);

} // namespace artgen
