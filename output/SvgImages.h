#pragma once

#include <QByteArray>

namespace nerumbo {

/// The SVG with each embedded PNG picture that is a photo (opaque, with
/// more colours than a palette holds) stored as JPEG instead, when that is
/// smaller; pictures with transparency or few colours stay PNG. Anything
/// else in the file is left as it is.
QByteArray CompactSvgImages(const QByteArray& svg);

} // namespace nerumbo
