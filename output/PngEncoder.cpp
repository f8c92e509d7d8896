#include "PngEncoder.h"

#include <QtEndian>

#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <queue>
#include <utility>
#include <vector>

namespace nerumbo {

namespace {

constexpr int BytesPerPixel = 3;
constexpr unsigned char PaethFilter = 4;
// Rows are filtered and coded this many bytes at a time: one deflate block
// each, small enough to stay in the cache between counting and coding.
constexpr std::size_t BlockBytes = std::size_t {64} * 1024;

// Deflate's literal alphabet as used here: the 256 byte values and the end
// of a block. No lengths or distances: nothing refers back.
constexpr int EndOfBlock = 256;
constexpr int Literals = 257;
constexpr int MaxCodeLength = 15;
// The worst block header: 17 bits, 19 code length code lengths of 3 bits,
// the code lengths of the 257 literals and 2 distances at 4 bits each.
constexpr std::size_t MaxHeaderBytes = (17 + 19 * 3 + (Literals + 2) * 4) / 8 + 1;

// PNG's Paeth predictor: of the pixels left (a), above (b) and above left
// (c), the one nearest to a + b - c, preferring a, then b.
inline int Paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// One row of `count` bytes as differences from the Paeth prediction. The
// first row has no row above: PNG takes it as zeros.
void FilterRow(const uchar* row, const uchar* above, uchar* out, int count)
{
    int x = 0;
    if (!above) {
        for (; x < count; ++x)
            out[x] = uchar(row[x] - (x >= BytesPerPixel ? row[x - BytesPerPixel] : 0));
        return;
    }
    for (; x < BytesPerPixel && x < count; ++x)
        out[x] = uchar(row[x] - above[x]);
#if defined(__SSE2__)
    // The prediction needs only the unfiltered picture, so eight bytes at a
    // time: widened to 16 bits, compared, chosen, narrowed again.
    const __m128i zero = _mm_setzero_si128();
    const auto load = [&](const uchar* bytes) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)), zero);
    };
    const auto absolute = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    for (; x + 8 <= count; x += 8) {
        const __m128i a = load(row + x - BytesPerPixel);
        const __m128i b = load(above + x);
        const __m128i c = load(above + x - BytesPerPixel);
        const __m128i bc = _mm_sub_epi16(b, c);
        const __m128i ac = _mm_sub_epi16(a, c);
        const __m128i pa = absolute(bc);
        const __m128i pb = absolute(ac);
        const __m128i pc = absolute(_mm_add_epi16(bc, ac));
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i notB = _mm_cmpgt_epi16(pb, pc);
        const __m128i bOrC = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
        const __m128i prediction = _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
        const __m128i current = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x));
        _mm_storel_epi64(
            reinterpret_cast<__m128i*>(out + x), _mm_sub_epi8(current, _mm_packus_epi16(prediction, zero)));
    }
#endif
    for (; x < count; ++x)
        out[x] = uchar(row[x] - Paeth(row[x - BytesPerPixel], above[x], above[x - BytesPerPixel]));
}

// Deflate's bit order: least significant bit first, into a buffer with at
// least 8 bytes to spare past the last one written.
class BitWriter {
public:
    explicit BitWriter(uchar* out)
        : m_out(out)
    {
    }
    // At most 32 bits; whole bytes go out at once.
    void put(std::uint32_t bits, int count)
    {
        m_bits |= std::uint64_t(bits) << m_count;
        m_count += count;
        std::memcpy(m_out, &m_bits, sizeof m_bits);
        m_out += m_count / 8;
        m_bits >>= m_count & ~7;
        m_count &= 7;
    }
    void padToByte()
    {
        if (m_count > 0)
            put(0, 8 - m_count);
    }
    uchar* end() const { return m_out; }

private:
    uchar* m_out;
    std::uint64_t m_bits = 0;
    int m_count = 0;
};

std::uint32_t Reversed(std::uint32_t code, int length)
{
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) {
        reversed = (reversed << 1) | (code & 1);
        code >>= 1;
    }
    return reversed;
}

using Lengths = std::array<std::uint8_t, Literals>;

