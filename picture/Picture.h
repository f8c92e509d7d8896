#pragma once

#include "DecodeCancelled.h"
#include "Error.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <stop_token>

class QPainter;
class QSvgRenderer;

namespace nerumbo {

/// A picture file that cannot be loaded; the message is the one the user sees.
using PictureError = Error;

/// A decoded picture: a raster image, or a metafile kept as vectors so that
/// it stays sharp at any size it is drawn at. Cheap to copy.
class Picture {
public:
    Picture() = default;
    /// A raster, decoded from a picture of `natural` pixels (its own size when not given).
    explicit Picture(QImage raster, QSize natural = {});
    /// A vector picture from SVG data (what the metafile decoders produce).
    static Picture fromSvg(const QByteArray& svg, QSize naturalSize);

    bool isNull() const;
    bool isVector() const;
    /// Natural size in pixels: the file's, whatever size it was decoded at.
    QSize size() const;

    /// Stretch over the target rectangle without keeping the aspect ratio.
    /// Rasters are drawn smoothly; vectors are drawn at the painter's resolution.
    void paint(QPainter& painter, const QRectF& target) const;
    /// The picture stretched to exactly the given pixel size.
    QImage rendered(QSize size) const;

    /// A copy that shares nothing that painting changes: a vector picture
    /// gets a renderer of its own (read from the same data), so that it can
    /// be painted on another thread while this one is painted here. Call it
    /// on the thread that will paint the copy.
    Picture detached() const;

private:
    QImage m_raster;
    std::shared_ptr<QSvgRenderer> m_vector;
    QByteArray m_svg; // the vector picture's data, never changed
    QSize m_size;
};

/// Load a picture file, choosing the decoder by its extension (any case):
/// gif, png, bmp, ico, tif, tiff, wmf, emf. A raster is decoded at the size
/// it is drawn at, `drawn` device pixels (each side at most its natural one
/// and 8192; the natural size when `drawn` is empty): a large picture is
/// reduced as it is read and never held whole. Throws PictureError with the
/// message for the user when the extension is unknown or the file cannot be
/// read or decoded, and DecodeCancelled, within a few rows, once `stop` is
/// requested (a default token never is).
Picture LoadPicture(const QString& fileName, QSize drawn = {}, std::stop_token stop = {});

} // namespace nerumbo
