#pragma once

// Our own PNG reader for every file but interlaced ones.

#include <QImage>
#include <QSize>

#include <optional>
#include <stop_token>

class QIODevice;

namespace nerumbo::picture {

/// A PNG file's picture at DecodeSize(natural size, drawn), read row by row
/// from the device and reduced as it is read; a null image when the file is
/// not a sound PNG. Interlaced files are not taken: nullopt, with nothing read
/// from the device. `natural`, when given, receives the file's own size.
/// Throws DecodeCancelled once `stop` is requested.
std::optional<QImage> PngRowsImage(QIODevice& file, QSize drawn, QSize* natural, std::stop_token stop = {});

} // namespace nerumbo::picture