// Huffman's code lengths for the counts, none above deflate's 15 bits: when
// one is, the counts are flattened (halved, kept above zero) and the code
// is built again, until it fits.
Lengths CodeLengths(std::array<std::uint32_t, Literals> counts)
{
    Lengths lengths {};
    for (;;) {
        // Nodes: the symbols first, then the merged pairs; each knows its parent.
        std::vector<int> parent;
        using Entry = std::pair<std::uint64_t, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        std::vector<int> symbolNode(Literals, -1);
        for (int symbol = 0; symbol < Literals; ++symbol) {
            if (counts[std::size_t(symbol)] == 0)
                continue;
            symbolNode[std::size_t(symbol)] = int(parent.size());
            queue.emplace(counts[std::size_t(symbol)], int(parent.size()));
            parent.push_back(-1);
        }
        if (queue.size() == 1) {
            // A code needs one bit even for a single symbol.
            lengths.fill(0);
            for (int symbol = 0; symbol < Literals; ++symbol)
                lengths[std::size_t(symbol)] = symbolNode[std::size_t(symbol)] >= 0 ? 1 : 0;
            return lengths;
        }
        while (queue.size() > 1) {
            const Entry first = queue.top();
            queue.pop();
            const Entry second = queue.top();
            queue.pop();
            const int merged = int(parent.size());
            parent.push_back(-1);
            parent[std::size_t(first.second)] = merged;
            parent[std::size_t(second.second)] = merged;
            queue.emplace(first.first + second.first, merged);
        }
        // Parents come after their children: depths from the root down.
        std::vector<int> depth(parent.size(), 0);
        for (int node = int(parent.size()) - 2; node >= 0; --node)
            depth[std::size_t(node)] = depth[std::size_t(parent[std::size_t(node)])] + 1;
        int longest = 0;
        for (int symbol = 0; symbol < Literals; ++symbol) {
            const int node = symbolNode[std::size_t(symbol)];
            lengths[std::size_t(symbol)] = node >= 0 ? std::uint8_t(depth[std::size_t(node)]) : 0;
            longest = std::max<int>(longest, lengths[std::size_t(symbol)]);
        }
        if (longest <= MaxCodeLength)
            return lengths;
        for (std::uint32_t& count : counts) {
            if (count > 0)
                count = (count >> 1) | 1;
        }
    }
}

// One dynamic Huffman block holding `size` bytes as literals.
void WriteBlock(BitWriter& writer, const uchar* data, std::size_t size, bool last)
{
    // Four tallies side by side, so that runs of one value do not wait on
    // each other's increments.
    std::array<std::array<std::uint32_t, Literals>, 4> tallies {};
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        ++tallies[0][data[i]];
        ++tallies[1][data[i + 1]];
        ++tallies[2][data[i + 2]];
        ++tallies[3][data[i + 3]];
    }
    for (; i < size; ++i)
        ++tallies[0][data[i]];
    std::array<std::uint32_t, Literals> counts {};
    for (std::size_t symbol = 0; symbol < counts.size(); ++symbol)
        counts[symbol] = tallies[0][symbol] + tallies[1][symbol] + tallies[2][symbol] + tallies[3][symbol];
    counts[EndOfBlock] = 1;
    const Lengths lengths = CodeLengths(counts);

    // Canonical codes (RFC 1951, 3.2.2), each with its length above bit 16.
    std::array<int, MaxCodeLength + 1> perLength {};
    for (const std::uint8_t length : lengths)
        ++perLength[length];
    perLength[0] = 0;
    std::array<std::uint32_t, MaxCodeLength + 1> next {};
    std::uint32_t code = 0;
    for (int length = 1; length <= MaxCodeLength; ++length) {
        code = (code + std::uint32_t(perLength[std::size_t(length - 1)])) << 1;
        next[std::size_t(length)] = code;
    }
    std::array<std::uint32_t, Literals> codes {};
    for (int symbol = 0; symbol < Literals; ++symbol) {
        const int length = lengths[std::size_t(symbol)];
        if (length > 0)
            codes[std::size_t(symbol)]
                = Reversed(next[std::size_t(length)]++, length) | (std::uint32_t(length) << 16);
    }

    // The header: final flag, dynamic type, 257 literal and 2 distance
    // codes (two of one bit, as zlib writes them, though none is used), and
    // all 19 code length code lengths. The code lengths 0 to 15 are coded
    // with 4 bits each, so that code is simply each value reversed.
    static constexpr int CodeLengthOrder[19]
        = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    writer.put(last ? 1 : 0, 1);
    writer.put(2, 2);
    writer.put(Literals - 257, 5);
    writer.put(2 - 1, 5);
    writer.put(19 - 4, 4);
    for (const int symbol : CodeLengthOrder)
        writer.put(symbol <= 15 ? 4 : 0, 3);
    for (const std::uint8_t length : lengths)
        writer.put(Reversed(length, 4), 4);
    writer.put(Reversed(1, 4), 4);
    writer.put(Reversed(1, 4), 4);

    // Two symbols of at most 15 bits each fit the writer at once.
    std::size_t at = 0;
    for (; at + 2 <= size; at += 2) {
        const std::uint32_t first = codes[data[at]];
        const std::uint32_t second = codes[data[at + 1]];
        writer.put(
            (first & 0xFFFF) | ((second & 0xFFFF) << (first >> 16)), int(first >> 16) + int(second >> 16));
    }
    for (; at < size; ++at)
        writer.put(codes[data[at]] & 0xFFFF, int(codes[data[at]] >> 16));
    writer.put(codes[EndOfBlock] & 0xFFFF, int(codes[EndOfBlock] >> 16));
}

