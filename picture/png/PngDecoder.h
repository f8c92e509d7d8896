#pragma once

// The PNG decoders: the whole format, and libpng's part of it.

#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <stop_token>

class QIODevice;

namespace nerumbo::picture {

/// A PNG file's picture at DecodeSize(natural size, drawn), read row by row
/// from the device; null when it is not a sound PNG. `natural`, when given,
/// receives the file's own size. Throws DecodeCancelled once `stop` is requested.
QImage PngImage(QIODevice& file, QSize drawn, QSize* natural = nullptr, std::stop_token stop = {});

/// The same for an interlaced file, through libpng; null for any other.
QImage InterlacedPngImage(QIODevice& file, QSize drawn, QSize* natural, std::stop_token stop);

/// Whether every chunk fits in what is left of the file. libpng allocates
/// what a text chunk claims before it finds the file shorter.
bool PngChunksFitFile(QByteArrayView bytes);

} // namespace nerumbo::picture
