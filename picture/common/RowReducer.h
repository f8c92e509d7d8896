#pragma once

// The size a picture is decoded at, and the reducer every row decoder feeds.

#include <QImage>
#include <QRgb>
#include <QSize>

#include <cstdint>
#include <stop_token>
#include <vector>

namespace nerumbo::picture {

/// No side of a decoded picture is longer: larger pictures are reduced to it
/// as they are read, whatever size they are drawn at.
inline constexpr int MaxDecodedSide = 8192;

/// The size a picture of `natural` pixels is decoded at when it is drawn
/// stretched over `drawn` device pixels: each side the smaller of the two,
/// never more than MaxDecodedSide and never less than one pixel. An empty
/// or invalid `drawn` side asks for the natural one.
QSize DecodeSize(QSize natural, QSize drawn);

/// Reduces a picture fed one source row at a time to a smaller size by
/// averaging the source pixels that fall on each target pixel. It holds the
/// target and one row of sums, never the source: decoders read a row, hand
/// it over and reuse their row buffer.
///
/// Sums are taken over premultiplied colours, so that transparent pixels
/// lend no colour to their neighbours.
///
/// Every row path of every decoder passes through it, so it is where a decode
/// looks whether it is still wanted: once `stop` is requested, the next row
/// added throws DecodeCancelled.
class RowReducer {
public:
    /// `target` is clamped to `source` on each side (the reducer never enlarges).
    RowReducer(QSize source, QSize target, std::stop_token stop = {});

    /// False when the target could not be allocated.
    bool isValid() const { return !m_image.isNull(); }
    QSize sourceSize() const { return m_source; }
    QSize targetSize() const { return m_image.size(); }
    /// Source rows fed so far.
    int rowsAdded() const { return m_row; }
    bool isComplete() const { return m_row >= m_source.height(); }

    /// The next source row, `sourceSize().width()` pixels of unpremultiplied
    /// ARGB (QImage::Format_ARGB32's layout). Rows past the last are ignored.
    void addRow(const QRgb* pixels);
    /// The same for premultiplied ARGB (QImage::Format_ARGB32_Premultiplied).
    void addPremultipliedRow(const QRgb* pixels);

    /// The same for opaque pixels of three bytes each, red, green, blue.
    void addRgbRow(const std::uint8_t* pixels);

    /// The reduced picture: Format_RGB32 when every pixel fed was opaque,
    /// else Format_ARGB32_Premultiplied. Target rows no source row reached
    /// stay transparent. The reducer is empty afterwards.
    QImage take();

private:
    template <bool Premultiplied> void add(const QRgb* pixels);
    void flushRow();

    QSize m_source;
    std::stop_token m_stop;
    QImage m_image;
    std::vector<std::int32_t> m_columnOf; // target column of each source column
    std::vector<std::uint32_t> m_columnCount; // source columns per target column
    std::vector<std::uint64_t> m_sums; // 4 per target column: blue, green, red, alpha
    int m_row = 0; // next source row
    int m_targetRow = 0; // the target row m_sums belong to
    std::uint32_t m_rowsInSums = 0;
    bool m_opaque = true;
};

/// A whole image reduced to at most `target` (one call of RowReducer); the
/// image itself when it is no larger. Null when memory runs out.
QImage ReducedImage(const QImage& image, QSize target, std::stop_token stop = {});

} // namespace nerumbo::picture