void AppendWord(QByteArray& bytes, quint32 value)
{
    uchar word[4];
    qToBigEndian(value, word);
    bytes.append(reinterpret_cast<const char*>(word), 4);
}

void AppendChunk(QByteArray& file, const char (&type)[5], const QByteArray& data)
{
    AppendWord(file, quint32(data.size()));
    const qsizetype start = file.size();
    file.append(type, 4);
    file.append(data);
    AppendWord(file, libdeflate_crc32(0, file.constData() + start, std::size_t(file.size() - start)));
}

} // namespace

QByteArray EncodePng(QImage image)
{
    if (image.isNull())
        return {};
    try {
        // In place when the caller handed the image over.
        image.convertTo(QImage::Format_RGB888);
        if (image.isNull())
            return {};
        const int width = image.width();
        const int height = image.height();
        const std::size_t rowBytes = 1 + std::size_t(width) * BytesPerPixel;
        const int rowsPerBlock = int(std::max<std::size_t>(1, BlockBytes / rowBytes));
        const std::size_t blocks
            = (std::size_t(height) + std::size_t(rowsPerBlock) - 1) / std::size_t(rowsPerBlock);

        QByteArray file("\x89PNG\r\n\x1a\n", 8);
        // Width, height, 8 bits a channel, RGB, deflate, filtered rows, not interlaced.
        QByteArray header;
        AppendWord(header, quint32(width));
        AppendWord(header, quint32(height));
        header.append("\x08\x02\x00\x00\x00", 5);
        AppendChunk(file, "IHDR", header);
        if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
            QByteArray physical;
            AppendWord(physical, quint32(image.dotsPerMeterX()));
            AppendWord(physical, quint32(image.dotsPerMeterY()));
            physical.append('\x01'); // the unit is the metre
            AppendChunk(file, "pHYs", physical);
        }

        // The image data chunk, written straight into the file: its length
        // and type, the zlib stream (header, blocks, checksum), its CRC. The
        // room reserved is the worst case, at most 15 bits a byte; what is
        // not written is never touched.
        const qsizetype chunkAt = file.size();
        const std::size_t worst
            = 2 + blocks * (MaxHeaderBytes + 2) + rowBytes * std::size_t(height) * 15 / 8 + 4;
        file.resize(chunkAt + 8 + qsizetype(worst) + 8 + 4);
        uchar* stream = reinterpret_cast<uchar*>(file.data()) + chunkAt + 8;
        stream[0] = 0x78; // deflate, 32 KiB window
        stream[1] = 0x01; // no dictionary, fastest
        BitWriter writer(stream + 2);

        std::vector<uchar> filtered(rowBytes * std::size_t(rowsPerBlock));
        std::uint32_t adler = 1;
        for (int top = 0; top < height; top += rowsPerBlock) {
            const int rows = std::min(rowsPerBlock, height - top);
            for (int y = top; y < top + rows; ++y) {
                uchar* out = filtered.data() + rowBytes * std::size_t(y - top);
                out[0] = PaethFilter;
                FilterRow(image.constScanLine(y), y > 0 ? image.constScanLine(y - 1) : nullptr, out + 1,
                    width * BytesPerPixel);
            }
            const std::size_t size = rowBytes * std::size_t(rows);
            adler = libdeflate_adler32(adler, filtered.data(), size);
            WriteBlock(writer, filtered.data(), size, top + rows >= height);
        }
        writer.padToByte();
        uchar* end = writer.end();
        qToBigEndian(adler, end);
        end += 4;

        const std::size_t streamSize = std::size_t(end - stream);
        qToBigEndian(quint32(streamSize), file.data() + chunkAt);
        std::memcpy(file.data() + chunkAt + 4, "IDAT", 4);
        qToBigEndian(quint32(libdeflate_crc32(0, file.constData() + chunkAt + 4, streamSize + 4)),
            file.data() + chunkAt + 8 + qsizetype(streamSize));
        file.resize(chunkAt + 8 + qsizetype(streamSize) + 4);
        AppendChunk(file, "IEND", QByteArray());
        return file;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace nerumbo
