#pragma once

// The TIFF decoder (libtiff) and its structure check.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <stop_token>

class QIODevice;

namespace nerumbo::picture {

/// A TIFF file's first picture at DecodeSize(natural size, drawn), decoded
/// with libtiff strip by strip (or tile row by tile row); a null image when
/// the file cannot be decoded. `natural`, when given, receives the file's own
/// size. Throws DecodeCancelled once `stop` is requested.
QImage TiffImage(QIODevice& file, QSize drawn, QSize* natural = nullptr, std::stop_token stop = {});

/// Whether every strip or tile the first directory names starts inside the file.
bool TiffHoldsItsStrips(QByteArrayView bytes);

/// The file with each byte count of its first directory that runs past the
/// end of the file (a file cut short, a count too large) ended there: libtiff
/// refuses such a strip whole, other readers decode what the file holds.
QByteArray WithStripsInsideTheFile(QByteArray bytes);

/// The file with its first directory's BitsPerSample made one value when it
/// holds as many values as there are samples per pixel save that it does not
/// (writers forget the alpha sample) and they are all the same size: libtiff
/// refuses such a directory, other readers take that size for every sample.
QByteArray WithBitsPerSampleAgreeing(QByteArray bytes);

} // namespace nerumbo::picture
