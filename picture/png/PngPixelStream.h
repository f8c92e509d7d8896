#pragma once

// The pixel data of a PNG file: the compressed stream that runs through its
// pixel chunks, inflated with ISA-L (several times quicker than zlib on photos).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct inflate_state;

namespace nerumbo::picture::png {

class ChunkReader;

/// Inflates the pixel chunks as the chunk reader reaches them.
class PixelStream {
public:
    explicit PixelStream(ChunkReader& chunks);
    ~PixelStream();

    /// Begins at the first pixel chunk, whose start the reader has just read;
    /// false when the stream's own header is not a plain deflate one.
    bool start();
    /// Fills `out` with the next `size` inflated bytes; false when the stream
    /// ends first or is damaged.
    bool inflate(std::uint8_t* out, std::size_t size);
    /// Whether the chunk last started is still one of the pixel chunks.
    bool inPixelChunks() const { return m_inIdat; }
    /// Reads the rest of the pixel chunks, for their CRCs, up to the start
    /// of the next chunk; false when the file ends or a CRC is wrong.
    bool finish();

private:
    bool nextInput();

    ChunkReader& m_chunks;
    std::unique_ptr<inflate_state> m_inflate;
    std::vector<std::uint8_t> m_input;
    std::uint32_t m_idatLeft = 0; // bytes of the current pixel chunk not read yet
    std::uint32_t m_idatCrc = 0;
    bool m_inIdat = false; // false once a chunk other than pixels follows them
};

} // namespace nerumbo::picture::png
