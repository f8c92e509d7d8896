// PNG read chunk by chunk from the device and reduced row by row as it is
// read, in stages: the chunks (PngChunks), the inflated pixel stream
// (PngPixelStream), rows unfiltered and turned into colours
// (PngRowConverter), and here the order of it all and the hand-off of
// inflated rows between two threads for large pictures (RowBatches).
// Interlaced files are left to libpng: their rows come in passes.

#include "PngRows.h"
#include "DecodeCancelled.h"
#include "PngChunks.h"
#include "PngPixelStream.h"
#include "PngRowConverter.h"
#include "RowBatches.h"
#include "RowReducer.h"

#include <QIODevice>
#include <QScopeGuard>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace nerumbo::picture {

namespace {

using namespace png;

constexpr int HeaderBytes = 8 + 8 + 13 + 4; // signature, then the header chunk
// Rows are inflated into buffers of about this size.
constexpr std::size_t BatchBytes = std::size_t(256) << 10;
// Pictures with more inflated bytes than this are inflated on a second thread.
constexpr std::uint64_t ThreadedBytes = std::uint64_t(8) << 20;

class PngRowDecoder {
public:
    PngRowDecoder(QIODevice& file, const Header& header, std::stop_token stop)
        : m_header(header)
        , m_stop(std::move(stop))
        , m_chunks(file)
        , m_pixels(m_chunks)
        , m_converter(header)
    {
    }

    // Reads the rest of the file after its header chunk.
    QImage decode(QSize target);

private:
    bool readUpToPixels();
    bool reduceBatch(
        RowReducer& reducer, std::uint8_t* batch, std::size_t rows, std::vector<std::uint8_t>& above);
    bool readRows(RowReducer& reducer);
    bool skipAfterPixels();
    bool readToEnd();

    Header m_header;
    std::stop_token m_stop;
    ChunkReader m_chunks;
    PixelStream m_pixels;
    RowConverter m_converter;
};

// The chunks between the header and the pixels: the palette and its
// transparency are kept, the rest skipped.
bool PngRowDecoder::readUpToPixels()
{
    std::vector<std::uint8_t> data;
    bool seenTransparency = false;
    while (m_chunks.readChunkStart()) {
        bool crcMatches = false;
        switch (m_chunks.name()) {
        case Idat: return m_header.colour != Colour::Palette || m_converter.hasPalette();
        case Ihdr:
        case Iend: return false;
        case Plte:
            if (m_converter.hasPalette() || !m_chunks.readChunkData(data, &crcMatches))
                return false;
            if (m_header.colour == Colour::Grey || m_header.colour == Colour::GreyAlpha)
                break;
            if (data.empty() || data.size() % 3 != 0 || data.size() > std::size_t {256} * 3) {
                if (m_header.colour == Colour::Palette)
                    return false;
                break;
            }
            if (m_header.colour == Colour::Palette)
                m_converter.takePalette(data);
            break;
        case Trns:
            if (!m_chunks.readChunkData(data, &crcMatches))
                return false;
            if (crcMatches && !seenTransparency)
                m_converter.takeTransparency(data);
            seenTransparency = true;
            break;
        default:
            if (IsCritical(m_chunks.name()) || !m_chunks.skipChunk())
                return false;
            break;
        }
    }
    return false;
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
        m_converter.reduceRow(reducer, row + 1);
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

    if (std::uint64_t(stride) * height < ThreadedBytes || std::thread::hardware_concurrency() < 2) {
        std::vector<std::uint8_t> batch(batchRows * stride);
        for (std::size_t y = 0; y < height; y += batchRows) {
            if (!m_pixels.inflate(batch.data(), rowsFrom(y) * stride)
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
            if (!batch || !m_pixels.inflate(batch, rowsFrom(y) * stride)) {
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
    if (m_chunks.name() != Idat && IsCritical(m_chunks.name()))
        return false;
    return m_chunks.skipChunk();
}

// The chunks after the pixels are read to the end too: a file cut short or
// with a chunk longer than what is left is refused. Once the end chunk has
// begun, the picture is whole.
bool PngRowDecoder::readToEnd()
{
    if (m_pixels.inPixelChunks()) {
        if (!m_pixels.finish())
            return false;
    } else if (m_chunks.name() == Iend) {
        return true;
    } else if (!skipAfterPixels()) {
        return false;
    }
    while (m_chunks.readChunkStart()) {
        if (m_chunks.name() == Iend)
            return true;
        if (!skipAfterPixels())
            return false;
    }
    return false;
}

QImage PngRowDecoder::decode(QSize target)
{
    if (!readUpToPixels() || !m_pixels.start())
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
