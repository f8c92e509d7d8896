// PNG read chunk by chunk from the device, inflated with ISA-L (several
// times quicker than zlib on photos) and reduced row by row as it is read.
// Interlaced files are left to libpng: their rows come in passes.

#include "PngRows.h"
#include "DecodeCancelled.h"
#include "PictureFormats.h"
#include "RowBatches.h"
#include "RowReducer.h"

#include <QIODevice>
#include <QScopeGuard>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace nerumbo::picture {

namespace {

constexpr std::array<std::uint8_t, 8> Signature {137, 80, 78, 71, 13, 10, 26, 10};
constexpr int HeaderBytes = 8 + 8 + 13 + 4; // signature, then the header chunk
constexpr std::uint32_t MaxChunkLength = 0x7fffffff;
// Rows are inflated into buffers of about this size.
constexpr std::size_t BatchBytes = std::size_t(256) << 10;
// Pictures with more inflated bytes than this are inflated on a second thread.
constexpr std::uint64_t ThreadedBytes = std::uint64_t(8) << 20;

constexpr std::uint32_t ChunkName(const char (&name)[5])
{
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16
        | std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

constexpr std::uint32_t Ihdr = ChunkName("IHDR");
constexpr std::uint32_t Plte = ChunkName("PLTE");
constexpr std::uint32_t Trns = ChunkName("tRNS");
constexpr std::uint32_t Idat = ChunkName("IDAT");
constexpr std::uint32_t Iend = ChunkName("IEND");

// A chunk whose name starts with a capital letter cannot be skipped by a reader that does not know it.
bool IsCritical(std::uint32_t name)
{
    return (name & 0x20000000) == 0;
}

std::uint32_t BigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8
        | std::uint32_t(bytes[3]);
}

std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size)
{
    return crc32_gzip_refl(crc, bytes, size);
}

enum class Colour : std::uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

int Channels(Colour colour)
{
    switch (colour) {
    case Colour::Grey:
    case Colour::Palette: return 1;
    case Colour::GreyAlpha: return 2;
    case Colour::Rgb: return 3;
    case Colour::Rgba: return 4;
    }
    return 0;
}

bool DepthAllowed(Colour colour, int depth)
{
    switch (colour) {
    case Colour::Grey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case Colour::Palette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case Colour::Rgb:
    case Colour::GreyAlpha:
    case Colour::Rgba: return depth == 8 || depth == 16;
    }
    return false;
}

// Row filters, undone in place. `prior` is the row above, unfiltered (zeros above the first).
template <int Bpp> void UnfilterSub(std::uint8_t* row, std::size_t size)
{
    for (std::size_t i = Bpp; i < size; ++i)
        row[i] = std::uint8_t(row[i] + row[i - Bpp]);
}

void UnfilterUp(std::uint8_t* row, const std::uint8_t* prior, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        row[i] = std::uint8_t(row[i] + prior[i]);
}

template <int Bpp> void UnfilterAverage(std::uint8_t* row, const std::uint8_t* prior, std::size_t size)
{
    for (std::size_t i = 0; i < Bpp && i < size; ++i)
        row[i] = std::uint8_t(row[i] + (prior[i] >> 1));
    for (std::size_t i = Bpp; i < size; ++i)
        row[i] = std::uint8_t(row[i] + ((unsigned(row[i - Bpp]) + prior[i]) >> 1));
}

template <int Bpp> void UnfilterPaeth(std::uint8_t* row, const std::uint8_t* prior, std::size_t size)
{
    // Left of the first pixel both a and c are zero: the predictor is b.
    for (std::size_t i = 0; i < Bpp && i < size; ++i)
        row[i] = std::uint8_t(row[i] + prior[i]);
    for (std::size_t i = Bpp; i < size; ++i) {
        const int a = row[i - Bpp];
        const int b = prior[i];
        const int c = prior[i - Bpp];
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        const int predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        row[i] = std::uint8_t(row[i] + predictor);
    }
}

template <int Bpp>
bool UnfilterFor(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t size)
{
    switch (filter) {
    case 0: return true;
    case 1: UnfilterSub<Bpp>(row, size); return true;
    case 2: UnfilterUp(row, prior, size); return true;
    case 3: UnfilterAverage<Bpp>(row, prior, size); return true;
    case 4: UnfilterPaeth<Bpp>(row, prior, size); return true;
    default: return false;
    }
}

