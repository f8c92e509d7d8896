#pragma once

#include <QFile>
#include <QString>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace largepng {

// libpng's errors jump out of here, past anything with a destructor: the row
// buffer belongs to the caller.
inline bool WriteRows(
    png_structp png, png_infop info, std::FILE* file, png_bytep row, int width, int height, bool interlaced)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_compression_level(png, 0);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
        interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
        PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                row[x * 3] = png_byte(x);
                row[x * 3 + 1] = png_byte(y);
                row[x * 3 + 2] = png_byte(x + y);
            }
            png_write_row(png, row);
        }
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace largepng

// A photo-sized PNG written row by row with libpng at compression level 0:
// quick to write, and long to read, since every pixel passes through the
// reader. Opaque RGB, each row a different blend. Interlaced when asked.
inline bool WriteLargePng(const QString& path, int width, int height, bool interlaced = false)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(std::size_t(width) * 3);
    const bool written = info && largepng::WriteRows(png, info, file, row.data(), width, height, interlaced);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return std::fclose(file) == 0 && written;
}
