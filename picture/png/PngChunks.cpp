#include "PngChunks.h"

#include <QIODevice>

#include <isa-l/crc.h>

#include <algorithm>

namespace nerumbo::picture::png {

namespace {

constexpr std::uint32_t MaxChunkLength = 0x7fffffff;

} // namespace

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

std::uint32_t NameCrc(std::uint32_t name)
{
    const std::uint8_t bytes[4]
        = {std::uint8_t(name >> 24), std::uint8_t(name >> 16), std::uint8_t(name >> 8), std::uint8_t(name)};
    return Crc(0, bytes, 4);
}

bool ChunkReader::read(void* data, std::size_t size)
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

bool ChunkReader::readChunkStart()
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

bool ChunkReader::readChunkEnd(std::uint32_t crc, bool* crcMatches)
{
    std::uint8_t stored[4];
    if (!read(stored, sizeof stored))
        return false;
    const bool matches = BigEndian32(stored) == crc;
    if (crcMatches)
        *crcMatches = matches;
    return matches || !IsCritical(m_name);
}

// For the small chunks read before the pixels.
bool ChunkReader::readChunkData(std::vector<std::uint8_t>& data, bool* crcMatches)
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
bool ChunkReader::skipChunk()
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

} // namespace nerumbo::picture::png