bool Unfilter(int bpp, std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t size)
{
    switch (bpp) {
    case 1: return UnfilterFor<1>(filter, row, prior, size);
    case 2: return UnfilterFor<2>(filter, row, prior, size);
    case 3: return UnfilterFor<3>(filter, row, prior, size);
    case 4: return UnfilterFor<4>(filter, row, prior, size);
    case 6: return UnfilterFor<6>(filter, row, prior, size);
    default: return UnfilterFor<8>(filter, row, prior, size);
    }
}

struct Header {
    int width = 0;
    int height = 0;
    int depth = 8;
    Colour colour = Colour::Rgb;
    bool interlaced = false;

    int bitsPerPixel() const { return depth * Channels(colour); }
    std::size_t rowBytes() const { return (std::size_t(width) * std::size_t(bitsPerPixel()) + 7) / 8; }
};

// The header chunk as it stands at the start of the file, or nullopt when it is not a sound one.
std::optional<Header> ParseHeader(const std::uint8_t* bytes)
{
    if (std::memcmp(bytes, Signature.data(), Signature.size()) != 0 || BigEndian32(bytes + 8) != 13
        || BigEndian32(bytes + 12) != Ihdr)
        return std::nullopt;
    if (Crc(0, bytes + 12, 4 + 13) != BigEndian32(bytes + 29))
        return std::nullopt;
    const std::uint8_t* data = bytes + 16;
    const std::uint32_t width = BigEndian32(data);
    const std::uint32_t height = BigEndian32(data + 4);
    const std::uint8_t colour = data[9];
    if (colour != 0 && colour != 2 && colour != 3 && colour != 4 && colour != 6)
        return std::nullopt;
    Header header;
    header.depth = data[8];
    header.colour = Colour(colour);
    if (!DepthAllowed(header.colour, header.depth) || data[10] != 0 || data[11] != 0 || data[12] > 1)
        return std::nullopt;
    if (!FitsNaturalLimit(width, height))
        return std::nullopt;
    header.width = int(width);
    header.height = int(height);
    header.interlaced = data[12] == 1;
    return header;
}

class PngRowDecoder {
public:
    PngRowDecoder(QIODevice& file, const Header& header, std::stop_token stop)
        : m_file(file)
        , m_header(header)
        , m_stop(std::move(stop))
    {
    }

    // Reads the rest of the file after its header chunk.
    QImage decode(QSize target);

private:
    bool read(void* data, std::size_t size);
    bool readChunkStart();
    bool readChunkEnd(std::uint32_t crc, bool* crcMatches = nullptr);
    bool readChunkData(std::vector<std::uint8_t>& data, bool* crcMatches);
    bool skipChunk();
    bool readUpToPixels();
    void takePalette(const std::vector<std::uint8_t>& data);
    void takeTransparency(const std::vector<std::uint8_t>& data);
    bool startPixels();
    bool nextInput();
    bool inflate(std::uint8_t* out, std::size_t size);
    bool reduceBatch(
        RowReducer& reducer, std::uint8_t* batch, std::size_t rows, std::vector<std::uint8_t>& above);
    bool readRows(RowReducer& reducer);
    void reduceRow(RowReducer& reducer, const std::uint8_t* row);
    bool skipAfterPixels();
    bool readToEnd();

    QIODevice& m_file;
    Header m_header;
    std::stop_token m_stop;

    std::uint32_t m_length = 0; // of the chunk whose start was read last
    std::uint32_t m_name = 0;

    bool m_hasPalette = false;
    std::array<QRgb, 256> m_palette {}; // with the alpha of tRNS
    bool m_hasKey = false; // a tRNS colour for grey or RGB pictures
    std::array<std::uint16_t, 3> m_key {};

    std::unique_ptr<inflate_state> m_inflate;
    std::vector<std::uint8_t> m_input;
    std::uint32_t m_idatLeft = 0; // bytes of the current pixel chunk not read yet
    std::uint32_t m_idatCrc = 0;
    bool m_inIdat = false; // false once a chunk other than pixels follows them

