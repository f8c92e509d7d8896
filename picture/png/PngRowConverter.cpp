/*
 * Checks a PNG's opening bytes, undoes row filters and turns the samples into 8-bit colours for
 * the reducer. ParseHeader() settles the depth and colour type that the rest relies on. The
 * palette must be taken before its transparency, and both before the first row. Each row then
 * passes through Unfilter() in place, which needs the unfiltered row above, and on to reduceRow(),
 * which builds its colours in row buffers that the next call overwrites.
 */
#include "PngRowConverter.h"
#include "Limits.h"
#include "PngChunks.h"
#include "RowReducer.h"

#include <cstdlib>
#include <cstring>

namespace nerumbo::picture::png {

namespace {

constexpr std::array<std::uint8_t, 8> Signature {137, 80, 78, 71, 13, 10, 26, 10};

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

// Runs left to right because each byte needs its left neighbour already restored. The first Bpp
// bytes have none and stay as they are. Sums wrap modulo 256: 200 + 100 gives 44.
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
    // The sum is taken wider than a byte so that its carry survives the halving: (255 + 255) >> 1
    // is 255.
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
        // The distances of a, b and c from the estimate a + b - c, with the terms cancelled. For a
        // = 10, b = 20, c = 12 they are 8, 2 and 6, so b is the predictor. Ties go to a, then b,
        // and the order of the tests must keep that.
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        const int predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        row[i] = std::uint8_t(row[i] + predictor);
    }
}

// Bpp is a template argument so that the distance to the left neighbour is a constant in the
// loops. A filter byte above 4 is refused with the row untouched.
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

} // namespace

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

// bpp is the distance in bytes between matching samples of neighbouring pixels, and 1 when pixels
// are smaller than a byte. The depths allowed by the header give 1, 2, 3, 4, 6 or 8, so the
// default case stands for 16-bit RGBA.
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

// Reads 33 bytes without checking that they are there, so the caller must supply them: signature
// 8, length 4, name 4, data 13, CRC 4.
std::optional<Header> ParseHeader(const std::uint8_t* bytes)
{
    if (std::memcmp(bytes, Signature.data(), Signature.size()) != 0 || BigEndian32(bytes + 8) != 13
        || BigEndian32(bytes + 12) != Ihdr)
        return std::nullopt;
    // The CRC covers name and data but not the length, hence 17 bytes from offset 12.
    if (Crc(0, bytes + 12, 4 + 13) != BigEndian32(bytes + 29))
        return std::nullopt;
    const std::uint8_t* data = bytes + 16;
    const std::uint32_t width = BigEndian32(data);
    const std::uint32_t height = BigEndian32(data + 4);
    const std::uint8_t colour = data[9];
    // Checked before the cast, so that Colour holds only its named values and the switches on it
    // need no other case.
    if (colour != 0 && colour != 2 && colour != 3 && colour != 4 && colour != 6)
        return std::nullopt;
    Header header;
    header.depth = data[8];
    header.colour = Colour(colour);
    if (!DepthAllowed(header.colour, header.depth) || data[10] != 0 || data[11] != 0 || data[12] > 1)
        return std::nullopt;
    // Tested while still unsigned; width and height become int only after passing.
    if (!FitsNaturalLimit(width, height))
        return std::nullopt;
    header.width = int(width);
    header.height = int(height);
    header.interlaced = data[12] == 1;
    return header;
}

RowConverter::RowConverter(const Header& header)
    : m_header(header)
    , m_argb(std::size_t(header.width))
    , m_rgb(std::size_t(header.width) * 3)
{
    m_palette.fill(qRgb(0, 0, 0)); // indices past the palette are drawn black
}

void RowConverter::takePalette(const std::vector<std::uint8_t>& data)
{
    // Entries that the depth cannot index are dropped: at depth 2, a palette of 10 colours keeps
    // 4.
    const std::size_t entries = std::min<std::size_t>(data.size() / 3, std::size_t(1) << m_header.depth);
    for (std::size_t i = 0; i < entries; ++i)
        m_palette[i] = qRgb(data[i * 3], data[i * 3 + 1], data[i * 3 + 2]);
    m_hasPalette = true;
}

void RowConverter::takeTransparency(const std::vector<std::uint8_t>& data)
{
    switch (m_header.colour) {
    case Colour::Palette:
        // Entries past the palette's own, or before it, are a writer's mistake: ignored.
        if (!m_hasPalette || data.empty() || data.size() > 256)
            return;
        // Only the alpha changes, so the colours must already be in place; indices beyond the end
        // of data stay opaque.
        for (std::size_t i = 0; i < data.size(); ++i)
            m_palette[i] = qRgba(qRed(m_palette[i]), qGreen(m_palette[i]), qBlue(m_palette[i]), data[i]);
        return;
    case Colour::Grey:
        if (data.size() != 2)
            return;
        m_key[0] = std::uint16_t(data[0] << 8 | data[1]);
        // The key is compared with raw samples, before any scaling, so it is cut to their width:
        // at depth 4, 0x0123 becomes 3.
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

void RowConverter::reduceRow(RowReducer& reducer, const std::uint8_t* row)
{
    const int width = m_header.width;
    const int depth = m_header.depth;
    const Colour colour = m_header.colour;
    // Without a key each pixel is opaque, so RGB rows skip the ARGB buffer.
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
                // The key is matched on all 16 bits although only the high byte is drawn: with key
                // 0x1234, a sample of 0x1235 has the same grey but stays opaque.
                out[x] = qRgba(grey, grey, grey, m_hasKey && value == m_key[0] ? 0 : 255);
            }
            break;
        }
        const unsigned mask = (1u << depth) - 1;
        // Divides exactly for each depth here, giving 255, 85, 17 or 1, so the largest sample
        // becomes 255. At depth 4, 9 becomes 153.
        const unsigned scale = 255 / mask;
        for (int x = 0; x < width; ++x) {
            const std::size_t bit = std::size_t(x) * std::size_t(depth);
            // The leftmost pixel sits in the highest bits. At depth 2, x = 5 starts at bit 10:
            // byte 1, shifted right by 8 - 2 - 2 = 4.
            const unsigned value = (unsigned(row[bit / 8]) >> (8 - depth - int(bit % 8))) & mask;
            if (colour == Colour::Palette) {
                // value is at most 255, and the table has 256 filled entries, so a short palette
                // needs no range check.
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
            // Samples are one or two bytes, high byte first, so pixel[step] is the alpha, or its
            // high byte at depth 16.
            const int step = depth / 8;
            const std::uint8_t* pixel = row + std::size_t(x) * 2 * std::size_t(step);
            out[x] = qRgba(pixel[0], pixel[0], pixel[0], pixel[step]);
        }
        break;
    case Colour::Rgb:
        for (int x = 0; x < width; ++x) {
            if (depth == 16) {
                // at counts samples, not bytes: the high bytes of the three samples lie at at * 2,
                // then 2 and 4 further on.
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
        const std::ptrdiff_t step = depth / 8;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* pixel = row + std::size_t(x) * 4 * std::size_t(step);
            out[x] = qRgba(pixel[0], pixel[step], pixel[2 * step], pixel[3 * step]);
        }
        break;
    }
    }
    reducer.addRow(out);
}

} // namespace nerumbo::picture::png
