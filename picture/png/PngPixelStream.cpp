/*
 * Inflates the single compressed stream that runs across consecutive pixel chunks. start() must
 * come first, as it creates the inflater; inflate() then fills the caller's buffer, pulling input
 * through nextInput(), and finish() reads out the current chunk. These share m_idatLeft and
 * m_idatCrc, which follow the current chunk as its bytes are read.
 */
#include "PngPixelStream.h"
#include "PngChunks.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>

namespace nerumbo::picture::png {

PixelStream::PixelStream(ChunkReader& chunks)
    : m_chunks(chunks)
{
}

// Defined here because unique_ptr needs the complete inflate_state to delete it, and the header
// only declares it.
PixelStream::~PixelStream() = default;

bool PixelStream::start()
{
    m_inflate = std::make_unique<inflate_state>();
    isal_inflate_init(m_inflate.get());
    m_inflate->crc_flag = ISAL_DEFLATE; // the stream's checksum is not checked: inflating finds damage
    m_input.resize(std::size_t(1) << 16);
    m_inIdat = true;
    m_idatLeft = m_chunks.length();
    // A chunk's CRC covers its name as well, so the sum starts from the name.
    m_idatCrc = NameCrc(Idat);
    // The stream's own two-byte header, read here so that ISA-L takes the bare deflate data.
    std::uint8_t header[2];
    // The two bytes may lie in different chunks: if the first holds one byte, take is 1 and the
    // next round moves on to the following chunk.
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
    // For 0x78 0x9C: 120 * 256 + 156 = 30876 = 31 * 996, so the check passes.
    const bool checked = (header[0] * 256 + header[1]) % 31 == 0;
    const bool presetDictionary = (header[1] & 0x20) != 0;
    return deflate && checked && !presetDictionary;
}

// More compressed bytes for the inflater, from this pixel chunk or the
// next; false when the pixel chunks are over or damaged.
bool PixelStream::nextInput()
{
    if (m_inflate->avail_in > 0)
        return true;
    // Loops because a pixel chunk may be empty; each finished chunk has its CRC checked before the
    // next is begun.
    while (m_idatLeft == 0) {
        if (!m_inIdat || !m_chunks.readChunkEnd(m_idatCrc) || !m_chunks.readChunkStart())
            return false;
        if (m_chunks.name() != Idat) {
            m_inIdat = false;
            return false;
        }
        m_idatLeft = m_chunks.length();
        m_idatCrc = NameCrc(Idat);
    }
    const std::uint32_t size = std::min<std::uint32_t>(m_idatLeft, std::uint32_t(m_input.size()));
    if (!m_chunks.read(m_input.data(), size))
        return false;
    m_idatCrc = Crc(m_idatCrc, m_input.data(), size);
    m_idatLeft -= size;
    m_inflate->next_in = m_input.data();
    m_inflate->avail_in = size;
    return true;
}

bool PixelStream::inflate(std::uint8_t* out, std::size_t size)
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

bool PixelStream::finish()
{
    // Dropping unread input makes nextInput() read from the chunk instead of returning early;
    // those bytes are already in the CRC.
    m_inflate->avail_in = 0;
    while (m_idatLeft > 0) {
        if (!nextInput())
            return false;
        m_inflate->avail_in = 0;
    }
    m_inIdat = false;
    return m_chunks.readChunkEnd(m_idatCrc);
}

} // namespace nerumbo::picture::png
