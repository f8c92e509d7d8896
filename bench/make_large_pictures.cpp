// Writes photo-like pictures of camera and scanner sizes, to measure how the
// papyrus loads them (large_pictures.sh). Smooth shapes under fine grain, so
// that they compress as a photo does rather than as a flat colour.
//   make_large_pictures FOLDER

#include <png.h>
#include <tiffio.h>

#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Size {
    int width;
    int height;
};

// One row of RGB samples scaled to 0..65535.
void PhotoRow(int y, Size size, std::uint32_t& seed, std::vector<std::uint16_t>& row)
{
    // The seed comes in by reference and leaves changed, so the grain runs on from row to row
    // instead of repeating. Each writer starts it at 1, which makes its pictures the same on every
    // run.
    row.resize(std::size_t(size.width) * 3);
    const double v = double(y) / size.height;
    for (int x = 0; x < size.width; ++x) {
        const double u = double(x) / size.width;
        seed = seed * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after few steps.
        // Grain lies between -0.5 and 0.5, so the 0.06 below moves a sample by at most 0.03.
        const double grain = double(seed >> 24) / 255.0 - 0.5;
        const double sky = 0.5 + 0.4 * std::sin(6.0 * u + 3.0 * v) * std::cos(4.0 * v);
        // A soft ridge along the wavy line v = 0.6 + 0.1 sin(9u): 1 on the line, and about 0.37 at
        // a fifth of the height away from it.
        const double hill = std::exp(-std::pow((v - 0.6 - 0.1 * std::sin(9 * u)) * 5, 2));
        const double r = sky * 0.8 + hill * 0.3 + grain * 0.06;
        const double g = sky * 0.7 + hill * 0.5 + grain * 0.06;
        const double b = sky + hill * 0.1 + grain * 0.06;
        // The sums can pass 1: blue reaches 0.9 + 0.1 + 0.03 = 1.03. Unclamped, that would be
        // 67501 and wrap in 16 bits to 1965, a dark speck in a bright area.
        const double values[3] = {r, g, b};
        for (int c = 0; c < 3; ++c)
            row[std::size_t(x) * 3 + c] = std::uint16_t(std::lround(std::clamp(values[c], 0.0, 1.0) * 65535));
    }
}

