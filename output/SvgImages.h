#pragma once

#include <QByteArray>
#include <QImage>

namespace nerumbo {

class Picture;

/// A picture as an SVG document carries it: a data URL's type and bytes.
struct SvgImage {
    QByteArray mime; ///< "image/png" or "image/jpeg"
    QByteArray bytes;
};

/// The image in the smallest encoding that keeps it faithful: JPEG for a
/// photo (opaque, with more colours than a palette holds), a palette PNG
/// for an opaque picture of at most 256 colours, PNG with its transparency
/// otherwise. Empty bytes when it cannot be encoded.
SvgImage EncodeForSvg(const QImage& image);

/// The image as JPEG at the quality used for photos (90).
SvgImage EncodeAsJpeg(const QImage& image);

/// The raster picture at the size it is drawn at in a document of
/// `drawnPixels` (no larger than the picture itself), encoded by EncodeForSvg.
SvgImage EmbeddedRaster(const Picture& picture, QSize drawnPixels);

/// The picture drawn over `size` as SVG elements (its vectors as shapes),
/// for the body of a document in those units; empty when nothing is drawn.
QByteArray VectorPictureSvg(const Picture& picture, QSize size);

} // namespace nerumbo
