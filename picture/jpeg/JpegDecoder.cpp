// JPEG through libjpeg-turbo, read from the file as it is decoded and
// reduced as it is read. The DCT itself is asked for the smallest of its
// scales (1/8 … 8/8) that still covers the size drawn, so a camera photo is
// mostly never decoded at full size; the reducer averages the rest. The
// orientation a camera records (Exif) is applied, as photo viewers and
// browsers do.

#include "ByteReader.h"
#include "DecodeCancelled.h"
#include "FormatList.h"
#include "Limits.h"
#include "RowReducer.h"

#include <QIODevice>
#include <QTransform>

#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

#include <jerror.h>

#include <algorithm>
#include <array>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <vector>

namespace nerumbo::picture {

namespace {

// ---- libjpeg over a QIODevice ---------------------------------------------

constexpr std::size_t InputChunk = std::size_t {64} * 1024;

struct DeviceSource {
    jpeg_source_mgr manager {};
    QIODevice* device = nullptr;
    bool ended = false; // an end marker was made up for the file's end
    std::array<JOCTET, InputChunk> buffer {};
};

void InitSource(j_decompress_ptr)
{
}

// At the end of the file an end marker is handed over: libjpeg then stops
// where the data stops, and a file that lacks no more than its own end
// marker (some writers leave it out) is whole.
boolean FillInput(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<DeviceSource*>(info->src);
    const qint64 read = source->device->read(reinterpret_cast<char*>(source->buffer.data()), InputChunk);
    if (read <= 0) {
        source->ended = true;
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        source->manager.next_input_byte = source->buffer.data();
        source->manager.bytes_in_buffer = 2;
        return TRUE;
    }
    source->manager.next_input_byte = source->buffer.data();
    source->manager.bytes_in_buffer = std::size_t(read);
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<DeviceSource*>(info->src);
    if (count <= 0)
        return;
    const auto skip = static_cast<std::size_t>(count);
    if (skip <= source->manager.bytes_in_buffer) {
        source->manager.next_input_byte += skip;
        source->manager.bytes_in_buffer -= skip;
        return;
    }
    const std::size_t beyond = skip - source->manager.bytes_in_buffer;
    source->manager.bytes_in_buffer = 0;
    QIODevice& device = *source->device;
    // Past the end is the end: the next read finds nothing.
    if (!device.isSequential() && device.seek(std::min(device.pos() + qint64(beyond), device.size())))
        return;
    device.skip(qint64(beyond));
}

void TermSource(j_decompress_ptr)
{
}

// ---- Errors, progress and the stop ----------------------------------------

// A scan count no camera or encoder writes; a hostile file can hold
// thousands of tiny progressive scans, each a pass over the whole picture.
constexpr int MaxScans = 500;

struct JpegErrors {
    jpeg_error_mgr manager {};
    jpeg_progress_mgr progress {};
    std::jmp_buf jump {};
    const std::stop_token* stop = nullptr;
    bool cancelled = false;
    bool dataMissing = false; // the pixel data ran into a marker before it was complete
};

[[noreturn]] void Fail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// The user is told "JPEG image is not valid"; libjpeg's words would only reach the terminal.
void Quiet(j_common_ptr)
{
}

void QuietMessage(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level == -1 && errors->manager.msg_code == JWRN_HIT_MARKER)
        errors->dataMissing = true;
}

// Called through the long passes that meet no reducer (a progressive file's
// scans are all read before the first row comes out).
void Progress(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (errors->stop->stop_requested()) {
        errors->cancelled = true;
        std::longjmp(errors->jump, 1);
    }
    if (decompress->input_scan_number > MaxScans)
        std::longjmp(errors->jump, 1);
}

// ---- Orientation -----------------------------------------------------------

// The Exif orientation (1 … 8) of the APP1 markers kept; 1 when there is none.
int ExifOrientation(j_decompress_ptr info)
{
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1 || marker->data_length < 14
            || std::memcmp(marker->data, "Exif\0\0", 6) != 0)
            continue;
        const QByteArrayView tiff(reinterpret_cast<const char*>(marker->data) + 6, marker->data_length - 6);
        if (tiff[0] != tiff[1] || (tiff[0] != 'I' && tiff[0] != 'M'))
            return 1;
        const ByteReader in(tiff, tiff[0] == 'M');
        try {
            const std::int64_t directory = in.u32(4);
            const int entries = in.u16(directory);
            for (int i = 0; i < entries; ++i) {
                const std::int64_t entry = directory + 2 + std::int64_t(i) * 12;
                if (in.u16(entry) == 0x0112 && in.u16(entry + 2) == 3) {
                    const int value = in.u16(entry + 8);
                    return value >= 1 && value <= 8 ? value : 1;
                }
            }
        } catch (const ReadPastEnd&) {
            // A broken Exif block says nothing about the pixels.
        }
        return 1;
    }
    return 1;
}

// Whether the orientation turns the picture a quarter, swapping its sides.
bool Transposes(int orientation)
{
    return orientation >= 5;
}

