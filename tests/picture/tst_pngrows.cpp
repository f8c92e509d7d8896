// The PNG row reader: every filter at every pixel width, every depth and
// colour type, and the chunk layouts a writer or a damaged file can produce.
// Fixtures are written by libpng, then taken apart and put together again
// chunk by chunk where a case needs a layout libpng does not write.

#include "PngDecoder.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <functional>
#include <vector>

using namespace nerumbo;

namespace {

struct Kind {
    const char* name;
    int colour;
    int bits;
};

constexpr Kind Kinds[] = {
    {"grey 1", PNG_COLOR_TYPE_GRAY, 1},
    {"grey 2", PNG_COLOR_TYPE_GRAY, 2},
    {"grey 4", PNG_COLOR_TYPE_GRAY, 4},
    {"grey 8", PNG_COLOR_TYPE_GRAY, 8},
    {"grey 16", PNG_COLOR_TYPE_GRAY, 16},
    {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {"grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
    {"rgb 8", PNG_COLOR_TYPE_RGB, 8},
    {"rgb 16", PNG_COLOR_TYPE_RGB, 16},
    {"rgba 8", PNG_COLOR_TYPE_RGBA, 8},
    {"rgba 16", PNG_COLOR_TYPE_RGBA, 16},
    {"palette 1", PNG_COLOR_TYPE_PALETTE, 1},
    {"palette 2", PNG_COLOR_TYPE_PALETTE, 2},
    {"palette 4", PNG_COLOR_TYPE_PALETTE, 4},
    {"palette 8", PNG_COLOR_TYPE_PALETTE, 8},
};

constexpr struct {
    const char* name;
    int flag;
} Filters[] = {{"none", PNG_FILTER_NONE}, {"sub", PNG_FILTER_SUB}, {"up", PNG_FILTER_UP},
    {"average", PNG_FILTER_AVG}, {"paeth", PNG_FILTER_PAETH}};

// An odd width, so that rows of small samples end inside a byte.
const QSize Size(23, 9);

/// A fixture and the picture it holds, unpremultiplied.
struct Fixture {
    QByteArray bytes;
    QImage expected;
};

void ToBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

QRgb PaletteColour(int index, bool withAlpha)
{
    return qRgba((index * 73) & 0xff, (index * 151 + 40) & 0xff, (index * 29 + 200) & 0xff,
        withAlpha ? (index * 97 + 11) & 0xff : 255);
}

/// Random samples written with the one filter given; palettes come with a
/// transparency entry for each colour when `withAlpha`.
Fixture WriteNoise(const Kind& kind, int filter, quint32 seed, bool withAlpha = false)
{
    Fixture fixture;
    fixture.expected = QImage(Size, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &fixture.bytes, ToBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(Size.width()), png_uint_32(Size.height()), kind.bits, kind.colour,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filter);
    const int entries = 1 << kind.bits;
    if (kind.colour == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette;
        std::vector<png_byte> alpha;
        for (int i = 0; i < entries; ++i) {
            const QRgb c = PaletteColour(i, withAlpha);
            palette.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
            alpha.push_back(png_byte(qAlpha(c)));
        }
        png_set_PLTE(png, info, palette.data(), entries);
        if (withAlpha)
            png_set_tRNS(png, info, alpha.data(), entries, nullptr);
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const unsigned top = (1u << kind.bits) - 1;
    row.assign(png_get_rowbytes(png, info), 0);
    for (int y = 0; y < Size.height(); ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < Size.width(); ++x) {
            unsigned samples[4] = {};
            for (int c = 0; c < channels; ++c) {
                samples[c] = random.bounded(top + 1);
                const std::size_t index = std::size_t(x) * std::size_t(channels) + std::size_t(c);
                if (kind.bits == 16) {
                    row[index * 2] = png_byte(samples[c] >> 8);
                    row[index * 2 + 1] = png_byte(samples[c]);
                } else {
                    const std::size_t bit = index * std::size_t(kind.bits);
                    row[bit / 8] |= png_byte(samples[c] << (8 - kind.bits - int(bit % 8)));
                }
            }
            // What is drawn: the high byte of a 16-bit sample, small samples stretched to 0..255.
            const auto level
                = [&](int c) { return kind.bits == 16 ? int(samples[c] >> 8) : int(samples[c] * 255 / top); };
            QRgb pixel = 0;
            switch (kind.colour) {
            case PNG_COLOR_TYPE_GRAY: pixel = qRgb(level(0), level(0), level(0)); break;
            case PNG_COLOR_TYPE_GRAY_ALPHA: pixel = qRgba(level(0), level(0), level(0), level(1)); break;
            case PNG_COLOR_TYPE_RGB: pixel = qRgb(level(0), level(1), level(2)); break;
            case PNG_COLOR_TYPE_RGBA: pixel = qRgba(level(0), level(1), level(2), level(3)); break;
            default: pixel = PaletteColour(int(samples[0]), withAlpha); break;
            }
            fixture.expected.setPixel(x, y, pixel);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fixture;
}

struct Chunk {
    QByteArray name;
    QByteArray data;
    bool badCrc = false;
};

quint32 BigEndian(const QByteArray& bytes, qsizetype at)
{
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16
        | quint32(quint8(bytes[at + 2])) << 8 | quint32(quint8(bytes[at + 3]));
}

QByteArray BigEndianBytes(quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

/// The chunks of a sound PNG, after its signature.
std::vector<Chunk> Chunks(const QByteArray& png)
{
    std::vector<Chunk> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qsizetype(BigEndian(png, at));
        chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

QByteArray Join(const std::vector<Chunk>& chunks)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (const Chunk& chunk : chunks) {
        const QByteArray named = chunk.name + chunk.data;
        quint32 crc
            = quint32(crc32(0, reinterpret_cast<const Bytef*>(named.constData()), uInt(named.size())));
        if (chunk.badCrc)
            crc ^= 1;
        png += BigEndianBytes(quint32(chunk.data.size())) + named + BigEndianBytes(crc);
    }
    return png;
}

/// The pixel data of all pixel chunks together, still compressed.
QByteArray PixelStream(const std::vector<Chunk>& chunks)
{
    QByteArray stream;
    for (const Chunk& chunk : chunks)
        if (chunk.name == "IDAT")
            stream += chunk.data;
    return stream;
}

QByteArray Inflated(const QByteArray& stream, qsizetype size)
{
    QByteArray raw(size, '\0');
    uLongf length = uLongf(size);
    uncompress(reinterpret_cast<Bytef*>(raw.data()), &length,
        reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size()));
    raw.truncate(qsizetype(length));
    return raw;
}

QByteArray Deflated(const QByteArray& raw)
{
    QByteArray stream(qsizetype(compressBound(uLong(raw.size()))), '\0');
    uLongf length = uLongf(stream.size());
    compress(reinterpret_cast<Bytef*>(stream.data()), &length,
        reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()));
    stream.truncate(qsizetype(length));
    return stream;
}

/// The chunks with the pixel chunks replaced by `stream`, cut in pieces of `piece` bytes.
std::vector<Chunk> WithPixels(const std::vector<Chunk>& chunks, const QByteArray& stream, qsizetype piece)
{
    std::vector<Chunk> result;
    for (const Chunk& chunk : chunks) {
        if (chunk.name != "IDAT") {
            result.push_back(chunk);
        } else if (result.back().name != "IDAT") {
            for (qsizetype at = 0; at < stream.size(); at += piece)
                result.push_back({"IDAT", stream.mid(at, piece)});
        }
    }
    return result;
}

std::vector<Chunk> Inserted(std::vector<Chunk> chunks, const QByteArray& before, const Chunk& chunk)
{
    const auto at
        = std::find_if(chunks.begin(), chunks.end(), [&](const Chunk& c) { return c.name == before; });
    chunks.insert(at, chunk);
    return chunks;
}

QImage Decode(const QByteArray& bytes, QSize drawn = {})
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return picture::PngImage(buffer, drawn);
}

// The first pixel that differs by more than one unit in a premultiplied channel, or empty.
QString Mismatch(const QImage& decoded, const QImage& expected)
{
    if (decoded.size() != expected.size())
        return QStringLiteral("decoded at %1 x %2").arg(decoded.width()).arg(decoded.height());
    const QImage actual = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage wanted = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < wanted.height(); ++y) {
        for (int x = 0; x < wanted.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb w = wanted.pixel(x, y);
            const bool near = std::abs(qRed(a) - qRed(w)) <= 1 && std::abs(qGreen(a) - qGreen(w)) <= 1
                && std::abs(qBlue(a) - qBlue(w)) <= 1 && qAlpha(a) == qAlpha(w);
            if (!near)
                return QStringLiteral("(%1,%2) is #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(a, 8, 16, QLatin1Char('0'))
                    .arg(w, 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}

} // namespace

class TestPngRows : public QObject {
    Q_OBJECT

private slots:
    void filtersAndKinds_data();
    void filtersAndKinds();
    void transparentColour_data();
    void transparentColour();
    void chunkLayouts_data();
    void chunkLayouts();
    void largePictures_data();
    void largePictures();
};

void TestPngRows::filtersAndKinds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");

    quint32 seed = 1;
    for (const Kind& kind : Kinds) {
        for (const auto& filter : Filters) {
            for (const bool withAlpha : {false, true}) {
                if (withAlpha && kind.colour != PNG_COLOR_TYPE_PALETTE)
                    continue;
                const Fixture fixture = WriteNoise(kind, filter.flag, seed++, withAlpha);
                QTest::addRow("%s, %s%s", kind.name, filter.name, withAlpha ? ", transparent entries" : "")
                    << fixture.bytes << fixture.expected;
            }
        }
    }
}

// Every pixel comes out as written: each filter undone against the right
// neighbours for each pixel width, each depth and colour type expanded.
void TestPngRows::filtersAndKinds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);

    QVERIFY2(!bytes.isEmpty(), "libpng could not write the fixture");
    const QString mismatch = Mismatch(Decode(bytes), expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestPngRows::transparentColour_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");

    // The colour of the first pixel is made the transparent one: every pixel
    // whose samples equal it, at full depth, is clear.
    for (const Kind& kind : Kinds) {
        if (kind.colour != PNG_COLOR_TYPE_GRAY && kind.colour != PNG_COLOR_TYPE_RGB)
            continue;
        Fixture fixture = WriteNoise(kind, PNG_FILTER_NONE, 77);
        const std::vector<Chunk> chunks = Chunks(fixture.bytes);
        const int channels = kind.colour == PNG_COLOR_TYPE_RGB ? 3 : 1;
        const int rowBytes = (Size.width() * channels * kind.bits + 7) / 8;
        const QByteArray pixels = Inflated(PixelStream(chunks), (rowBytes + 1) * Size.height());
        const auto sample = [&](int x, int y, int c) {
            const int index = x * channels + c;
            const char* row = pixels.constData() + y * (rowBytes + 1) + 1;
            if (kind.bits == 16)
                return int(static_cast<quint8>(row[index * 2])) << 8
                    | int(static_cast<quint8>(row[index * 2 + 1]));
            const int bit = index * kind.bits;
            return (int(static_cast<quint8>(row[bit / 8])) >> (8 - kind.bits - bit % 8))
                & ((1 << kind.bits) - 1);
        };
        QByteArray trns;
        for (int c = 0; c < channels; ++c)
            trns += char(sample(0, 0, c) >> 8) + QByteArray(1, char(sample(0, 0, c)));
        for (int y = 0; y < Size.height(); ++y) {
            for (int x = 0; x < Size.width(); ++x) {
                bool clear = true;
                for (int c = 0; c < channels; ++c)
                    clear = clear && sample(x, y, c) == sample(0, 0, c);
                if (clear)
                    fixture.expected.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
        QTest::newRow(kind.name) << Join(Inserted(chunks, "IDAT", {"tRNS", trns})) << fixture.expected;
    }
}

void TestPngRows::transparentColour()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);

    const QString mismatch = Mismatch(Decode(bytes), expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestPngRows::chunkLayouts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected"); // null: refused

    const Fixture rgb = WriteNoise(Kinds[7], PNG_ALL_FILTERS, 5);
    const std::vector<Chunk> chunks = Chunks(rgb.bytes);
    const QByteArray stream = PixelStream(chunks);
    const qsizetype rowBytes = 1 + Size.width() * 3;
    const QByteArray raw = Inflated(stream, rowBytes * Size.height());
    const auto withRaw
        = [&](const QByteArray& pixels) { return Join(WithPixels(chunks, Deflated(pixels), 1 << 20)); };
    const auto changed = [&](const std::function<void(std::vector<Chunk>&)>& change) {
        std::vector<Chunk> copy = chunks;
        change(copy);
        return Join(copy);
    };
    const QImage refused;

    QTest::newRow("as written") << rgb.bytes << rgb.expected;
    QTest::newRow("pixels in chunks of one byte") << Join(WithPixels(chunks, stream, 1)) << rgb.expected;
    QTest::newRow("empty pixel chunks first")
        << Join(Inserted(Inserted(chunks, "IDAT", {"IDAT", {}}), "IDAT", {"IDAT", {}})) << rgb.expected;
    QTest::newRow("bytes after the end chunk") << rgb.bytes + QByteArray(100, 'x') << rgb.expected;
    QTest::newRow("end chunk without its CRC") << rgb.bytes.chopped(4) << rgb.expected;
    QTest::newRow("ancillary chunks with bad CRCs around the pixels")
        << Join(Inserted(Inserted(chunks, "IDAT", {"tEXt", "a\0b", true}), "IEND", {"zzZz", "text", true}))
        << rgb.expected;
    QTest::newRow("unknown ancillary chunk before the pixels, longer than a read")
        << Join(Inserted(chunks, "IDAT", {"prVt", QByteArray(100000, 'p')})) << rgb.expected;
    QTest::newRow("pixel chunks after the picture's data")
        << Join(Inserted(chunks, "IEND", {"IDAT", QByteArray(10, 'z')})) << rgb.expected;

    QTest::newRow("pixel chunk with a bad CRC") << changed([](auto& c) { c[1].badCrc = true; }) << refused;
    QTest::newRow("header with a bad CRC") << changed([](auto& c) { c[0].badCrc = true; }) << refused;
    QTest::newRow("pixel chunks cut in the middle")
        << rgb.bytes.left(rgb.bytes.indexOf("IDAT") + 20) << refused;
    QTest::newRow("stream a byte short") << withRaw(raw.chopped(1)) << refused;
    QByteArray badFilter = raw;
    badFilter[rowBytes * 4] = 5;
    QTest::newRow("filter byte 5 on the fifth row") << withRaw(badFilter) << refused;
    QTest::newRow("no end chunk") << rgb.bytes.chopped(12) << refused;
    QTest::newRow("unknown critical chunk before the pixels")
        << Join(Inserted(chunks, "IDAT", {"ABCD", "data"})) << refused;
    QTest::newRow("unknown critical chunk after the pixels")
        << Join(Inserted(chunks, "IEND", {"ABCD", "data"})) << refused;
    QTest::newRow("chunk named with a digit") << Join(Inserted(chunks, "IDAT", {"ab1d", "data"})) << refused;
    QTest::newRow("second header") << Join(Inserted(chunks, "IDAT", chunks[0])) << refused;
    QTest::newRow("end chunk before the pixels") << Join(Inserted(chunks, "IDAT", {"IEND", {}})) << refused;
    QByteArray dictionary = stream;
    // The flag set, and the header's check bits made to fit again.
    const int flags = (quint8(dictionary[1]) & 0xc0) | 0x20;
    dictionary[1] = char(flags | (31 - (quint8(dictionary[0]) * 256 + flags) % 31) % 31);
    QTest::newRow("stream asking for a preset dictionary")
        << Join(WithPixels(chunks, dictionary, 1 << 20)) << refused;
    QByteArray badCheck = stream;
    badCheck[1] = char(badCheck[1] ^ 1);
    QTest::newRow("stream header with a bad check") << Join(WithPixels(chunks, badCheck, 1 << 20)) << refused;
    QByteArray corrupt = stream;
    corrupt[2] = char(0xff); // a reserved block type
    QTest::newRow("stream with a reserved block type")
        << Join(WithPixels(chunks, corrupt, 1 << 20)) << refused;

    // A palette picture: its palette is needed, entries past it are black.
    const Fixture palette = WriteNoise(Kinds[14], PNG_FILTER_NONE, 9);
    std::vector<Chunk> noPalette = Chunks(palette.bytes);
    noPalette.erase(
        std::find_if(noPalette.begin(), noPalette.end(), [](const Chunk& c) { return c.name == "PLTE"; }));
    QTest::newRow("palette picture without its palette") << Join(noPalette) << refused;
    std::vector<Chunk> shortPalette = Chunks(palette.bytes);
    for (Chunk& chunk : shortPalette)
        if (chunk.name == "PLTE")
            chunk.data.truncate(16 * 3);
    QImage blackBeyond = palette.expected;
    const QByteArray indices = Inflated(PixelStream(shortPalette), (Size.width() + 1) * Size.height());
    for (int y = 0; y < Size.height(); ++y)
        for (int x = 0; x < Size.width(); ++x)
            if (quint8(indices[y * (Size.width() + 1) + 1 + x]) >= 16)
                blackBeyond.setPixel(x, y, qRgb(0, 0, 0));
    QTest::newRow("indices past a short palette") << Join(shortPalette) << blackBeyond;
}

// Layouts that writers produce are read as the picture they hold; damage is
// refused as a whole, never drawn in part.
void TestPngRows::chunkLayouts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);

    const QImage decoded = Decode(bytes);
    if (expected.isNull()) {
        QVERIFY2(decoded.isNull(), "a damaged file was drawn");
        return;
    }
    const QString mismatch = Mismatch(decoded, expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // Reduced as it is read, the same picture: a quarter of it still decodes.
    QCOMPARE(Decode(bytes, Size / 2).size(), Size / 2);
}

void TestPngRows::largePictures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    // Large enough to be inflated on a thread of its own: 8.6 MB of rows,
    // unfiltered, each pixel telling its place.
    const QSize size(2048, 1400);
    const qsizetype stride = 1 + size.width() * 3;
    QByteArray raw(stride * size.height(), '\0');
    for (int y = 0; y < size.height(); ++y) {
        char* row = raw.data() + y * stride + 1;
        for (int x = 0; x < size.width(); ++x) {
            row[x * 3] = char(x);
            row[x * 3 + 1] = char(y);
            row[x * 3 + 2] = char(x >> 8 | (y >> 8) << 4);
        }
    }
    QByteArray header = BigEndianBytes(quint32(size.width())) + BigEndianBytes(quint32(size.height()));
    header += QByteArray("\x08\x02\x00\x00\x00", 5);
    const auto png = [&](const QByteArray& pixels, bool badLastCrc = false) {
        std::vector<Chunk> chunks {{"IHDR", header}, {"IDAT", {}}, {"IEND", {}}};
        chunks = WithPixels(chunks, Deflated(pixels), 1 << 16);
        chunks[chunks.size() - 2].badCrc = badLastCrc;
        return Join(chunks);
    };
    QByteArray badFilter = raw;
    badFilter[stride * 1000] = 9;

    QTest::newRow("whole") << png(raw) << true;
    QTest::newRow("filter byte 9 on row 1000") << png(badFilter) << false;
    QTest::newRow("stream ending at row 1000") << png(raw.left(stride * 1000)) << false;
    QTest::newRow("last pixel chunk with a bad CRC") << png(raw, true) << false;
}

// The rows inflated on one thread and reduced on another come out in their
// places; damage found on either thread refuses the file.
void TestPngRows::largePictures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);

    const QImage decoded = Decode(bytes);
    QCOMPARE(!decoded.isNull(), valid);
    if (!valid)
        return;
    QCOMPARE(decoded.size(), QSize(2048, 1400));
    for (int y = 0; y < decoded.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(decoded.constScanLine(y));
        for (int x = 0; x < decoded.width(); ++x) {
            const QRgb wanted = qRgb(x & 0xff, y & 0xff, x >> 8 | (y >> 8) << 4);
            if (row[x] != wanted)
                QFAIL(qPrintable(
                    QStringLiteral("(%1,%2) is #%3").arg(x).arg(y).arg(row[x], 8, 16, QLatin1Char('0'))));
        }
    }
}

QTEST_GUILESS_MAIN(TestPngRows)
#include "tst_pngrows.moc"