bool WritePng(const std::string& path, Size size, int bits)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng's default error handler jumps back to here with a nonzero value, so a failure in a
    // later png call ends in this branch. It must be set before those calls.
    if (setjmp(png_jmpbuf(png))) {
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // A low zlib level, which trades file size for speed in writing.
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, png_uint_32(size.width), png_uint_32(size.height), bits, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint16_t> samples;
    std::vector<png_byte> bytes(std::size_t(size.width) * 3 * (bits / 8));
    std::uint32_t seed = 1;
    for (int y = 0; y < size.height; ++y) {
        PhotoRow(y, size, seed, samples);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // PNG stores 16-bit samples high byte first whatever the machine, hence the split by
            // hand. At 8 bits the high byte alone is kept: 0xABCD becomes 0xAB.
            if (bits == 16) {
                bytes[i * 2] = png_byte(samples[i] >> 8);
                bytes[i * 2 + 1] = png_byte(samples[i]);
            } else {
                bytes[i] = png_byte(samples[i] >> 8);
            }
        }
        png_write_row(png, bytes.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose writes out what is still buffered, so a full disk may show up only in its result.
    return std::fclose(file) == 0;
}

bool WriteTiff(const std::string& path, Size size, int bits)
{
    // Classic TIFF has 32-bit offsets, so pixel data above 0xF0000000 bytes goes into a BigTIFF
    // ("w8"), which leaves room under 4 GiB for the tags. The 64-bit factor matters: the 8-bit
    // scan comes to 4,608,000,000 bits before the division by 8, too many for 32 bits.
    TIFF* tiff = TIFFOpen(
        path.c_str(), size.width * std::int64_t(size.height) * 3 * bits / 8 > 0xF0000000LL ? "w8" : "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, size.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, size.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // The library picks the strip height from the size of a row, so this has to follow the width,
    // depth and sample fields.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    std::vector<std::uint16_t> samples;
    std::vector<std::uint8_t> bytes(std::size_t(size.width) * 3 * (bits / 8));
    std::uint32_t seed = 1;
    bool ok = true;
    for (int y = 0; y < size.height && ok; ++y) {
        PhotoRow(y, size, seed, samples);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // 16-bit samples go in the machine's own byte order, unlike in PNG: libtiff writes the
            // file in that order and says so in its header.
            if (bits == 16)
                reinterpret_cast<std::uint16_t*>(bytes.data())[i] = samples[i];
            else
                bytes[i] = std::uint8_t(samples[i] >> 8);
        }
        ok = TIFFWriteScanline(tiff, bytes.data(), std::uint32_t(y), 0) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

// Lowest byte first, as BMP wants it: 0x01020304 is stored as 04 03 02 01. The vector must already
// reach to at + 4.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = std::uint8_t(value >> (8 * i));
}

// 24 bits a pixel: 8 bits a sample, bottom row first.
bool WriteBmp(const std::string& path, Size size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // BMP rows are padded to a multiple of four bytes: 5 pixels are 15 bytes and take 16, while
    // 6000 pixels are 18000 and need no padding.
    const std::uint32_t stride = (std::uint32_t(size.width) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> header(54, 0);
    header[0] = 'B';
    header[1] = 'M';
    // Size of the file, then where the pixels start (14 + 40 bytes of headers), then the size of
    // the second header. A camera picture gives 54 + 18000 * 4000 = 72,000,054.
    Put32(header, 2, 54 + stride * std::uint32_t(size.height));
    Put32(header, 10, 54);
    Put32(header, 14, 40);
    Put32(header, 18, std::uint32_t(size.width));
    Put32(header, 22, std::uint32_t(size.height));
    // One plane and 24 bits a pixel. Both fields are two bytes wide, and their high bytes stay
    // zero from the vector's fill.
    header[26] = 1;
    header[28] = 24;
    std::fwrite(header.data(), 1, header.size(), file);
    std::vector<std::uint16_t> samples;
    std::vector<std::uint8_t> row(stride, 0);
    std::uint32_t seed = 1;
    // The height in the header is positive, which means bottom row first. The shapes match the
    // other formats, but the grain falls on other rows, since the seed advances in writing order.
    for (int y = size.height - 1; y >= 0; --y) {
        PhotoRow(y, size, seed, samples);
        // 2 - c turns RGB into the blue, green, red order of BMP. The padding bytes past the last
        // pixel keep their zeros.
        for (int x = 0; x < size.width; ++x)
            for (int c = 0; c < 3; ++c)
                row[std::size_t(x) * 3 + c] = std::uint8_t(samples[std::size_t(x) * 3 + 2 - c] >> 8);
        std::fwrite(row.data(), 1, row.size(), file);
    }
    return std::fclose(file) == 0;
}

// As a camera writes it: quality 92, colour at half resolution.
bool WriteJpeg(const std::string& path, Size size, bool progressive)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    // With the standard handler a fatal libjpeg error prints its message and ends the process; a
    // false result comes from fopen or fclose.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(size.width);
    info.image_height = JDIMENSION(size.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. For RGB they choose
    // YCbCr with the colour halved both ways. Quality and progression adjust these defaults and
    // must come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint16_t> samples;
    std::vector<JSAMPLE> row(std::size_t(size.width) * 3);
    std::uint32_t seed = 1;
    for (int y = 0; y < size.height; ++y) {
        PhotoRow(y, size, seed, samples);
        for (std::size_t i = 0; i < samples.size(); ++i)
            row[i] = JSAMPLE(samples[i] >> 8);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const Size camera {6000, 4000};
    const Size scan {16000, 12000};
    // The chain stops at the first failure, and files written before it stay. The folder must
    // exist, as none of the writers creates it.
    bool ok = WritePng(folder + "/camera8.png", camera, 8) && WritePng(folder + "/camera16.png", camera, 16)
        && WriteTiff(folder + "/camera8.tif", camera, 8) && WriteTiff(folder + "/camera16.tif", camera, 16)
        && WriteBmp(folder + "/camera8.bmp", camera) && WritePng(folder + "/scan8.png", scan, 8)
        && WriteTiff(folder + "/scan8.tif", scan, 8) && WriteJpeg(folder + "/camera8.jpg", camera, false)
        && WriteJpeg(folder + "/camera8-progressive.jpg", camera, true);
    if (!ok)
        std::fprintf(stderr, "could not write the pictures in %s\n", folder.c_str());
    return ok ? 0 : 1;
}