    std::vector<QRgb> m_argb; // one row as the reducer takes it
    std::vector<std::uint8_t> m_rgb;
};

bool PngRowDecoder::read(void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const qint64 got = m_file.read(bytes, qint64(size));
        if (got <= 0)
            return false;
        bytes += got;
        size -= std::size_t(got);
    }
    return true;
}

bool PngRowDecoder::readChunkStart()
{
    std::uint8_t start[8];
    if (!read(start, sizeof start))
        return false;
    m_length = BigEndian32(start);
    m_name = BigEndian32(start + 4);
    // A name of other than letters is not a chunk: the file is damaged there.
    const bool named = std::all_of(
        start + 4, start + 8, [](std::uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
    return named && m_length <= MaxChunkLength;
}

// Reads a chunk's CRC. A critical chunk that does not match is damage; an
// ancillary one is only ignored.
bool PngRowDecoder::readChunkEnd(std::uint32_t crc, bool* crcMatches)
{
    std::uint8_t stored[4];
    if (!read(stored, sizeof stored))
        return false;
    const bool matches = BigEndian32(stored) == crc;
    if (crcMatches)
        *crcMatches = matches;
    return matches || !IsCritical(m_name);
}

std::uint32_t NameCrc(std::uint32_t name)
{
    const std::uint8_t bytes[4]
        = {std::uint8_t(name >> 24), std::uint8_t(name >> 16), std::uint8_t(name >> 8), std::uint8_t(name)};
    return Crc(0, bytes, 4);
}

// For the small chunks read before the pixels.
bool PngRowDecoder::readChunkData(std::vector<std::uint8_t>& data, bool* crcMatches)
{
    // Larger than any palette or transparency chunk can be: read for its CRC only.
    if (m_length > 1024) {
        data.clear();
        *crcMatches = false;
        return skipChunk();
    }
    data.resize(m_length);
    if (!read(data.data(), data.size()))
        return false;
    return readChunkEnd(Crc(NameCrc(m_name), data.data(), data.size()), crcMatches);
}

// Chunks that change nothing of what is drawn are read only for their CRC,
// a piece at a time: a length claimed beyond the file ends at its end.
bool PngRowDecoder::skipChunk()
{
    std::uint8_t piece[16384];
    std::uint32_t crc = NameCrc(m_name);
    for (std::uint32_t left = m_length; left > 0;) {
        const std::uint32_t size = std::min<std::uint32_t>(left, sizeof piece);
        if (!read(piece, size))
            return false;
        crc = Crc(crc, piece, size);
        left -= size;
    }
    return readChunkEnd(crc);
}

void PngRowDecoder::takePalette(const std::vector<std::uint8_t>& data)
{
    const std::size_t entries = std::min<std::size_t>(data.size() / 3, std::size_t(1) << m_header.depth);
    for (std::size_t i = 0; i < entries; ++i)
        m_palette[i] = qRgb(data[i * 3], data[i * 3 + 1], data[i * 3 + 2]);
    m_hasPalette = true;
}

void PngRowDecoder::takeTransparency(const std::vector<std::uint8_t>& data)
{
    switch (m_header.colour) {
    case Colour::Palette:
        // Entries past the palette's own, or before it, are a writer's mistake: ignored.
        if (!m_hasPalette || data.empty() || data.size() > 256)
            return;
        for (std::size_t i = 0; i < data.size(); ++i)
            m_palette[i] = qRgba(qRed(m_palette[i]), qGreen(m_palette[i]), qBlue(m_palette[i]), data[i]);
        return;
    case Colour::Grey:
        if (data.size() != 2)
            return;
        m_key[0] = std::uint16_t(data[0] << 8 | data[1]);
        if (m_header.depth < 16)
            m_key[0] &= std::uint16_t((1u << m_header.depth) - 1);
        m_hasKey = true;
        return;
    case Colour::Rgb:
        if (data.size() != 6)
            return;
        for (int i = 0; i < 3; ++i) {
            m_key[std::size_t(i)]
                = std::uint16_t(data[std::size_t(i) * 2] << 8 | data[std::size_t(i) * 2 + 1]);
            if (m_header.depth < 16)
                m_key[std::size_t(i)] &= 0xff;
        }
        m_hasKey = true;
        return;
    default: return;
    }
}

// The chunks between the header and the pixels: the palette and its
// transparency are kept, the rest skipped.
bool PngRowDecoder::readUpToPixels()
{
    std::vector<std::uint8_t> data;
    bool seenTransparency = false;
    m_palette.fill(qRgb(0, 0, 0)); // indices past the palette are drawn black
    while (readChunkStart()) {
        bool crcMatches = false;
        switch (m_name) {
        case Idat: return m_header.colour != Colour::Palette || m_hasPalette;
        case Ihdr:
        case Iend: return false;
        case Plte:
            if (m_hasPalette || !readChunkData(data, &crcMatches))
                return false;
            if (m_header.colour == Colour::Grey || m_header.colour == Colour::GreyAlpha)
                break;
            if (data.empty() || data.size() % 3 != 0 || data.size() > 256 * 3) {
                if (m_header.colour == Colour::Palette)
                    return false;
                break;
            }
            if (m_header.colour == Colour::Palette)
                takePalette(data);
            break;
        case Trns:
            if (!readChunkData(data, &crcMatches))
                return false;
            if (crcMatches && !seenTransparency)
                takeTransparency(data);
            seenTransparency = true;
            break;
        default:
            if (IsCritical(m_name) || !skipChunk())
                return false;
            break;
        }
    }
    return false;
}

bool PngRowDecoder::startPixels()
{
    m_inflate = std::make_unique<inflate_state>();
    isal_inflate_init(m_inflate.get());
    m_inflate->crc_flag = ISAL_DEFLATE; // the stream's checksum is not checked: inflating finds damage
    m_input.resize(std::size_t(1) << 16);
    m_inIdat = true;
    m_idatLeft = m_length;
    m_idatCrc = NameCrc(Idat);
    // The stream's own two-byte header, read here so that ISA-L takes the bare deflate data.
    std::uint8_t header[2];
    for (std::size_t got = 0; got < 2;) {
        if (!nextInput())
            return false;
        const std::size_t take = std::min<std::size_t>(2 - got, m_inflate->avail_in);
        std::memcpy(header + got, m_inflate->next_in, take);
        m_inflate->next_in += take;
        m_inflate->avail_in -= std::uint32_t(take);
        got += take;
    }
    const bool deflate = (header[0] & 0x0f) == 8 && (header[0] >> 4) <= 7;
    const bool checked = (header[0] * 256 + header[1]) % 31 == 0;
    const bool presetDictionary = (header[1] & 0x20) != 0;
    return deflate && checked && !presetDictionary;
}

// More compressed bytes for the inflater, from this pixel chunk or the
// next; false when the pixel chunks are over or damaged.
bool PngRowDecoder::nextInput()
{
    if (m_inflate->avail_in > 0)
        return true;
    while (m_idatLeft == 0) {
        if (!m_inIdat || !readChunkEnd(m_idatCrc) || !readChunkStart())
            return false;
        if (m_name != Idat) {
            m_inIdat = false;
            return false;
        }
        m_idatLeft = m_length;
        m_idatCrc = NameCrc(Idat);
    }
    const std::uint32_t size = std::min<std::uint32_t>(m_idatLeft, std::uint32_t(m_input.size()));
    if (!read(m_input.data(), size))
        return false;
    m_idatCrc = Crc(m_idatCrc, m_input.data(), size);
    m_idatLeft -= size;
    m_inflate->next_in = m_input.data();
    m_inflate->avail_in = size;
    return true;
}

// Fills `out` with the next `size` inflated bytes; false when the stream
// ends first or is damaged.
bool PngRowDecoder::inflate(std::uint8_t* out, std::size_t size)
{
    m_inflate->next_out = out;
    m_inflate->avail_out = std::uint32_t(size);
    while (m_inflate->avail_out > 0) {
        if (m_inflate->block_state == ISAL_BLOCK_FINISH)
            return false;
        if (m_inflate->avail_in == 0 && !nextInput())
            return false;
        if (isal_inflate(m_inflate.get()) < 0)
            return false;
    }
    return true;
}

// One unfiltered row to the reducer, as 8-bit samples.
void PngRowDecoder::reduceRow(RowReducer& reducer, const std::uint8_t* row)
{
    const int width = m_header.width;
    const int depth = m_header.depth;
    const Colour colour = m_header.colour;
    if (colour == Colour::Rgb && !m_hasKey) {
        if (depth == 8) {
            reducer.addRgbRow(row);
            return;
        }
        // The high byte of each sample: at most one unit from rounding, and quicker.
        for (std::size_t i = 0, n = std::size_t(width) * 3; i < n; ++i)
            m_rgb[i] = row[i * 2];
        reducer.addRgbRow(m_rgb.data());
        return;
    }
    QRgb* out = m_argb.data();
    const auto sample16
        = [row](std::size_t index) { return std::uint16_t(row[index * 2] << 8 | row[index * 2 + 1]); };
    switch (colour) {
    case Colour::Palette:
    case Colour::Grey: {
        if (depth == 16) {
            for (int x = 0; x < width; ++x) {
                const std::uint16_t value = sample16(std::size_t(x));
                const int grey = value >> 8;
                out[x] = qRgba(grey, grey, grey, m_hasKey && value == m_key[0] ? 0 : 255);
            }
            break;
        }
        const unsigned mask = (1u << depth) - 1;
        const unsigned scale = 255 / mask;
        for (int x = 0; x < width; ++x) {
            const std::size_t bit = std::size_t(x) * std::size_t(depth);
            const unsigned value = (unsigned(row[bit / 8]) >> (8 - depth - int(bit % 8))) & mask;
            if (colour == Colour::Palette) {
                out[x] = m_palette[value];
            } else {
                const int grey = int(value * scale);
                out[x] = qRgba(grey, grey, grey, m_hasKey && value == m_key[0] ? 0 : 255);
            }
        }
        break;
    }
    case Colour::GreyAlpha:
        for (int x = 0; x < width; ++x) {
            const int step = depth / 8;
            const std::uint8_t* pixel = row + std::size_t(x) * 2 * std::size_t(step);
            out[x] = qRgba(pixel[0], pixel[0], pixel[0], pixel[step]);
        }
        break;
    case Colour::Rgb:
        for (int x = 0; x < width; ++x) {
            if (depth == 16) {
                const std::size_t at = std::size_t(x) * 3;
                const bool clear = sample16(at) == m_key[0] && sample16(at + 1) == m_key[1]
                    && sample16(at + 2) == m_key[2];
                out[x] = qRgba(row[at * 2], row[at * 2 + 2], row[at * 2 + 4], clear ? 0 : 255);
            } else {
                const std::uint8_t* pixel = row + std::size_t(x) * 3;
                const bool clear = pixel[0] == m_key[0] && pixel[1] == m_key[1] && pixel[2] == m_key[2];
                out[x] = qRgba(pixel[0], pixel[1], pixel[2], clear ? 0 : 255);
            }
        }
        break;
    case Colour::Rgba: {
        const int step = depth / 8;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* pixel = row + std::size_t(x) * 4 * std::size_t(step);
            out[x] = qRgba(pixel[0], pixel[step], pixel[2 * step], pixel[3 * step]);
        }
        break;
    }
    }
    reducer.addRow(out);
}

// Unfilters a batch of rows in place, each against the one above it, and
// hands them to the reducer; `above` holds the row above the first and
// receives the last.
bool PngRowDecoder::reduceBatch(
    RowReducer& reducer, std::uint8_t* batch, std::size_t rows, std::vector<std::uint8_t>& above)
{
    const std::size_t rowBytes = above.size();
    const std::size_t stride = rowBytes + 1; // the filter byte first
    const int bpp = std::max(1, m_header.bitsPerPixel() / 8);
    const std::uint8_t* prior = above.data();
    for (std::size_t r = 0; r < rows; ++r) {
        std::uint8_t* row = batch + r * stride;
        if (!Unfilter(bpp, row[0], row + 1, prior, rowBytes))
            return false;
        reduceRow(reducer, row + 1);
        prior = row + 1;
    }
    std::memcpy(above.data(), prior, rowBytes);
    return true;
}

// The rows are inflated a batch at a time. A large picture is inflated on a
// thread of its own while the calling one unfilters and reduces the rows:
// inflating takes about as long as all the rest.
bool PngRowDecoder::readRows(RowReducer& reducer)
{
    const std::size_t rowBytes = m_header.rowBytes();
    const std::size_t stride = rowBytes + 1;
    const std::size_t batchRows = std::max<std::size_t>(1, BatchBytes / stride);
    const auto height = std::size_t(m_header.height);
    const auto rowsFrom = [&](std::size_t y) { return std::min(batchRows, height - y); };
    std::vector<std::uint8_t> above(rowBytes, 0);
    m_argb.resize(std::size_t(m_header.width));
    m_rgb.resize(std::size_t(m_header.width) * 3);

    if (std::uint64_t(stride) * height < ThreadedBytes || std::thread::hardware_concurrency() < 2) {
        std::vector<std::uint8_t> batch(batchRows * stride);
        for (std::size_t y = 0; y < height; y += batchRows) {
            if (!inflate(batch.data(), rowsFrom(y) * stride)
                || !reduceBatch(reducer, batch.data(), rowsFrom(y), above))
                return false;
        }
        return true;
    }

    RowBatches batches(4, batchRows * stride);
    std::thread inflater([&] {
        for (std::size_t y = 0; y < height; y += batchRows) {
            // A decode no longer wanted stops inflating as well, even while
            // the reducing side is still busy with the batches it has.
            std::uint8_t* batch = m_stop.stop_requested() ? nullptr : batches.toFill();
            if (!batch || !inflate(batch, rowsFrom(y) * stride)) {
                batches.finish(false);
                return;
            }
            batches.filled();
        }
        batches.finish(true);
    });
    bool sound = true;
    {
        // However the reducing ends (damage, or the reducer throwing when the
        // decode is cancelled), the inflater lets go of the file and the
        // batches before they go.
        const auto joinInflater = qScopeGuard([&] {
            batches.stop();
            inflater.join();
        });
        for (std::size_t y = 0; y < height && sound; y += batchRows) {
            std::uint8_t* batch = batches.toUse();
            sound = batch && reduceBatch(reducer, batch, rowsFrom(y), above);
            if (batch)
                batches.used();
        }
    }
    return sound && batches.isComplete();
}

// Pixel chunks past the picture's end are read for their CRC; a header, a
// palette or an unknown critical chunk there is damage.
bool PngRowDecoder::skipAfterPixels()
{
    if (m_name != Idat && IsCritical(m_name))
        return false;
    return skipChunk();
}

// The chunks after the pixels are read to the end too: a file cut short or
// with a chunk longer than what is left is refused. Once the end chunk has
// begun, the picture is whole.
bool PngRowDecoder::readToEnd()
{
    if (m_inIdat) {
        m_inflate->avail_in = 0;
        while (m_idatLeft > 0) {
            if (!nextInput())
                return false;
            m_inflate->avail_in = 0;
        }
        if (!readChunkEnd(m_idatCrc))
            return false;
    } else if (m_name == Iend) {
        return true;
    } else if (!skipAfterPixels()) {
        return false;
    }
    while (readChunkStart()) {
        if (m_name == Iend)
            return true;
        if (!skipAfterPixels())
            return false;
    }
    return false;
}

QImage PngRowDecoder::decode(QSize target)
{
    if (!readUpToPixels() || !startPixels())
        return {};
    RowReducer reducer(QSize(m_header.width, m_header.height), target, m_stop);
    if (!reducer.isValid())
        return {};
    if (!readRows(reducer)) {
        // The inflater may have stopped first, leaving the rows short.
        ThrowIfCancelled(m_stop);
        return {};
    }
    if (!readToEnd())
        return {};
    return reducer.take();
}

} // namespace

std::optional<QImage> PngRowsImage(QIODevice& file, QSize drawn, QSize* natural, std::stop_token stop)
{
    const QByteArray start = file.peek(HeaderBytes);
    if (start.size() < HeaderBytes)
        return QImage();
    const auto header = ParseHeader(reinterpret_cast<const std::uint8_t*>(start.constData()));
    if (!header)
        return QImage();
    if (header->interlaced)
        return std::nullopt;
    file.skip(HeaderBytes);
    const QSize size(header->width, header->height);
    if (natural)
        *natural = size;
    PngRowDecoder decoder(file, *header, std::move(stop));
    return decoder.decode(DecodeSize(size, drawn));
}

} // namespace nerumbo::picture
