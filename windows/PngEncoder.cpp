#include "PngEncoder.h"

#include <QImage>
#include <QtEndian>

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace nerumbo {

namespace {

// PNG's "Up" filter, the row minus the row above: the papyrus texture,
// smoothly enlarged, is nearly the same from one row to the next.
constexpr unsigned char UpFilter = 2;
constexpr int FastestLevel = 1;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

void AppendWord(QByteArray& bytes, quint32 value)
{
    uchar word[4];
    qToBigEndian(value, word);
    bytes.append(reinterpret_cast<const char*>(word), 4);
}

void AppendChunk(QByteArray& file, const char (&type)[5], const char* data, qsizetype size)
{
    AppendWord(file, quint32(size));
    const qsizetype start = file.size();
    file.append(type, 4);
    file.append(data, size);
    AppendWord(file, libdeflate_crc32(0, file.constData() + start, std::size_t(file.size() - start)));
}

void AppendChunk(QByteArray& file, const char (&type)[5], const QByteArray& data)
{
    AppendChunk(file, type, data.constData(), data.size());
}

// The rows as PNG stores them before compression: a filter byte, then each
// byte's difference from the one above. Plain byte arithmetic, which the
// compiler turns into vector instructions.
std::vector<unsigned char> FilteredRows(const QImage& rgb)
{
    const std::size_t lineBytes = std::size_t(rgb.width()) * 3;
    const std::size_t rowBytes = 1 + lineBytes;
    std::vector<unsigned char> rows(rowBytes * std::size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        unsigned char* out = rows.data() + rowBytes * std::size_t(y);
        *out++ = UpFilter;
        const uchar* line = rgb.constScanLine(y);
        if (y == 0) {
            std::memcpy(out, line, lineBytes);
            continue;
        }
        const uchar* above = rgb.constScanLine(y - 1);
        for (std::size_t i = 0; i < lineBytes; ++i)
            out[i] = static_cast<unsigned char>(line[i] - above[i]);
    }
    return rows;
}

} // namespace

QByteArray EncodePng(const QImage& source)
{
    if (source.isNull())
        return {};
    try {
        const QImage image = source.convertToFormat(QImage::Format_RGB888);
        const std::vector<unsigned char> rows = FilteredRows(image);

        const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
            libdeflate_alloc_compressor(FastestLevel));
        if (!compressor)
            return {};
        std::vector<unsigned char> stream(libdeflate_zlib_compress_bound(compressor.get(), rows.size()));
        const std::size_t streamSize = libdeflate_zlib_compress(
            compressor.get(), rows.data(), rows.size(), stream.data(), stream.size());
        if (streamSize == 0)
            return {};

        QByteArray file("\x89PNG\r\n\x1a\n", 8);
        // Width, height, 8 bits a channel, RGB, deflate, filtered rows, not interlaced.
        QByteArray header;
        AppendWord(header, quint32(image.width()));
        AppendWord(header, quint32(image.height()));
        header.append("\x08\x02\x00\x00\x00", 5);
        AppendChunk(file, "IHDR", header);
        if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
            QByteArray physical;
            AppendWord(physical, quint32(image.dotsPerMeterX()));
            AppendWord(physical, quint32(image.dotsPerMeterY()));
            physical.append('\x01'); // the unit is the metre
            AppendChunk(file, "pHYs", physical);
        }
        AppendChunk(file, "IDAT", reinterpret_cast<const char*>(stream.data()), qsizetype(streamSize));
        AppendChunk(file, "IEND", QByteArray());
        return file;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace nerumbo
