#pragma once

// The chunk layer of a PNG file read from a device: chunk names, CRCs, and
// a reader that walks the chunks one at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

class QIODevice;

namespace nerumbo::picture::png {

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

/// A chunk whose name starts with a capital letter cannot be skipped by a reader that does not know it.
bool IsCritical(std::uint32_t name);
std::uint32_t BigEndian32(const std::uint8_t* bytes);
/// The CRC of PNG chunks (and gzip), continued from `crc` over the bytes.
std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size);
/// The CRC of a chunk's name, where its CRC starts.
std::uint32_t NameCrc(std::uint32_t name);

/// Reads a PNG file's chunks from a device, after its signature and header
/// chunk. Every call returns false when the file ends or is damaged there.
class ChunkReader {
public:
    explicit ChunkReader(QIODevice& file)
        : m_file(file)
    {
    }

    /// The length and name of the chunk whose start was read last.
    std::uint32_t length() const { return m_length; }
    std::uint32_t name() const { return m_name; }

    /// Exactly `size` bytes.
    bool read(void* data, std::size_t size);
    /// A chunk's length and name.
    bool readChunkStart();
    /// A chunk's CRC, compared with `crc`: a critical chunk that does not
    /// match is damage; an ancillary one is only ignored.
    bool readChunkEnd(std::uint32_t crc, bool* crcMatches = nullptr);
    /// The data and CRC of one of the small chunks read before the pixels.
    bool readChunkData(std::vector<std::uint8_t>& data, bool* crcMatches);
    /// The rest of the chunk, read for its CRC only.
    bool skipChunk();

private:
    QIODevice& m_file;
    std::uint32_t m_length = 0;
    std::uint32_t m_name = 0;
};

} // namespace nerumbo::picture::png
