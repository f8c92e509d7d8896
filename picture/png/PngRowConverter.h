#pragma once

// A PNG picture's header and its rows: filters undone, samples turned into
// the colours the reducer takes, with the palette and transparency chunks.

#include <QRgb>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace nerumbo::picture {
class RowReducer;
}

namespace nerumbo::picture::png {

enum class Colour : std::uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

int Channels(Colour colour);

struct Header {
    int width = 0;
    int height = 0;
    int depth = 8;
    Colour colour = Colour::Rgb;
    bool interlaced = false;

    int bitsPerPixel() const { return depth * Channels(colour); }
    std::size_t rowBytes() const { return (std::size_t(width) * std::size_t(bitsPerPixel()) + 7) / 8; }
};

/// The header chunk as it stands at the start of the file (signature
/// included), or nullopt when it is not a sound one.
std::optional<Header> ParseHeader(const std::uint8_t* bytes);

/// Undoes a row's filter in place; `prior` is the row above, unfiltered
/// (zeros above the first). False for an unknown filter.
bool Unfilter(int bpp, std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t size);

/// Turns unfiltered rows into colours for the reducer.
class RowConverter {
public:
    explicit RowConverter(const Header& header);

    bool hasPalette() const { return m_hasPalette; }
    void takePalette(const std::vector<std::uint8_t>& data);
    void takeTransparency(const std::vector<std::uint8_t>& data);
    /// One unfiltered row to the reducer, as 8-bit samples.
    void reduceRow(RowReducer& reducer, const std::uint8_t* row);

private:
    Header m_header;
    bool m_hasPalette = false;
    std::array<QRgb, 256> m_palette {}; // with the alpha of tRNS
    bool m_hasKey = false; // a tRNS colour for grey or RGB pictures
    std::array<std::uint16_t, 3> m_key {};
    std::vector<QRgb> m_argb; // one row as the reducer takes it
    std::vector<std::uint8_t> m_rgb;
};

} // namespace nerumbo::picture::png
