#pragma once

// JPEG files written with libjpeg, one colour a quadrant (PictureSamples'
// QuadrantColors), row by row so that a large one costs no more than a row.

#include "PictureSamples.h"

#include <QByteArray>
#include <QSize>

#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <vector>

namespace nerumbo::samples {

struct JpegShape {
    bool subsampled = false; ///< chroma at half resolution (4:2:0), as cameras write
    bool progressive = false;
    bool grey = false;
    bool adobeCmyk = false; ///< CMYK stored inverted, as Adobe's programs write it
    int orientation = 0; ///< an Exif orientation (1 … 8) to record; 0 for none
    int quality = 100;
};

namespace detail {

struct JpegWriteErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] inline void JpegWriteFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegWriteErrors*>(info->err)->jump, 1);
}

// An Exif block holding only the orientation, little-endian.
inline QByteArray ExifOrientation(int orientation)
{
    QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0", 16);
    const char entry[12] = {0x12, 0x01, 3, 0, 1, 0, 0, 0, char(orientation), 0, 0, 0};
    exif.append(entry, 12);
    exif.append(4, '\0'); // no next directory
    return exif;
}

} // namespace detail

/// A JPEG of `size` pixels, one QuadrantColors() colour a quadrant (grey
/// levels of them when `grey`); empty when libjpeg fails.
inline QByteArray JpegQuadrants(QSize size, const JpegShape& shape = {})
{
    jpeg_compress_struct info {};
    detail::JpegWriteErrors errors {};
    unsigned char* memory = nullptr;
    unsigned long length = 0;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = detail::JpegWriteFailed;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(memory);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &memory, &length);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = shape.grey ? 1 : shape.adobeCmyk ? 4 : 3;
    info.in_color_space = shape.grey ? JCS_GRAYSCALE : shape.adobeCmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, shape.quality, TRUE);
    if (!shape.grey) {
        const int factor = shape.subsampled ? 2 : 1;
        info.comp_info[0].h_samp_factor = factor;
        info.comp_info[0].v_samp_factor = factor;
    }
    if (shape.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (shape.orientation > 0) {
        const QByteArray exif = detail::ExifOrientation(shape.orientation);
        jpeg_write_marker(
            &info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()), unsigned(exif.size()));
    }
    std::vector<JSAMPLE> row(std::size_t(size.width()) * std::size_t(info.input_components));
    JSAMPROW rows[1] = {row.data()};
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb colour = QuadrantColors()[Quadrant(size, x, y)];
            JSAMPLE* pixel = row.data() + std::size_t(x) * std::size_t(info.input_components);
            if (shape.grey) {
                pixel[0] = JSAMPLE(qGray(colour));
            } else if (shape.adobeCmyk) {
                // Black from the darkest channel; stored inverted (0 = full ink).
                const int k = 255 - std::max({qRed(colour), qGreen(colour), qBlue(colour)});
                const auto ink
                    = [k](int channel) { return k == 255 ? 0 : (255 - channel - k) * 255 / (255 - k); };
                pixel[0] = JSAMPLE(255 - ink(qRed(colour)));
                pixel[1] = JSAMPLE(255 - ink(qGreen(colour)));
                pixel[2] = JSAMPLE(255 - ink(qBlue(colour)));
                pixel[3] = JSAMPLE(255 - k);
            } else {
                pixel[0] = JSAMPLE(qRed(colour));
                pixel[1] = JSAMPLE(qGreen(colour));
                pixel[2] = JSAMPLE(qBlue(colour));
            }
        }
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(memory), qsizetype(length));
    std::free(memory);
    return bytes;
}

} // namespace nerumbo::samples