QImage Oriented(QImage image, int orientation)
{
    if (image.isNull() || orientation <= 1)
        return image;
    QTransform turn;
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.mirrored(true, true);
    case 4: return image.mirrored(false, true);
    case 5: turn.rotate(90); return image.transformed(turn).mirrored(true, false);
    case 6: turn.rotate(90); return image.transformed(turn);
    case 7: turn.rotate(270); return image.transformed(turn).mirrored(true, false);
    default: turn.rotate(270); return image.transformed(turn);
    }
}

// ---- Decoding --------------------------------------------------------------

// The smallest DCT scale, in eighths, whose output still covers the target.
unsigned int ScaleEighths(QSize natural, QSize target)
{
    for (unsigned int eighths = 1; eighths < 8; ++eighths) {
        const auto scaled = [eighths](int side) { return (std::int64_t(side) * eighths + 7) / 8; };
        if (scaled(natural.width()) >= target.width() && scaled(natural.height()) >= target.height())
            return eighths;
    }
    return 8;
}

// Adobe's CMYK and YCCK come out as CMYK, inverted when Adobe wrote them
// (as Photoshop does); the rest come out in QRgb's byte order.
void CmykToArgb(const JSAMPLE* cmyk, QRgb* out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

// What a decode holds, in JpegImage's frame above the jump point: the
// functions longjmp passes over keep nothing with a destructor of their own.
struct JpegState {
    std::optional<RowReducer> reducer;
    std::vector<JSAMPLE> samples;
    std::vector<QRgb> row;
};

// A JPEG file's picture at DecodeSize(natural size, drawn), as the
// descriptor's row decoder.
QImage JpegImage(QIODevice& file, QSize drawn, QSize* naturalSize, std::stop_token stop)
{
    jpeg_decompress_struct info {};
    // Destroying a struct never created is allowed (it holds no memory
    // manager yet), and destroying twice too.
    struct Destroy {
        jpeg_decompress_struct& info;
        ~Destroy() { jpeg_destroy_decompress(&info); }
    } destroy {info};
    JpegErrors errors;
    errors.stop = &stop;
    DeviceSource source;
    JpegState state;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Fail;
    errors.manager.output_message = Quiet;
    errors.manager.emit_message = QuietMessage;
    if (setjmp(errors.jump)) {
        if (errors.cancelled)
            throw DecodeCancelled();
        return {};
    }
    jpeg_create_decompress(&info);
    // Nothing a picture within the memory limit needs more of; a progressive
    // file keeps all its coefficients, and beyond this it is refused.
    info.mem->max_memory_to_use = long(MaxPictureBytes());
    errors.progress.progress_monitor = Progress;
    info.progress = &errors.progress;
    source.device = &file;
    source.manager.init_source = InitSource;
    source.manager.fill_input_buffer = FillInput;
    source.manager.skip_input_data = SkipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = TermSource;
    info.src = &source.manager;
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);

    const QSize stored(int(std::min<JDIMENSION>(info.image_width, INT_MAX)),
        int(std::min<JDIMENSION>(info.image_height, INT_MAX)));
    if (!FitsNaturalLimit(stored.width(), stored.height()))
        return {};
    const int orientation = ExifOrientation(&info);
    const QSize natural = Transposes(orientation) ? stored.transposed() : stored;
    if (naturalSize)
        *naturalSize = natural;
    QSize target = DecodeSize(natural, drawn);
    if (Transposes(orientation))
        target.transpose();

    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (cmyk)
        info.out_color_space = JCS_CMYK;
    else if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        info.out_color_space = JCS_EXT_BGRA;
    else
        info.out_color_space = JCS_EXT_ARGB;
    info.scale_num = ScaleEighths(stored, target);
    info.scale_denom = 8;
    // Smoothness over speed costs nothing seen at the reduced size.
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    jpeg_start_decompress(&info);

    const QSize output(int(info.output_width), int(info.output_height));
    state.reducer.emplace(output, target, stop);
    if (!state.reducer->isValid() || info.output_components != 4)
        return {};
    state.samples.resize(std::size_t(output.width()) * 4);
    state.row.resize(std::size_t(output.width()));
    JSAMPROW rows[1] = {state.samples.data()};
    while (info.output_scanline < info.output_height) {
        // Once the file has run out, every row left is libjpeg's grey and the
        // file is refused below: a cut 25-megapixel photo would cost seconds.
        if (source.ended && errors.dataMissing)
            break;
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            break;
        if (cmyk) {
            CmykToArgb(state.samples.data(), state.row.data(), output.width(), info.saw_Adobe_marker);
            state.reducer->addRow(state.row.data());
        } else {
            state.reducer->addRow(reinterpret_cast<const QRgb*>(state.samples.data()));
        }
    }
    // A file cut short is refused, as a PNG or a GIF cut short is: what
    // libjpeg would draw in place of the missing rows is a made-up grey.
    if (info.output_scanline < info.output_height || (source.ended && errors.dataMissing))
        return {};
    // What follows the pixels is not read: a photo's trailing bytes (a
    // second picture some cameras append) change nothing drawn.
    jpeg_abort_decompress(&info);
    return Oriented(state.reducer->take(), orientation);
}

} // namespace

namespace formats {

const PictureFormat Jpeg {.rows = JpegImage, .streamedFrom = 0, .beforeApplication = true};

} // namespace formats

} // namespace nerumbo::picture
