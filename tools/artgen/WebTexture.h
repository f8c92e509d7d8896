#pragma once

#include <QByteArray>
#include <QImage>

namespace artgen {

/// The texture as the web page loads it: lossy WebP, small enough for a first
/// visit over a slow line, its fibres still visible under the glyphs.
QByteArray EncodeWebTexture(const QImage& texture);

} // namespace artgen
