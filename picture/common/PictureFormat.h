#pragma once

// What each format family registers about itself (a PictureFormat, named by
// its rows in PictureTypes.def), and the dispatch over them that the loader,
// the tests and the fuzzers call.

#include "Picture.h"
#include "PictureTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <limits>
#include <stop_token>

class QIODevice;

namespace nerumbo::picture {

/// Reads a picture from a device a row (or a strip) at a time, at
/// DecodeSize(natural size, drawn), reducing as it reads; a null image when
/// the file is not sound. `natural`, when given, receives the file's own
/// size. Throws DecodeCancelled once `stop` is requested.
using RowDecoder = QImage (*)(QIODevice& file, QSize drawn, QSize* natural, std::stop_token stop);

/// Decodes a whole file held in memory, after its structure check; a null
/// picture when it is not sound. Throws DecodeCancelled once `stop` is requested.
using WholeDecoder = Picture (*)(const QByteArray& bytes, QSize drawn, const std::stop_token& stop);

/// Everything the loader needs to know about one format.
struct PictureFormat {
    /// Run on a file held in memory before its decoder sees it: what the
    /// decoder would half-decode or over-allocate for. Null when none is needed.
    bool (*check)(QByteArrayView bytes) = nullptr;
    /// The row decoder, for the formats read as they are decoded; null for
    /// those only read whole.
    RowDecoder rows = nullptr;
    /// Files of this many bytes or more are read from the file as they are
    /// decoded; smaller ones are read whole, checked and decoded from memory.
    std::int64_t streamedFrom = std::numeric_limits<std::int64_t>::max();
    /// The decoder of a whole file; null to run `rows` over the bytes.
    WholeDecoder whole = nullptr;
    /// Whether the decoder uses no more of Qt than files and QImage, so that
    /// it may run on a thread of its own before the application object exists
    /// (others load plugins or draw text, which belong to the application's thread).
    bool beforeApplication = false;
};

/// The first row of the type table that names this format.
const PictureFileType& FileTypeOf(const PictureFormat& format);

/// Decodes a whole file held in memory, at DecodeSize(natural size, drawn),
/// as a file of this type; throws PictureError with the type's message, or
/// DecodeCancelled once `stop` is requested.
Picture Decode(
    const PictureFileType& type, const QByteArray& bytes, QSize drawn = {}, std::stop_token stop = {});

/// A decoded raster as it is kept: reduced to DecodeSize(its size, drawn) and
/// without the text the file carried (a picture is stored again, in a
/// recording or an export, and a writer may refuse what a reader let
/// through). `natural` is the file's size when the image was reduced as it
/// was read. A null picture when the image is null.
Picture RasterPicture(QImage image, QSize drawn, const std::stop_token& stop, QSize natural = {});

} // namespace nerumbo::picture
