#include "Limits.h"

#include <QImageReader>

namespace nerumbo::picture {

std::int64_t MaxPictureBytes()
{
    constexpr std::int64_t megabyte = std::int64_t {1024} * 1024;
    const int limit = QImageReader::allocationLimit();
    // Qt reads 0 as "no limit"; this layer keeps Qt 6's default then.
    return (limit > 0 ? limit : 128) * megabyte;
}

bool FitsNaturalLimit(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= MaxNaturalSide && height <= MaxNaturalSide
        && width * height <= MaxNaturalPixels;
}

bool FitsMemoryLimit(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        return false;
    // Both factors are checked first so that the product cannot overflow.
    const std::int64_t maxBytes = MaxPictureBytes();
    if (width > maxBytes || height > maxBytes)
        return false;
    return width * height <= maxBytes / 4;
}

} // namespace nerumbo::picture
