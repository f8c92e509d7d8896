#pragma once

#include <QByteArray>
#include <QImage>

namespace nerumbo {

/// The image as the bytes of an 8-bit RGB PNG file, its resolution recorded
/// (alpha is dropped: the papyrus is opaque). Empty when the image is null
/// or memory runs out. Pass the image by moving it in: it is converted in
/// place rather than copied.
///
/// Made for speed on the papyrus, whose large pictures are smooth
/// enlargements of a texture: each byte is stored as its difference from
/// PNG's Paeth prediction, which such pictures follow closely, and those
/// differences are Huffman coded without searching for repeats. That is
/// several times quicker than zlib or libdeflate at their fastest, and the
/// file comes out no larger.
QByteArray EncodePng(QImage image);

} // namespace nerumbo
