/*
 * Averages source rows into a smaller image. Rows add up in m_sums until one falls on a new target
 * row; flushRow() then divides the sums by the pixels behind them and writes one line of m_image.
 * Rows must come from the top down, since m_row alone decides where a row lands. take() ends the
 * run, and ReducedImage() drives the same steps over a whole image.
 */
#include "RowReducer.h"

#include "DecodeCancelled.h"

#include <algorithm>
#include <utility>

namespace nerumbo::picture {

namespace {

int DecodeSide(int natural, int drawn)
{
    const int wanted = drawn > 0 ? std::min(natural, drawn) : natural;
    // Clamped last, so the bound also holds when nothing is drawn: a natural side of 20000 gives
    // 8192.
    return std::clamp(wanted, 1, MaxDecodedSide);
}

// The target index a source index falls on when `from` indices share `to` evenly.
std::int32_t Bin(std::int64_t index, std::int64_t from, std::int64_t to)
{
    // Multiplied in 64 bits, as the product can exceed an int. Ten indices onto four give 0 0 0 1
    // 1 2 2 2 3 3.
    return static_cast<std::int32_t>(index * to / from);
}

} // namespace

QSize DecodeSize(QSize natural, QSize drawn)
{
    if (natural.isEmpty())
        return {};
    return {DecodeSide(natural.width(), drawn.width()), DecodeSide(natural.height(), drawn.height())};
}

RowReducer::RowReducer(QSize source, QSize target, std::stop_token stop)
    : m_source(source)
    , m_stop(std::move(stop))
{
    if (source.isEmpty() || target.isEmpty())
        return;
    // With no side larger than the source, every target column and row gets at least one source
    // pixel, so flushRow() never divides by zero.
    const QSize size = target.boundedTo(source);
    m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull())
        return;
    m_image.fill(Qt::transparent);
    m_columnOf.resize(std::size_t(source.width()));
    m_columnCount.assign(std::size_t(size.width()), 0);
    for (int x = 0; x < source.width(); ++x) {
        m_columnOf[std::size_t(x)] = Bin(x, source.width(), size.width());
        ++m_columnCount[std::size_t(m_columnOf[std::size_t(x)])];
    }
    m_sums.assign(std::size_t(size.width()) * 4, 0);
}

template <bool Premultiplied> void RowReducer::add(const QRgb* pixels)
{
    ThrowIfCancelled(m_stop);
    if (!isValid() || isComplete())
        return;
    const int targetRow = Bin(m_row, m_source.height(), m_image.height());
    // Flushed before m_targetRow moves on, because flushRow() writes to the row it names.
    if (targetRow != m_targetRow)
        flushRow();
    m_targetRow = targetRow;
    std::uint64_t* sums = m_sums.data();
    const std::int32_t* columnOf = m_columnOf.data();
    std::uint32_t opaque = 0xff;
    for (int x = 0, width = m_source.width(); x < width; ++x) {
        const QRgb pixel = pixels[x];
        const std::uint32_t alpha = qAlpha(pixel);
        // Stays 0xff only if every alpha in the row is 255.
        opaque &= alpha;
        std::uint64_t* sum = sums + std::size_t(columnOf[x]) * 4;
        if (Premultiplied || alpha == 0xff) {
            sum[0] += qBlue(pixel);
            sum[1] += qGreen(pixel);
            sum[2] += qRed(pixel);
        } else if (alpha != 0) {
            // Adding 127 rounds to nearest: blue 201 at alpha 128 is 25728 / 255 = 100.9, stored
            // as 101.
            sum[0] += (qBlue(pixel) * alpha + 127) / 255;
            sum[1] += (qGreen(pixel) * alpha + 127) / 255;
            sum[2] += (qRed(pixel) * alpha + 127) / 255;
        }
        sum[3] += alpha;
    }
    if (opaque != 0xff)
        m_opaque = false;
    ++m_rowsInSums;
    ++m_row;
    // No later row will trigger the flush of the last target row.
    if (isComplete())
        flushRow();
}

void RowReducer::addRgbRow(const std::uint8_t* pixels)
{
    ThrowIfCancelled(m_stop);
    if (!isValid() || isComplete())
        return;
    const int targetRow = Bin(m_row, m_source.height(), m_image.height());
    if (targetRow != m_targetRow)
        flushRow();
    m_targetRow = targetRow;
    std::uint64_t* sums = m_sums.data();
    const std::int32_t* columnOf = m_columnOf.data();
    for (int x = 0, width = m_source.width(); x < width; ++x, pixels += 3) {
        std::uint64_t* sum = sums + std::size_t(columnOf[x]) * 4;
        sum[0] += pixels[2];
        sum[1] += pixels[1];
        sum[2] += pixels[0];
        // Counts as full alpha, so m_opaque needs no update here.
        sum[3] += 0xff;
    }
    ++m_rowsInSums;
    ++m_row;
    if (isComplete())
        flushRow();
}

void RowReducer::addRow(const QRgb* pixels)
{
    add<false>(pixels);
}

void RowReducer::addPremultipliedRow(const QRgb* pixels)
{
    add<true>(pixels);
}

void RowReducer::flushRow()
{
    if (m_rowsInSums == 0)
        return;
    auto* out = reinterpret_cast<QRgb*>(m_image.scanLine(m_targetRow));
    for (int x = 0; x < m_image.width(); ++x) {
        std::uint64_t* sum = m_sums.data() + std::size_t(x) * 4;
        // Three columns by two rows make 6 pixels; a total of 1000 then gives (1000 + 3) / 6 =
        // 167.
        const std::uint64_t count = std::uint64_t(m_columnCount[std::size_t(x)]) * m_rowsInSums;
        const auto mean = [count](std::uint64_t total) { return int((total + count / 2) / count); };
        const int alpha = mean(sum[3]);
        // Rounding may leave a colour a unit above its alpha, which a premultiplied pixel cannot hold.
        out[x] = qRgba(std::min(mean(sum[2]), alpha), std::min(mean(sum[1]), alpha),
            std::min(mean(sum[0]), alpha), alpha);
        sum[0] = sum[1] = sum[2] = sum[3] = 0;
    }
    m_rowsInSums = 0;
}

QImage RowReducer::take()
{
    // Writes out a target row left partly summed when fewer rows came than the source has.
    flushRow();
    QImage image = std::move(m_image);
    m_image = QImage();
    // Missing rows leave transparent pixels, so the opaque format also needs the full row count.
    // With every alpha at 255 the pixels can be relabelled without conversion.
    if (m_opaque && !image.isNull() && m_row >= m_source.height())
        image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

QImage ReducedImage(const QImage& image, QSize target, std::stop_token stop)
{
    if (image.isNull() || target.isEmpty())
        return {};
    if (image.width() <= target.width() && image.height() <= target.height())
        return image;
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return {};
    RowReducer reducer(source.size(), target, std::move(stop));
    if (!reducer.isValid())
        return {};
    // A stop request surfaces here as an exception from the row call, not as a null image.
    for (int y = 0; y < source.height(); ++y)
        reducer.addPremultipliedRow(reinterpret_cast<const QRgb*>(source.constScanLine(y)));
    return reducer.take();
}

} // namespace nerumbo::picture
