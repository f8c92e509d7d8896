#pragma once

#include <QString>

#include <optional>
#include <span>

namespace nerumbo {

/// The decoders of the picture layer.
enum class PictureType { Gif, Png, Bmp, Ico, Tiff, Wmf, Emf };

/// One file extension the picture layer reads.
struct PictureFileType {
    PictureType type;
    const char* extension; ///< without the dot, lower case
    const char* caption; ///< what the open dialog's type list calls it
    const char* invalidMessage; ///< what the user is told when such a file cannot be decoded
};

/// Every extension the loader reads, in the order the open dialog offers them.
std::span<const PictureFileType> PictureFileTypes();

/// The type named by a file extension (without its dot, any case).
std::optional<PictureType> TypeForExtension(const QString& extension);

/// What the user is told when a file of this type cannot be decoded.
QString InvalidMessage(PictureType type);

} // namespace nerumbo
