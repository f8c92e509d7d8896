#pragma once

#include <QByteArray>
#include <QImage>

#include <array>
#include <cstdint>

namespace artgen {

constexpr int GlyphSize = 40;

/// Palette indices of the standard 16-colour Windows palette that the glyphs use.
enum class Ink : std::uint8_t { Black = 0, Silver = 8, White = 15 };

/// One 40 x 40 picture as palette indices, top row first.
struct GlyphBitmap {
    std::array<Ink, GlyphSize * GlyphSize> pixels {};

    Ink at(int x, int y) const { return pixels[static_cast<std::size_t>(y * GlyphSize + x)]; }
    void set(int x, int y, Ink ink) { pixels[static_cast<std::size_t>(y * GlyphSize + x)] = ink; }
};

/// A Windows device-independent bitmap file, 4 bits per pixel, uncompressed,
/// with the 16-entry palette, rows stored bottom-up.
QByteArray EncodeBmp4(const GlyphBitmap& bitmap);

/// Bare pixels, no header: rows top-down, each pixel a little-endian 32-bit
/// 0xffRRGGBB, which is QImage::Format_RGB32 in memory on the machines we
/// build for. Read by a plain copy, which is what a picture needed at
/// start-up wants; the size is in the file's name.
QByteArray EncodeRgb32(const QImage& image);

/// PNG bytes of an image, always 8-bit RGBA (colour type 6) at 96 dpi, so
/// the file does not depend on the source format or on the screen.
QByteArray EncodePng(const QImage& image);

} // namespace artgen
