// Interlaced PNG through libpng, read from the file and reduced as it is
// read; held whole only while it is small (MaxWholeDecodeBytes).

#include "DecodeCancelled.h"
#include "Limits.h"
#include "PngDecoder.h"
#include "RowReducer.h"

#include <QIODevice>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nerumbo::picture {

namespace {

struct PngSource {
    QIODevice* device = nullptr;
    bool endChunkSeen = false; // some writers leave out the end chunk's CRC
};

void ReadFromDevice(png_structp png, png_bytep data, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    std::size_t done = 0;
    while (done < length) {
        const qint64 read = source->device->read(reinterpret_cast<char*>(data) + done, qint64(length - done));
        if (read <= 0)
            png_error(png, "end of file");
        done += std::size_t(read);
    }
    // libpng reads each chunk's length and type in one go.
    if (length == 8 && std::memcmp(data, "\0\0\0\0IEND", 8) == 0)
        source->endChunkSeen = true;
}

// The user is told "PNG image is not valid"; libpng's words would only reach the terminal.
[[noreturn]] void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void Ignore(png_structp, png_const_charp)
{
}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Everything but the pixels and their transparency is skipped unread: text,
// colour profiles and the rest change nothing of what is drawn, and their
// parsing is where malformed files make libpng allocate and complain.
void SkipAncillaryChunks(png_structp png)
{
    static constexpr png_byte skipped[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0"
                                          "sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped, int(sizeof(skipped) / 5));
}

// What libpng hands over: 8-bit samples, four to a pixel in QRgb's byte order.
void AskForArgb(png_structp png, png_infop info)
{
    const int colour = png_get_color_type(png, info);
    // Dropping the low byte is at most one unit from rounding, and quicker.
    if (png_get_bit_depth(png, info) == 16)
        png_set_strip_16(png);
    png_set_expand(png); // palette and grey below 8 bits to 8 bits, tRNS to alpha
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        png_set_bgr(png);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(png);
        png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
    }
}

// What a decode holds. It lives in PngImage's frame, above the jump point:
// libpng's errors jump over the functions that fill it, which therefore keep
// nothing with a destructor of their own.
struct PngState {
    std::vector<QRgb> row;
    std::optional<RowReducer> reducer;
    QImage whole;
    QSize target;
    std::stop_token stop;
    bool pixelsRead = false;

    QImage result()
    {
        if (!whole.isNull())
            return ReducedImage(whole, target, stop);
        return reducer && reducer->isValid() ? reducer->take() : QImage();
    }
};

// An interlaced picture comes in seven passes over the whole picture. When
// it is too large to hold, it is reduced from the last pass alone, which
// holds every column of every other row.
void ReadInterlaced(png_structp png, png_infop info, PngState& state, QSize natural, QSize target)
{
    const std::int64_t wholeBytes = std::int64_t(natural.width()) * natural.height() * 4;
    if (wholeBytes <= MaxWholeDecodeBytes) {
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        state.whole = QImage(natural, QImage::Format_ARGB32);
        if (state.whole.isNull())
            return;
        // Held whole, these rows meet no reducer: the decode looks for itself.
        for (int pass = 0; pass < 7; ++pass) {
            for (int y = 0; y < natural.height(); ++y) {
                ThrowIfCancelled(state.stop);
                png_read_row(png, state.whole.scanLine(y), nullptr);
            }
        }
        return;
    }
    png_read_update_info(png, info);
    state.reducer.emplace(QSize(natural.width(), natural.height() / 2), target, state.stop);
    if (!state.reducer->isValid())
        return;
    for (int pass = 0; pass < 7; ++pass) {
        if (PNG_PASS_COLS(png_uint_32(natural.width()), pass) == 0)
            continue;
        const auto rows = PNG_PASS_ROWS(png_uint_32(natural.height()), pass);
        for (png_uint_32 y = 0; y < rows; ++y) {
            // The passes before the last reach no reducer.
            ThrowIfCancelled(state.stop);
            png_read_row(png, reinterpret_cast<png_bytep>(state.row.data()), nullptr);
            if (pass == 6)
                state.reducer->addRow(state.row.data());
        }
    }
}

} // namespace

QImage InterlacedPngImage(QIODevice& file, QSize drawn, QSize* naturalSize, std::stop_token stop)
{
    PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    if (!reader.png)
        return {};
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return {};
    png_structp png = reader.png;
    png_infop info = reader.info;
    PngState state;
    state.stop = std::move(stop);
    PngSource source {&file};
    if (setjmp(png_jmpbuf(png))) {
        // All there but the end chunk's CRC is a whole picture.
        return state.pixelsRead && source.endChunkSeen ? state.result() : QImage();
    }

    png_set_read_fn(png, &source, ReadFromDevice);
    SkipAncillaryChunks(png);
    png_set_user_limits(png, MaxNaturalSide, MaxNaturalSide);
    png_set_chunk_malloc_max(png, 1 << 20);
    // The CRC of each chunk is checked; the checksum of the compressed
    // stream as well would only take time, since inflating finds damage.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);

    const QSize natural(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
    if (!FitsNaturalLimit(natural.width(), natural.height()))
        return {};
    state.target = DecodeSize(natural, drawn);
    if (naturalSize)
        *naturalSize = natural;
    // Our own row reader takes every other file.
    if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE)
        return {};
    AskForArgb(png, info);
    state.row.resize(std::size_t(natural.width()));
    ReadInterlaced(png, info, state, natural, state.target);
    // The chunks after the pixels are read to the end too: a file cut short
    // or with a chunk longer than what is left is refused, as it is by the
    // structure check of a file held in memory.
    state.pixelsRead = true;
    png_read_end(png, nullptr);
    return state.result();
}

} // namespace nerumbo::picture
