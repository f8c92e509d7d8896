#pragma once

#include <QByteArray>

class QImage;

namespace nerumbo {

/// The image as the bytes of an 8-bit RGB PNG file, its resolution recorded
/// (alpha is dropped: the papyrus is opaque). Made for speed: each row is
/// stored as its difference from the row above, compressed by libdeflate's
/// fastest level, which here is several times quicker than Qt's PNG writer
/// for a file only a tenth larger. Empty when the image is null or memory
/// runs out.
QByteArray EncodePng(const QImage& image);

} // namespace nerumbo
