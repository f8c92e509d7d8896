#pragma once

// The limits every decoder keeps: what a header may claim, what one decoded
// picture may take, and what a decoder may hold whole before it reduces.

#include <cstdint>

namespace nerumbo::picture {

/// The largest picture a header may claim: sides up to 65535 pixels and
/// 2^28 pixels in all (16384 × 16384). Larger claims are refused before any
/// pixel is read; a picture within them is reduced as it is read.
inline constexpr int MaxNaturalSide = 65535;
inline constexpr std::int64_t MaxNaturalPixels = std::int64_t(1) << 28;
bool FitsNaturalLimit(std::int64_t width, std::int64_t height);

/// The most a decoder holds of a picture that cannot be reduced as it is
/// read (an interlaced PNG, a TIFF in one huge compressed strip) before it
/// reduces it.
inline constexpr std::int64_t MaxWholeDecodeBytes = std::int64_t(64) << 20;

/// The most memory one decoded picture may take, in bytes: Qt's image
/// allocation limit, which the metafile paths honour as well.
std::int64_t MaxPictureBytes();

/// Whether a picture of this size, at 4 bytes a pixel, stays within MaxPictureBytes().
bool FitsMemoryLimit(std::int64_t width, std::int64_t height);

} // namespace nerumbo::picture
