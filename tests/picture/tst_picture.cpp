#include "JpegSamples.h"
#include "Picture.h"
#include "PictureSamples.h"
#include "TiffDecoder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFloat16>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <png.h>
#include <tiffio.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csetjmp>

Q_DECLARE_METATYPE(nerumbo::samples::BmpShape)

namespace {

/// How a TIFF fixture is written; libtiff does the encoding.
struct TiffKind {
    int photometric = PHOTOMETRIC_RGB;
    int bits = 8;
    int samples = 3;
    int compression = COMPRESSION_NONE;
    bool planar = false;
    bool tiled = false;
    int sampleFormat = SAMPLEFORMAT_UINT;
    int alpha = 0; // EXTRASAMPLE_* of the last sample, 0 for none
    bool bigEndian = false;
    int orientation = ORIENTATION_TOPLEFT;
    int predictor = PREDICTOR_NONE;
    int faxOptions = 0;
    int faxMode = -1; // libtiff's FAXMODE_* for the writer, -1 for its default
    int rowsPerStrip = 0; // 0: the writer's choice below
    bool lsbFirst = false;
};

/// Per quadrant, each sample as a fraction of its full range.
using QuadrantSamples = std::array<QList<double>, 4>;

} // namespace

using namespace nerumbo;
namespace s = nerumbo::samples;

namespace {

const QString BmpInvalid = QStringLiteral("Bitmap image is not valid");
const QString PngInvalid = QStringLiteral("PNG image is not valid");
const QString GifInvalid = QStringLiteral("GIF image is not valid");
const QString IcoInvalid = QStringLiteral("Icon image is not valid");
const QString TiffInvalid = QStringLiteral("TIFF image is not valid");
const QString WmfInvalid = QStringLiteral("Metafile is not valid");
const QString EmfInvalid = QStringLiteral("Enhanced metafile is not valid");
const QString JpegInvalid = QStringLiteral("JPEG image is not valid");

QByteArray Garbage(int size)
{
    QRandomGenerator random(1234);
    QByteArray bytes(size, '\0');
    for (char& ch : bytes)
        ch = char(random.bounded(256));
    return bytes;
}

QByteArray Truncated(const QByteArray& bytes, qsizetype keep)
{
    return bytes.left(keep);
}

bool Near(QRgb actual, QRgb expected, int tolerance = 8)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance
        && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance && qAlpha(actual) >= 255 - tolerance;
}

QString Describe(QRgb c)
{
    return QStringLiteral("#%1").arg(c, 8, 16, QLatin1Char('0'));
}

// The papyrus a background is drawn on.
const QSize Canvas(1080, 722);

/// Draws the picture stretched over the canvas and checks each quadrant's
/// colour in its middle and near its outer corner; empty when all match.
QString QuadrantMismatch(const Picture& picture, const QList<QRgb>& expected, int tolerance = 8)
{
    const QImage canvas = picture.rendered(Canvas);
    if (canvas.size() != Canvas)
        return QStringLiteral("not drawn");
    const struct {
        QPoint at;
        int quadrant;
    } probes[] = {{{270, 180}, 0}, {{810, 180}, 1}, {{270, 541}, 2}, {{810, 541}, 3}, {{6, 6}, 0},
        {{1073, 6}, 1}, {{6, 715}, 2}, {{1073, 715}, 3}};
    for (const auto& probe : probes) {
        const QRgb actual = canvas.pixel(probe.at);
        const QRgb wanted = expected[probe.quadrant];
        const bool matches = qAlpha(wanted) == 0
            ? qAlpha(actual) <= tolerance
            : Near(actual, wanted, tolerance) && std::abs(qAlpha(actual) - qAlpha(wanted)) <= tolerance;
        if (!matches)
            return QStringLiteral("(%1,%2) is %3, expected %4")
                .arg(probe.at.x())
                .arg(probe.at.y())
                .arg(Describe(actual), Describe(wanted));
    }
    return {};
}

QRgb Grey(int level)
{
    return qRgb(level, level, level);
}

int QuietTiff(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

/// A 24-bit float (sign, 7 exponent bits biased by 63, 16 mantissa bits) of
/// a normal value or zero.
std::uint32_t Float24Bits(float value)
{
    if (value == 0)
        return 0;
    std::uint32_t single = 0;
    std::memcpy(&single, &value, 4);
    const std::uint32_t exponent = ((single >> 23) & 0xFF) - 127 + 63;
    return (single >> 31) << 23 | exponent << 16 | ((single >> 7) & 0xFFFF);
}

// One sample into a row, at the sample's place counted from the row's start.
// Samples of whole bytes are given in the machine's order, as libtiff takes
// them; the others are packed, most significant bit first.
void PutSample(std::uint8_t* row, qsizetype index, const TiffKind& kind, double value)
{
    const auto put = [&](std::uint64_t code) {
        if (kind.bits % 8 == 0 && kind.bits != 8) {
            const int bytes = kind.bits / 8;
            for (int b = 0; b < bytes; ++b) {
                const int shift = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? b : bytes - 1 - b;
                row[index * bytes + b] = std::uint8_t(code >> (8 * shift));
            }
        } else if (kind.bits == 8) {
            row[index] = std::uint8_t(code);
        } else {
            for (int bit = 0; bit < kind.bits; ++bit) {
                if (code & (std::uint64_t(1) << (kind.bits - 1 - bit))) {
                    const qsizetype at = index * kind.bits + bit;
                    row[at / 8] |= std::uint8_t(0x80 >> (at % 8));
                }
            }
        }
    };
    if (kind.sampleFormat == SAMPLEFORMAT_IEEEFP) {
        if (kind.bits == 16) {
            const qfloat16 half {float(value)};
            std::memcpy(row + index * 2, &half, 2);
        } else if (kind.bits == 24) {
            put(Float24Bits(float(value)));
        } else if (kind.bits == 32) {
            const float single = float(value);
            std::memcpy(row + index * 4, &single, 4);
        } else {
            std::memcpy(row + index * 8, &value, 8);
        }
        return;
    }
    std::uint64_t code = 0;
    if (kind.bits == 64) { // the 32-bit code repeated, which is the same fraction of 64 bits
        const auto high = std::uint64_t(std::llround(value * 4294967295.0));
        code = high << 32 | high;
    } else {
        code = std::uint64_t(std::llround(value * double((std::uint64_t(1) << kind.bits) - 1)));
    }
    // Signed samples: the fraction of the range from the most negative value.
    if (kind.sampleFormat == SAMPLEFORMAT_INT)
        code ^= std::uint64_t(1) << (kind.bits - 1);
    put(code);
}

/// Writes a TIFF of the quadrant pattern with libtiff: in strips of 5 rows,
/// or in 16 x 16 tiles (so that the last strip and the edge tiles are partial).
QByteArray WriteTiff(
    const QString& path, const TiffKind& kind, const QuadrantSamples& samples, QSize size = QSize(40, 26))
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietTiff, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietTiff, nullptr);
    TIFF* tiff = TIFFOpenExt(QFile::encodeName(path).constData(), kind.bigEndian ? "wb" : "wl", options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return {};
    const int width = size.width();
    const int height = size.height();
    const bool ycbcrBlocks = kind.photometric == PHOTOMETRIC_YCBCR && kind.compression != COMPRESSION_JPEG;
    const int chunkWidth = kind.tiled ? 16 : width;
    const int chunkHeight = kind.tiled         ? 16
        : kind.rowsPerStrip > 0                ? kind.rowsPerStrip
        : kind.compression == COMPRESSION_JPEG ? 16
        : ycbcrBlocks                          ? 2
                                               : 5;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, kind.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, kind.samples);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, kind.sampleFormat);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, kind.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, kind.compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, kind.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, kind.orientation);
    if (kind.tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, chunkWidth);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, chunkHeight);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, chunkHeight);
    }
    if (kind.alpha) {
        const std::uint16_t extra = std::uint16_t(kind.alpha);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (kind.predictor != PREDICTOR_NONE)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, kind.predictor);
    if (kind.faxOptions)
        TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, kind.faxOptions);
    if (kind.faxMode >= 0)
        TIFFSetField(tiff, TIFFTAG_FAXMODE, kind.faxMode);
    if (kind.lsbFirst)
        TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    if (kind.compression == COMPRESSION_JPEG)
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    if (ycbcrBlocks)
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
    if (kind.photometric == PHOTOMETRIC_PALETTE) {
        std::vector<std::uint16_t> red(std::size_t(1) << kind.bits), green(red.size()), blue(red.size());
        for (int i = 0; i < 4; ++i) {
            red[i] = std::uint16_t(qRed(s::QuadrantColors()[i]) * 257);
            green[i] = std::uint16_t(qGreen(s::QuadrantColors()[i]) * 257);
            blue[i] = std::uint16_t(qBlue(s::QuadrantColors()[i]) * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }

    // The file's row r shows as row y of the picture.
    const auto shownRow = [&](int r) { return kind.orientation == ORIENTATION_BOTLEFT ? height - 1 - r : r; };
    const auto value
        = [&](int x, int r, int sample) { return samples[s::Quadrant(size, x, shownRow(r))][sample]; };
    const int planes = kind.planar ? kind.samples : 1;
    const int inPlane = kind.planar ? 1 : kind.samples;
    const qsizetype rowBytes = (qsizetype(chunkWidth) * inPlane * kind.bits + 7) / 8;
    bool ok = true;
    for (int plane = 0; plane < planes; ++plane) {
        for (int top = 0; top < height; top += chunkHeight) {
            for (int left = 0; left < width; left += chunkWidth) {
                const int rows = kind.tiled ? chunkHeight : std::min(chunkHeight, height - top);
                QByteArray chunk(rowBytes * rows, '\0');
                auto* data = reinterpret_cast<std::uint8_t*>(chunk.data());
                if (ycbcrBlocks) { // per two rows, 2 x 2 luma, then the block's two chroma samples
                    const int pairs = (rows + 1) / 2;
                    chunk.fill('\0', pairs * (width / 2) * 6);
                    data = reinterpret_cast<std::uint8_t*>(chunk.data());
                    for (int pair = 0; pair < pairs; ++pair) {
                        const int y = top + 2 * pair;
                        for (int block = 0; block < width / 2; ++block) {
                            std::uint8_t* unit = data + (pair * (width / 2) + block) * 6;
                            for (int i = 0; i < 4; ++i)
                                unit[i] = std::uint8_t(std::lround(
                                    255 * value(block * 2 + i % 2, std::min(y + i / 2, height - 1), 0)));
                            unit[4] = std::uint8_t(std::lround(255 * value(block * 2, y, 1)));
                            unit[5] = std::uint8_t(std::lround(255 * value(block * 2, y, 2)));
                        }
                    }
                } else {
                    // Tiles reaching past the picture repeat its edge there, as writers do
                    // so that lossy codecs do not smear a dark border into it.
                    for (int r = 0; r < rows; ++r)
                        for (int c = 0; c < chunkWidth; ++c)
                            for (int sample = 0; sample < inPlane; ++sample)
                                PutSample(data + r * rowBytes, qsizetype(c) * inPlane + sample, kind,
                                    value(std::min(left + c, width - 1), std::min(top + r, height - 1),
                                        kind.planar ? plane : sample));
                }
                const auto index = std::uint16_t(plane);
                ok = ok
                    && (kind.tiled ? TIFFWriteEncodedTile(
                            tiff, TIFFComputeTile(tiff, left, top, 0, index), data, chunk.size())
                                   : TIFFWriteEncodedStrip(
                                       tiff, TIFFComputeStrip(tiff, top, index), data, chunk.size()))
                        >= 0;
            }
        }
    }
    TIFFClose(tiff);
    QFile file(path);
    if (!ok || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

/// Sets the value of a one-value SHORT or LONG entry of a little-endian TIFF's first directory.
QByteArray WithTiffTag(QByteArray bytes, int tag, quint32 value)
{
    const auto u8 = [&bytes](qsizetype at) { return quint32(quint8(bytes.at(at))); };
    const auto u16 = [&u8](qsizetype at) { return u8(at) | u8(at + 1) << 8; };
    const quint32 directory = u16(4) | u16(6) << 16;
    for (quint32 i = 0, count = u16(directory); i < count; ++i) {
        const qsizetype entry = directory + 2 + 12 * i;
        if (u16(entry) != quint32(tag))
            continue;
        const int width = u16(entry + 2) == 3 ? 2 : 4; // SHORT or LONG
        for (int b = 0; b < width; ++b)
            bytes[entry + 8 + b] = char(value >> (8 * b));
    }
    return bytes;
}

/// A TIFF of the quadrant pattern in log luminance, with chroma (LogLuv) or
/// without (LogL, of the colours' green), written by libtiff's codec from
/// 16-bit samples (log luminance, then u' and v' in 1/32768) or from floats
/// (XYZ, or Y). Each colour is given as the XYZ that libtiff's conversion to
/// 8 bits (709 primaries, equal-energy white, a gamma of 2) draws as it.
QByteArray WriteLogLuvTiff(const QString& path, const QList<QRgb>& colours, int photometric, int compression,
    int dataFormat, QSize size = QSize(40, 26))
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietTiff, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietTiff, nullptr);
    TIFF* tiff = TIFFOpenExt(QFile::encodeName(path).constData(), "wl", options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return {};
    const bool chroma = photometric == PHOTOMETRIC_LOGLUV;
    const int channels = chroma ? 3 : 1;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, size.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, size.height());
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_SGILOGDATAFMT, dataFormat);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 5);

    // The inverse of libtiff's matrix from XYZ to linear RGB.
    const double toRgb[3][3] = {{2.690, -1.276, -0.414}, {-1.022, 1.978, 0.044}, {0.061, -0.224, 1.163}};
    const auto minor = [&](int r, int c) {
        const int r0 = (r + 1) % 3, r1 = (r + 2) % 3, c0 = (c + 1) % 3, c1 = (c + 2) % 3;
        return toRgb[r0][c0] * toRgb[r1][c1] - toRgb[r0][c1] * toRgb[r1][c0];
    };
    const double determinant
        = toRgb[0][0] * minor(0, 0) + toRgb[0][1] * minor(0, 1) + toRgb[0][2] * minor(0, 2);
    std::array<std::array<double, 3>, 4> xyz {};
    for (int q = 0; q < 4; ++q) {
        const QRgb c = colours[q];
        const double linear[3]
            = {std::pow(qRed(c) / 255.0, 2), std::pow(qGreen(c) / 255.0, 2), std::pow(qBlue(c) / 255.0, 2)};
        for (int i = 0; i < 3; ++i)
            xyz[q][i] = chroma
                ? (minor(0, i) * linear[0] + minor(1, i) * linear[1] + minor(2, i) * linear[2]) / determinant
                : linear[1];
    }
    bool ok = true;
    for (int y = 0; y < size.height(); ++y) {
        std::vector<std::int16_t> logs;
        std::vector<float> floats;
        for (int x = 0; x < size.width(); ++x) {
            const auto& v = xyz[s::Quadrant(size, x, y)];
            const double sum = v[0] + 15 * v[1] + 3 * v[2];
            logs.push_back(std::int16_t(256 * (std::log2(v[1]) + 64)));
            if (chroma) {
                logs.push_back(std::int16_t(std::lround(4 * v[0] / sum * 32768)));
                logs.push_back(std::int16_t(std::lround(9 * v[1] / sum * 32768)));
                floats.insert(floats.end(), {float(v[0]), float(v[1]), float(v[2])});
            } else {
                floats.push_back(float(v[1]));
            }
        }
        void* row = dataFormat == SGILOGDATAFMT_16BIT ? static_cast<void*>(logs.data()) : floats.data();
        ok = ok && TIFFWriteScanline(tiff, row, std::uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    QFile file(path);
    if (!ok || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

/// Sets the value count of an entry of a little-endian TIFF's first directory.
QByteArray WithTiffCount(QByteArray bytes, int tag, quint32 count)
{
    const auto u8 = [&bytes](qsizetype at) { return quint32(quint8(bytes.at(at))); };
    const auto u16 = [&u8](qsizetype at) { return u8(at) | u8(at + 1) << 8; };
    const quint32 directory = u16(4) | u16(6) << 16;
    for (quint32 i = 0, entries = u16(directory); i < entries; ++i) {
        const qsizetype entry = directory + 2 + 12 * i;
        if (u16(entry) == quint32(tag))
            qToLittleEndian<quint32>(count, bytes.data() + entry + 4);
    }
    return bytes;
}

/// A little-endian TIFF with the byte count of its first directory's last
/// strip replaced by `count(offset, count)`.
template <typename Count> QByteArray WithLastStripCount(QByteArray bytes, Count count)
{
    const auto u8 = [&bytes](qsizetype at) { return quint32(quint8(bytes.at(at))); };
    const auto u16 = [&u8](qsizetype at) { return u8(at) | u8(at + 1) << 8; };
    const auto u32 = [&u16](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    const quint32 directory = u32(4);
    const auto lastOf = [&](qsizetype entry) { // where the entry's last value is, and its width
        const int width = u16(entry + 2) == 3 ? 2 : 4; // SHORT or LONG
        const quint32 values = u32(entry + 4);
        return std::pair(
            (quint64(values) * width <= 4 ? entry + 8 : u32(entry + 8)) + (values - 1) * width, width);
    };
    const auto valueAt
        = [&](std::pair<qsizetype, int> at) { return at.second == 2 ? u16(at.first) : u32(at.first); };
    quint32 offset = 0;
    for (quint32 i = 0, entries = u16(directory); i < entries; ++i) {
        const qsizetype entry = directory + 2 + 12 * i;
        if (u16(entry) == TIFFTAG_STRIPOFFSETS)
            offset = valueAt(lastOf(entry));
    }
    for (quint32 i = 0, entries = u16(directory); i < entries; ++i) {
        const qsizetype entry = directory + 2 + 12 * i;
        if (u16(entry) != TIFFTAG_STRIPBYTECOUNTS)
            continue;
        const auto last = lastOf(entry);
        const quint32 changed = count(offset, valueAt(last));
        for (int b = 0; b < last.second; ++b)
            bytes[last.first + b] = char(changed >> (8 * b));
    }
    return bytes;
}

/// A little-endian TIFF with the byte count of its first directory's last
/// strip made smaller: its data ends early.
QByteArray WithLastStripShortened(const QByteArray& bytes, double keep)
{
    return WithLastStripCount(bytes, [keep](quint32, quint32 count) { return quint32(count * keep); });
}

/// A little-endian TIFF whose last strip's byte count claims 1000 bytes more
/// than the file holds after the strip's start.
QByteArray WithLastStripPastTheEnd(const QByteArray& bytes)
{
    return WithLastStripCount(
        bytes, [&bytes](quint32 offset, quint32) { return quint32(bytes.size()) - offset + 1000; });
}

/// Y, Cb and Cr of a colour, as fractions of 255, with the TIFF defaults (ITU-R 601, full range).
QList<double> YCbCr(QRgb c)
{
    const double y = 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
    const double cb = (qBlue(c) - y) / 1.772 + 128;
    const double cr = (qRed(c) - y) / 1.402 + 128;
    return {y / 255, std::clamp(cb, 0.0, 255.0) / 255, std::clamp(cr, 0.0, 255.0) / 255};
}

/// L*, a*, b* as 8-bit TIFF samples (a* and b* signed), as fractions of 255.
QList<double> Lab(double l, int a, int b)
{
    return {l / 100, double(std::uint8_t(std::int8_t(a))) / 255, double(std::uint8_t(std::int8_t(b))) / 255};
}

/// The peak memory of this process so far, in bytes.
qint64 PeakMemory()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

/// A PNG header, then a chunk of the given type claiming a gigabyte, with 16 bytes of it present.
QByteArray PngWithHugeChunk(const char* type, bool afterImage)
{
    QByteArray png = afterImage ? s::Encode(s::Pattern(), "png") : s::PngHeaderOnly(QSize(6, 4));
    const qsizetype at = afterImage ? png.size() - 12 : 33; // before the end chunk, or after the header chunk
    s::Bytes chunk;
    chunk.be32(0x40000000).raw(QByteArray(type)).raw(QByteArray(16, 'x'));
    return png.left(at) + chunk.data();
}

/// How a PNG fixture is written; libpng does the encoding.
struct PngKind {
    int colour = PNG_COLOR_TYPE_RGB;
    int bits = 8;
    bool interlaced = false;
    bool lastQuadrantClear = false; // through the alpha sample, or tRNS for palette and grey
};

void PngToBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// The value of one sample of a quadrant's colour, at the kind's depth.
unsigned QuadrantSample(const PngKind& kind, int quadrant, int channel)
{
    const QRgb colour = s::QuadrantColors()[quadrant];
    const bool clear = kind.lastQuadrantClear && quadrant == 3;
    const unsigned top = (1u << kind.bits) - 1;
    const auto scaled = [top](int value) { return unsigned(value) * top / 255; };
    switch (kind.colour) {
    case PNG_COLOR_TYPE_PALETTE: return unsigned(quadrant);
    case PNG_COLOR_TYPE_GRAY: return unsigned(quadrant) * top / 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return channel == 0 ? unsigned(quadrant) * top / 3 : clear ? 0 : top;
    default:
        if (channel == 3)
            return clear ? 0 : top;
        return scaled(channel == 0 ? qRed(colour) : channel == 1 ? qGreen(colour) : qBlue(colour));
    }
}

/// A picture of the four quadrants as a PNG of the given kind.
QByteArray WritePng(const PngKind& kind, QSize size)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, PngToBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), kind.bits, kind.colour,
        kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (kind.colour == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4];
        for (int q = 0; q < 4; ++q) {
            const QRgb c = s::QuadrantColors()[q];
            palette[q] = {png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))};
        }
        png_set_PLTE(png, info, palette, 4);
        if (kind.lastQuadrantClear) {
            png_byte alpha[4] = {255, 255, 255, 0};
            png_set_tRNS(png, info, alpha, 4, nullptr);
        }
    } else if (kind.colour == PNG_COLOR_TYPE_GRAY && kind.lastQuadrantClear) {
        png_color_16 clear {};
        clear.gray = png_uint_16(QuadrantSample(kind, 3, 0));
        png_set_tRNS(png, info, nullptr, 0, &clear);
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    row.assign(rowBytes, 0);
    // Each half of the picture repeats one row.
    std::vector<png_byte> halves[2];
    for (int half = 0; half < 2; ++half) {
        halves[half].assign(rowBytes, 0);
        for (int x = 0; x < size.width(); ++x) {
            for (int c = 0; c < channels; ++c) {
                const unsigned value = QuadrantSample(kind, s::Quadrant(size, x, half * size.height()), c);
                const std::size_t index = std::size_t(x) * channels + c;
                if (kind.bits == 16) {
                    halves[half][index * 2] = png_byte(value >> 8);
                    halves[half][index * 2 + 1] = png_byte(value);
                } else {
                    const std::size_t bit = index * kind.bits;
                    halves[half][bit / 8] |= png_byte(value << (8 - kind.bits - bit % 8));
                }
            }
        }
    }
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < size.height(); ++y) {
            row = halves[y >= size.height() / 2 ? 1 : 0];
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

/// Loads a file; on failure returns a null picture and the message.
Picture TryLoad(const QString& path, QString* message, QSize drawn = {})
{
    try {
        return LoadPicture(path, drawn);
    } catch (const PictureError& error) {
        *message = QString::fromStdString(error.what());
        return {};
    }
}

} // namespace

Q_DECLARE_METATYPE(PngKind)

// Loads or fails the current test with the loader's message.
#define LOAD_OR_FAIL(picture, path)                                                                          \
    QString loadError_;                                                                                      \
    const Picture picture = TryLoad(path, &loadError_);                                                      \
    QVERIFY2(loadError_.isEmpty(), qPrintable(loadError_))

class TestPicture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void loadsEveryType_data();
    void loadsEveryType();

    void bmpVariants_data();
    void bmpVariants();

    void rejectsBadFiles_data();
    void rejectsBadFiles();

    void fileSystemErrors_data();
    void fileSystemErrors();
    void unreadableFile();

    void iconTakesLargestImage();
    void iconSkipsBrokenEntries_data();
    void iconSkipsBrokenEntries();
    void iconOfManyBrokenEntriesRefusedSoon();
    void iconEntryClaimsOtherDepth_data();
    void iconEntryClaimsOtherDepth();
    void tiffKinds_data();
    void tiffKinds();
    void tiffDecoderKeepsQuiet();
    void tiffOthersRead_data();
    void tiffOthersRead();
    void tiffStripEndsEarly_data();
    void tiffStripEndsEarly();
    void pngKinds_data();
    void pngKinds();
    void largePicturesReducedAsRead_data();
    void largePicturesReducedAsRead();
    void bmpRunLengthJumps_data();
    void bmpRunLengthJumps();
    void bmpAlphaMask_data();
    void bmpAlphaMask();
    void pngHugeChunkRefusedAtOnce_data();
    void pngHugeChunkRefusedAtOnce();
    void metafilesKeepTheirMargins_data();
    void metafilesKeepTheirMargins();
    void rasterStretchesWithoutKeepingAspect();
    void paintDrawsOnlyInsideTarget();
    void nullPicture();
    void jpegKinds_data();
    void jpegKinds();
    void jpegGrey();
    void fuzzFindings_data();
    void fuzzFindings();

private:
    QString write(const QString& name, const QByteArray& bytes);

    QTemporaryDir m_dir;
};

void TestPicture::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestPicture::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return path;
}

void TestPicture::loadsEveryType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("vector");

    const QImage pattern = s::Pattern();
    QTest::newRow("png") << "a.png" << s::Encode(pattern, "png") << QSize(6, 4) << false;
    QTest::newRow("gif") << "a.gif" << s::Gif() << QSize(6, 4) << false;
    QTest::newRow("bmp from Qt") << "a.bmp" << s::Encode(pattern, "bmp") << QSize(6, 4) << false;
    QTest::newRow("ico from Qt") << "a.ico" << s::Encode(pattern, "ico") << QSize(6, 4) << false;
    QTest::newRow("ico by bytes") << "b.ico" << s::Ico({8}) << QSize(8, 8) << false;
    QTest::newRow("tif from Qt") << "a.tif" << s::Encode(pattern, "tiff") << QSize(6, 4) << false;
    QTest::newRow("tiff by bytes") << "b.tiff" << s::Tiff() << QSize(6, 4) << false;
    QTest::newRow("wmf") << "a.wmf" << s::Wmf() << QSize(96, 48) << true;
    QTest::newRow("emf") << "a.emf" << s::Emf() << QSize(100, 50) << true;
    QTest::newRow("jpg") << "a.jpg" << s::JpegQuadrants(QSize(48, 32)) << QSize(48, 32) << false;
    QTest::newRow("jpeg") << "a.jpeg" << s::JpegQuadrants(QSize(48, 32)) << QSize(48, 32) << false;
    // A PNG entry's own header decides its depth, whatever the directory claims.
    QByteArray pngEntry = s::IcoOf(s::Encode(s::Pattern(QSize(256, 256)), "png"), 256);
    qToLittleEndian<quint16>(500, pngEntry.data() + 6 + 6);
    QTest::newRow("ico of a png, the directory claiming 500 bits")
        << "p.ico" << pngEntry << QSize(256, 256) << false;
    QTest::newRow("png without its end chunk's CRC")
        << "c.png" << s::Encode(pattern, "png").chopped(4) << QSize(6, 4) << false;
    QTest::newRow("bmp with masks in a 56-byte header")
        << "c.bmp" << s::BmpWithMasksInHeader({56, 32, 3, false}) << QSize(6, 4) << false;
    // The extension is compared without regard to case.
    QTest::newRow("PNG") << "b.PNG" << s::Encode(pattern, "png") << QSize(6, 4) << false;
    QTest::newRow("Gif") << "b.Gif" << s::Gif() << QSize(6, 4) << false;
    QTest::newRow("BMP") << "b.BMP" << s::Encode(pattern, "bmp") << QSize(6, 4) << false;
    QTest::newRow("TIFF") << "c.TIFF" << s::Tiff() << QSize(6, 4) << false;
    QTest::newRow("WMF") << "b.WMF" << s::Wmf() << QSize(96, 48) << true;
    QTest::newRow("EMF") << "b.EMF" << s::Emf() << QSize(100, 50) << true;
    QTest::newRow("JPG") << "b.JPG" << s::JpegQuadrants(QSize(48, 32)) << QSize(48, 32) << false;
    QTest::newRow("Jpeg") << "b.Jpeg" << s::JpegQuadrants(QSize(48, 32)) << QSize(48, 32) << false;
}

void TestPicture::loadsEveryType()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, vector);

    LOAD_OR_FAIL(picture, write(name, bytes));
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.isVector(), vector);
    QCOMPARE(picture.size(), size);
    if (vector)
        return; // drawn in metafilesKeepTheirMargins

    // Every quadrant arrives in its place: nothing is flipped or left black.
    const QImage image = picture.rendered(size);
    QCOMPARE(image.size(), size);
    for (int q = 0; q < 4; ++q) {
        const int x = (q & 1) ? size.width() - 1 : 0;
        const int y = (q & 2) ? size.height() - 1 : 0;
        const QRgb expected = s::QuadrantColors()[q];
        QVERIFY2(Near(image.pixel(x, y), expected),
            qPrintable(QStringLiteral("(%1,%2) is %3, expected %4")
                           .arg(x)
                           .arg(y)
                           .arg(Describe(image.pixel(x, y)), Describe(expected))));
    }
}

void TestPicture::bmpVariants_data()
{
    QTest::addColumn<s::BmpShape>("shape");
    const auto add = [](const char* name, int headerSize, int bitCount, int compression, bool topDown) {
        QTest::newRow(name) << s::BmpShape {headerSize, bitCount, compression, topDown};
    };
    add("core 24", 12, 24, 0, false);
    add("core 8", 12, 8, 0, false);
    add("info 1", 40, 1, 0, false);
    add("info 2", 40, 2, 0, false);
    add("info 2 top-down", 40, 2, 0, true);
    add("info 4", 40, 4, 0, false);
    add("info 8", 40, 8, 0, false);
    add("info 16", 40, 16, 0, false);
    add("info 24", 40, 24, 0, false);
    add("info 32", 40, 32, 0, false);
    add("info rle4", 40, 4, 2, false);
    add("info rle8", 40, 8, 1, false);
    add("info 16 bitfields", 40, 16, 3, false);
    add("info 32 bitfields", 40, 32, 3, false);
    add("info 24 top-down", 40, 24, 0, true);
    add("info 8 top-down", 40, 8, 0, true);
    add("os2 v2 24", 64, 24, 0, false);
    add("os2 v2 rle24", 64, 24, 4, false);
    add("os2 v2 8", 64, 8, 0, false);
    add("v4 32 bitfields", 108, 32, 3, false);
    add("v4 16 bitfields", 108, 16, 3, false);
    add("v5 32 bitfields", 124, 32, 3, false);
    add("v5 24", 124, 24, 0, false);
    // The info header followed by its masks, inside the header: 52 bytes with
    // red, green and blue, 56 with alpha too.
    add("v2 32 bitfields", 52, 32, 3, false);
    add("v2 16 bitfields", 52, 16, 3, false);
    add("v3 32 bitfields", 56, 32, 3, false);
    add("v3 16 bitfields", 56, 16, 3, false);
    add("v3 32 bitfields top-down", 56, 32, 3, true);
    add("v3 24", 56, 24, 0, false);
    add("v3 8", 56, 8, 0, false);
    add("v3 4", 56, 4, 0, false);
    add("v3 rle8", 56, 8, 1, false);
}

// Each variant loads with every pixel's colour in its place on the canvas,
// and loses its last byte to become an error rather than a picture with a black row.
void TestPicture::bmpVariants()
{
    QFETCH(s::BmpShape, shape);
    const QSize size(6, 4);
    const bool masksInHeader = shape.headerSize == 52 || shape.headerSize == 56;
    const QByteArray bytes = masksInHeader ? s::BmpWithMasksInHeader(shape, size) : s::Bmp(shape, size);

    LOAD_OR_FAIL(picture, write("v.bmp", bytes));
    QCOMPARE(picture.size(), size);
    const QImage image = picture.rendered(Canvas);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QPoint middle((2 * x + 1) * Canvas.width() / (2 * size.width()),
                (2 * y + 1) * Canvas.height() / (2 * size.height()));
            QVERIFY2(Near(image.pixel(middle), s::BmpColor(shape, size, x, y)),
                qPrintable(QStringLiteral("(%1,%2) is %3").arg(x).arg(y).arg(Describe(image.pixel(middle)))));
        }
    }

    // Run-length data may lose its end-of-bitmap marker and still be whole:
    // cut into the last row instead.
    const qsizetype lastBytes
        = shape.compression == 1 || shape.compression == 2 || shape.compression == 4 ? 3 : 1;
    for (const qsizetype cut : {lastBytes, bytes.size() / 4}) {
        try {
            LoadPicture(write("v.bmp", bytes.left(bytes.size() - cut)));
            QFAIL(qPrintable(QStringLiteral("%1 bytes short loaded").arg(cut)));
        } catch (const PictureError& error) {
            QCOMPARE(QString::fromStdString(error.what()), BmpInvalid);
        }
    }
}

void TestPicture::rejectsBadFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QImage pattern = s::Pattern(QSize(40, 30));
    const QByteArray png = s::Encode(pattern, "png");
    const QByteArray bmp = s::Encode(pattern, "bmp");
    const QByteArray gif = s::Gif(QSize(40, 30));
    const QByteArray ico = s::Encode(pattern, "ico");
    const QByteArray tif = s::Encode(pattern, "tiff");
    const QByteArray tiffBytes = s::Tiff(QSize(40, 30));
    const QByteArray wmf = s::Wmf();
    const QByteArray emf = s::Emf();
    const QByteArray garbage = Garbage(4096);

    const struct {
        const char* ext;
        QByteArray valid;
        QString message;
    } types[] = {
        {"png", png, PngInvalid},
        {"bmp", bmp, BmpInvalid},
        {"gif", gif, GifInvalid},
        {"ico", ico, IcoInvalid},
        {"tif", tif, TiffInvalid},
        {"tiff", tiffBytes, TiffInvalid},
        {"wmf", wmf, WmfInvalid},
        {"emf", emf, EmfInvalid},
        {"jpg", s::JpegQuadrants(QSize(40, 30)), JpegInvalid},
    };
    for (const auto& type : types) {
        const QString name = QStringLiteral("bad.%1").arg(type.ext);
        QTest::addRow("%s empty", type.ext) << name << QByteArray() << type.message;
        QTest::addRow("%s garbage", type.ext) << name << garbage << type.message;
        QTest::addRow("%s half", type.ext)
            << name << Truncated(type.valid, type.valid.size() / 2) << type.message;
        // A PNG under any other name, or a bitmap called .png, is refused by the named decoder.
        const QByteArray other = QByteArray(type.ext) == "png" ? bmp : png;
        QTest::addRow("%s mislabelled", type.ext) << name << other << type.message;
    }

    // Truncations that Qt's readers would turn into partial pictures.
    QTest::newRow("gif without its last data blocks")
        << "t.gif" << Truncated(gif, gif.size() - 3) << GifInvalid;
    QTest::newRow("tiff strip cut short")
        << "t.tiff" << Truncated(tiffBytes, tiffBytes.size() - 1) << TiffInvalid;
    QTest::newRow("png data cut short") << "t.png" << Truncated(png, png.size() * 3 / 4) << PngInvalid;
    QTest::newRow("ico image cut short") << "t.ico" << Truncated(ico, ico.size() - 1) << IcoInvalid;
    QTest::newRow("wmf without end record") << "t.wmf" << Truncated(wmf, wmf.size() - 6) << WmfInvalid;
    QTest::newRow("emf without end record") << "t.emf" << Truncated(emf, emf.size() - 20) << EmfInvalid;
    // libtiff's decoders fail on this data; the picture is not shown with a hole.
    QByteArray lzw = WriteTiff(m_dir.filePath("lzw.tif"), {PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW},
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}});
    QTest::newRow("tiff LZW data garbled")
        << "g.tif" << lzw.replace(8, 16, QByteArray(16, '\xff')) << TiffInvalid;
    QByteArray twelve = WriteTiff(m_dir.filePath("twelve.tif"), {PHOTOMETRIC_RGB, 12, 3, COMPRESSION_LZW},
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}});
    QTest::newRow("tiff 12-bit LZW data garbled")
        << "g.tif" << twelve.replace(8, 16, QByteArray(16, '\xff')) << TiffInvalid;
    // One tile of 65536 x 65536 pixels, 12 GB, for a picture of 16 x 16: never allocated.
    const QByteArray tile
        = WriteTiff(m_dir.filePath("tile.tif"), {PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE, false, true},
            {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}}, QSize(16, 16));
    QTest::newRow("tiff tile of 65536 x 65536")
        << "t.tif" << WithTiffTag(WithTiffTag(tile, 322, 65536), 323, 65536) << TiffInvalid;
    QByteArray rle = s::Bmp({40, 8, 1, false});
    QTest::newRow("bmp rle8 cut in its last row") << "t.bmp" << Truncated(rle, rle.size() - 3) << BmpInvalid;
    QTest::newRow("bmp rle8 without end markers") << "t.bmp" << Truncated(rle, rle.size() - 4) << BmpInvalid;
    QByteArray farOffset = s::Bmp({40, 24, 0, false});
    farOffset.replace(10, 4, QByteArray("\xff\xff\x00\x00", 4));
    QTest::newRow("bmp pixels past the end") << "t.bmp" << farOffset << BmpInvalid;

    // Headers that claim 60000 x 60000 pixels: refused, never allocated; where
    // the header reads whole, the refusal says the picture is too large.
    const QSize huge(60000, 60000);
    const QString TooLarge = QStringLiteral(
        "Immagine troppo grande: 60.000 × 60.000 pixel, al massimo 268.435.456 pixel in tutto");
    QByteArray hugeBmp = s::Bmp({40, 24, 0, false});
    hugeBmp.replace(18, 8, QByteArray("\x60\xea\x00\x00\x60\xea\x00\x00", 8));
    QTest::newRow("bmp 60000x60000") << "h.bmp" << hugeBmp << BmpInvalid;
    QTest::newRow("png 60000x60000") << "h.png" << s::PngHeaderOnly(huge) << TooLarge;
    QTest::newRow("gif 60000x60000") << "h.gif" << s::Gif(QSize(6, 4), huge) << GifInvalid;
    QByteArray hugeGifFrame = s::Gif();
    hugeGifFrame.replace(6, 4, QByteArray("\x60\xea\x60\xea", 4));
    hugeGifFrame.replace(13 + 12 + 5, 4, QByteArray("\x60\xea\x60\xea", 4));
    QTest::newRow("gif frame 60000x60000") << "h.gif" << hugeGifFrame << TooLarge;
    QByteArray noGoodEntry = s::Ico({16, 32});
    noGoodEntry[6 + 3] = 1; // the first entry's reserved byte
    qToLittleEndian<quint32>(0x7fff0000, noGoodEntry.data() + 6 + 16 + 12);
    QTest::newRow("ico with no readable entry") << "n.ico" << noGoodEntry << IcoInvalid;
    QTest::newRow("ico holding a png of 60000x60000")
        << "h.ico" << s::IcoOf(s::PngHeaderOnly(huge), 0) << IcoInvalid;
    QTest::newRow("tiff 60000x60000") << "h.tiff" << s::Tiff(QSize(6, 4), huge) << TooLarge;
    QTest::newRow("wmf 60000x60000") << "h.wmf" << s::Wmf({-30000, -30000, 30000, 30000, 96, 0, 0, 100, 100})
                                     << WmfInvalid;
    s::EmfShape hugeEmf;
    hugeEmf.frameRight = hugeEmf.frameBottom = 60000 * 2540 / 96;
    QByteArray hugeJpeg = s::JpegQuadrants(QSize(40, 30));
    const qsizetype frame = hugeJpeg.indexOf("\xff\xc0");
    QVERIFY(frame > 0);
    hugeJpeg.replace(frame + 5, 4, QByteArray("\xea\x60\xea\x60", 4));
    QTest::newRow("jpeg 60000x60000") << "h.jpg" << hugeJpeg << TooLarge;
    const QByteArray progressive = s::JpegQuadrants(QSize(40, 30), {.progressive = true});
    QTest::newRow("jpeg progressive cut in its scans")
        << "t.jpg" << Truncated(progressive, progressive.size() * 2 / 3) << JpegInvalid;
    QTest::newRow("emf 60000x60000") << "h.emf" << s::Emf(hugeEmf) << EmfInvalid;

    // Metafile headers that do not add up.
    QByteArray badChecksum = wmf;
    badChecksum[20] = char(badChecksum[20] ^ 1);
    QTest::newRow("wmf checksum wrong") << "c.wmf" << badChecksum << WmfInvalid;
    QTest::newRow("wmf header size wrong") << "c.wmf" << wmf.mid(22).replace(2, 1, "\x08") << WmfInvalid;
    QByteArray badSignature = emf;
    badSignature[40] = 'X';
    QTest::newRow("emf signature wrong") << "c.emf" << badSignature << EmfInvalid;
}

void TestPicture::rejectsBadFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    const QString path = write(name, bytes);
    QVERIFY(!path.isEmpty());
    try {
        const Picture picture = LoadPicture(path);
        QFAIL(qPrintable(
            QStringLiteral("loaded as %1x%2").arg(picture.size().width()).arg(picture.size().height())));
    } catch (const PictureError& error) {
        QCOMPARE(QString::fromStdString(error.what()), message);
    }
}

// Inputs the fuzzers once crashed on, kept as files.
void TestPicture::jpegKinds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("quadrants"); // the stored quadrant seen at each place

    const QSize stored(48, 32);
    const QList<int> upright {0, 1, 2, 3};
    QTest::newRow("baseline") << s::JpegQuadrants(stored) << stored << upright;
    QTest::newRow("chroma subsampled") << s::JpegQuadrants(stored, {.subsampled = true}) << stored << upright;
    QTest::newRow("progressive") << s::JpegQuadrants(stored, {.progressive = true}) << stored << upright;
    QTest::newRow("Adobe CMYK") << s::JpegQuadrants(stored, {.adobeCmyk = true}) << stored << upright;
    // Cameras record how the picture stands; it is shown standing so.
    QTest::newRow("turned upside down")
        << s::JpegQuadrants(stored, {.orientation = 3}) << stored << QList<int> {3, 2, 1, 0};
    QTest::newRow("turned clockwise")
        << s::JpegQuadrants(stored, {.orientation = 6}) << stored.transposed() << QList<int> {2, 0, 3, 1};
    QTest::newRow("turned anticlockwise")
        << s::JpegQuadrants(stored, {.orientation = 8}) << stored.transposed() << QList<int> {1, 3, 0, 2};
    QTest::newRow("mirrored") << s::JpegQuadrants(stored, {.orientation = 2}) << stored
                              << QList<int> {1, 0, 3, 2};
}

// Each kind of JPEG comes out standing as it was taken, every quadrant in its colour.
void TestPicture::jpegKinds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QList<int>, quadrants);

    QVERIFY2(!bytes.isEmpty(), "could not write the fixture");
    LOAD_OR_FAIL(picture, write("kind.jpg", bytes));
    QCOMPARE(picture.size(), size);
    QList<QRgb> expected;
    for (int stored : quadrants)
        expected << s::QuadrantColors()[std::size_t(stored)];
    const QString mismatch = QuadrantMismatch(picture, expected, 16);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// A grey JPEG is drawn in the grey of each colour.
void TestPicture::jpegGrey()
{
    const QSize size(48, 32);
    LOAD_OR_FAIL(picture, write("grey.jpg", s::JpegQuadrants(size, {.grey = true})));
    QList<QRgb> expected;
    for (QRgb colour : s::QuadrantColors())
        expected << qRgb(qGray(colour), qGray(colour), qGray(colour));
    const QString mismatch = QuadrantMismatch(picture, expected, 4);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestPicture::fuzzFindings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message"); // empty: loads and draws
    QTest::addColumn<QSize>("size");

    // RLE8 pixels naming colours past a four-entry palette: read past Qt's colour table when drawn.
    QTest::newRow("bmp index past the palette") << "rle8-index-past-palette.bmp" << QString() << QSize(6, 4);
    // Runs of 10 million pixels a row from a few bytes: seconds of decoding for nothing to see.
    // Its header reads whole, so the refusal names the size it claims.
    const QString wide
        = QStringLiteral("Immagine troppo grande: 10.289.152 × 4 pixel, al massimo 65.535 pixel per lato");
    QTest::newRow("bmp run-length wider than its stream")
        << "bmp-run-length-wider-than-its-stream.bmp" << wide << QSize();
    // The same claim again: the reducer's tables for 10 million columns were made before the stream was
    // judged.
    QTest::newRow("bmp claims pixels it lacks") << "bmp-claims-pixels-it-lacks.bmp" << wide << QSize();
    // A bitmap header claiming 960 MB inside a 118-byte file: libwmf stepped over it for seconds.
    QTest::newRow("wmf bitmap header longer than its record")
        << "wmf-bitmap-header-longer-than-its-record.wmf" << WmfInvalid << QSize();
    // A bitmap record after an end record of 5 words, which libwmf played on into: it hung
    // there. The drawing ends at the end record, with nothing drawn.
    QTest::newRow("wmf bitmap after a long end record")
        << "wmf-bitmap-after-a-long-end-record.wmf" << WmfInvalid << QSize();
    // Bounds from INT_MIN: their height overflowed an int.
    QTest::newRow("emf bounds overflow") << "emf-bounds-overflow.emf" << EmfInvalid << QSize();
    // A header whose description string starts past the header record: the converter read past the data.
    QTest::newRow("emf description outside the header")
        << "emf-description-outside-header.emf" << EmfInvalid << QSize();
    // A pattern-brush record too short for its own bitmap offsets: the converter copied from past it.
    QTest::newRow("emf record shorter than its fields")
        << "emf-pattern-brush-record-too-short.emf" << EmfInvalid << QSize();
}

void TestPicture::fuzzFindings()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(QSize, size);

    const QString path = QFINDTESTDATA(QStringLiteral("fuzz-findings/") + file);
    QVERIFY(!path.isEmpty());
    try {
        const Picture picture = LoadPicture(path);
        QVERIFY2(message.isEmpty(), "loaded a file that should fail");
        QCOMPARE(picture.size(), size);
        const QImage drawn = picture.rendered(QSize(32, 24));
        QCOMPARE(drawn.size(), QSize(32, 24));
    } catch (const PictureError& error) {
        QCOMPARE(QString::fromStdString(error.what()), message);
    }
}

void TestPicture::fileSystemErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    const QString missing = m_dir.filePath("missing.png");
    const QString folder = m_dir.filePath("folder.bmp");
    QDir().mkpath(folder);
    QTest::newRow("missing file") << missing
                                  << QStringLiteral("Cannot open file \"%1\". No such file or directory")
                                         .arg(QDir::toNativeSeparators(missing));
    QTest::newRow("directory")
        << folder
        << QStringLiteral("Cannot open file \"%1\". Is a directory").arg(QDir::toNativeSeparators(folder));
    // The extension is looked at before the file.
    QTest::newRow("missing webp") << m_dir.filePath("missing.webp")
                                  << QStringLiteral("Unknown picture file extension (.webp)");
    QTest::newRow("webp") << write("photo.webp", s::Encode(s::Pattern(), "webp"))
                          << QStringLiteral("Unknown picture file extension (.webp)");
    QTest::newRow("WEBP keeps its case") << write("photo.WEBP", s::Encode(s::Pattern(), "webp"))
                                         << QStringLiteral("Unknown picture file extension (.WEBP)");
    QTest::newRow("no extension") << write("picture", s::Encode(s::Pattern(), "png"))
                                  << QStringLiteral("Unknown picture file extension (.)");
    QTest::newRow("svg") << write("drawing.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>")
                         << QStringLiteral("Unknown picture file extension (.svg)");
    // A FIFO would block the reader forever.
    const QString fifo = m_dir.filePath("pipe.bmp");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("fifo")
        << fifo
        << QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(QDir::toNativeSeparators(fifo));
}

void TestPicture::fileSystemErrors()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    try {
        LoadPicture(path);
        QFAIL("loaded");
    } catch (const PictureError& error) {
        QCOMPARE(QString::fromStdString(error.what()), message);
    }
}

void TestPicture::unreadableFile()
{
    if (::geteuid() == 0)
        QSKIP("running as root, which reads files whatever their permissions");
    const QString path = write("locked.png", s::Encode(s::Pattern(), "png"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    try {
        LoadPicture(path);
        QFAIL("loaded");
    } catch (const PictureError& error) {
        QCOMPARE(QString::fromStdString(error.what()),
            QStringLiteral("Cannot open file \"%1\". Permission denied").arg(QDir::toNativeSeparators(path)));
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestPicture::iconTakesLargestImage()
{
    LOAD_OR_FAIL(picture, write("multi.ico", s::Ico({16, 48, 32})));
    QCOMPARE(picture.size(), QSize(48, 48));
}

void TestPicture::iconEntryClaimsOtherDepth_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // An 8 x 8 bitmap of 8 bits with a four-colour table, its AND mask clear.
    s::Bytes dib;
    dib.u32(40).u32(8).u32(16).u16(1).u16(8).u32(0).u32(0).u32(0).u32(0).u32(4).u32(0);
    for (const QRgb c : s::QuadrantColors())
        dib.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c)).u8(0);
    for (int y = 7; y >= 0; --y)
        for (int x = 0; x < 8; ++x)
            dib.u8(s::Quadrant(QSize(8, 8), x, y));
    dib.zeros(4 * 8);
    const auto withEntry = [&dib](int colours, int bits) {
        QByteArray icon = s::IcoOf(dib.data(), 8);
        icon[6 + 2] = char(colours);
        qToLittleEndian<quint16>(quint16(bits), icon.data() + 6 + 6);
        return icon;
    };
    QTest::newRow("as it is") << withEntry(4, 8);
    QTest::newRow("claims 32 bits") << withEntry(0, 32);
    QTest::newRow("claims 4 bits, 16 colours") << withEntry(16, 4);
    QTest::newRow("claims 1 bit") << withEntry(2, 1);
    QTest::newRow("claims nothing") << withEntry(0, 0);
    for (const int bits : {1, 4, 8, 24}) {
        QByteArray icon = s::Ico({8});
        qToLittleEndian<quint16>(quint16(bits), icon.data() + 6 + 6);
        icon[6 + 2] = char(bits <= 8 ? 1 << bits : 0);
        QTest::addRow("32-bit bitmap, claims %d bits", bits) << icon;
    }
    for (const int bits : {1, 4, 8, 32}) {
        s::Bytes rgb;
        rgb.u32(40).u32(8).u32(16).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
        for (int y = 7; y >= 0; --y)
            for (int x = 0; x < 8; ++x) {
                const QRgb c = s::QuadrantColors()[s::Quadrant(QSize(8, 8), x, y)];
                rgb.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c));
            }
        rgb.zeros(4 * 8);
        QByteArray icon = s::IcoOf(rgb.data(), 8);
        qToLittleEndian<quint16>(quint16(bits), icon.data() + 6 + 6);
        QTest::addRow("24-bit bitmap, claims %d bits", bits) << icon;
    }
    // A PNG says its own depth too: 32-bit colour, and 8-bit with a palette.
    const QImage pattern = s::Pattern(QSize(8, 8));
    const QList<QByteArray> pngs {s::Encode(pattern.convertToFormat(QImage::Format_ARGB32), "png"),
        s::Encode(pattern.convertToFormat(QImage::Format_Indexed8), "png")};
    for (int kind = 0; kind < 2; ++kind) {
        for (const int bits : {0, 1, 8, 32}) {
            QByteArray icon = s::IcoOf(pngs[kind], 8);
            qToLittleEndian<quint16>(quint16(bits), icon.data() + 6 + 6);
            icon[6 + 2] = char(bits == 1 ? 2 : 0);
            QTest::addRow("%s PNG, claims %d bits", kind == 0 ? "32-bit" : "palette", bits) << icon;
        }
    }
}

// The bitmap's own header says how its pixels are stored; the directory's
// copy of its depth is only a hint.
void TestPicture::iconEntryClaimsOtherDepth()
{
    QFETCH(QByteArray, bytes);
    LOAD_OR_FAIL(picture, write("depth.ico", bytes));
    QCOMPARE(picture.size(), QSize(8, 8));
    const QList<QRgb> expected(s::QuadrantColors().begin(), s::QuadrantColors().end());
    const QString mismatch = QuadrantMismatch(picture, expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestPicture::iconSkipsBrokenEntries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");

    // Entries of 16, 48 and 32 pixels: directory entry i at 6 + 16 i, its bitmap at the offset it names.
    const QByteArray icon = s::Ico({16, 48, 32});
    const auto entryAt = [](int i) { return 6 + 16 * i; };
    const auto bitmapOf
        = [&icon, &entryAt](int i) { return qFromLittleEndian<quint32>(icon.constData() + entryAt(i) + 12); };

    QByteArray badPalette = icon; // 8 bits with a thousand colours: Qt's reader refuses it
    qToLittleEndian<quint16>(8, badPalette.data() + bitmapOf(1) + 14);
    qToLittleEndian<quint32>(1000, badPalette.data() + bitmapOf(1) + 32);
    QTest::newRow("largest bitmap unreadable") << badPalette << QSize(32, 32);

    QByteArray pastTheEnd = icon;
    qToLittleEndian<quint32>(0x7fff0000, pastTheEnd.data() + entryAt(1) + 12);
    QTest::newRow("largest entry past the end of the file") << pastTheEnd << QSize(32, 32);

    // Qt's reader judges a whole file by its first entry.
    QByteArray badFirst = icon;
    badFirst[entryAt(0) + 3] = 1; // reserved byte
    QTest::newRow("first entry unreadable") << badFirst << QSize(48, 48);

    QByteArray allButOne = badPalette;
    qToLittleEndian<quint32>(0x7fff0000, allButOne.data() + entryAt(2) + 12);
    QTest::newRow("only the smallest readable") << allButOne << QSize(16, 16);
}

// The largest entry that decodes is the picture, in its colours and its place.
void TestPicture::iconSkipsBrokenEntries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);

    LOAD_OR_FAIL(picture, write("broken.ico", bytes));
    QCOMPARE(picture.size(), size);
    const QList<QRgb> colours(s::QuadrantColors().begin(), s::QuadrantColors().end());
    const QString mismatch = QuadrantMismatch(picture, colours);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// Each broken entry costs a decoding attempt; a directory naming the same
// broken bitmap 65535 times is refused after a bounded number of them.
void TestPicture::iconOfManyBrokenEntriesRefusedSoon()
{
    // A 256 x 256 bitmap cut in its last row: Qt's reader reads all the others before failing.
    const QByteArray bitmap = s::Ico({256}).mid(22, 40 + 256 * 256 * 4 - 1);
    const int count = 65535;
    s::Bytes file;
    file.u16(0).u16(1).u16(count);
    const auto offset = std::uint32_t(6 + 16 * count);
    for (int i = 0; i < count; ++i)
        file.u8(0).u8(0).u8(0).u8(0).u16(1).u16(32).u32(std::uint32_t(bitmap.size())).u32(offset);
    file.raw(bitmap);

    const QString path = write("many.ico", file.data());
    QElapsedTimer timer;
    timer.start();
    QString message;
    TryLoad(path, &message);
    QCOMPARE(message, IcoInvalid);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
}

void TestPicture::tiffKinds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QRgb>>("expected");
    QTest::addColumn<int>("tolerance");

    const QString path = m_dir.filePath("kind.tif");
    const QList<QRgb> colours(s::QuadrantColors().begin(), s::QuadrantColors().end());
    const QList<QRgb> greys {Grey(0), Grey(85), Grey(170), Grey(255)};
    const QList<QRgb> bilevel {Grey(0), Grey(255), Grey(0), Grey(255)};
    const QuadrantSamples rgb {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}};
    const QuadrantSamples rgba {{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 0}}};
    const QList<QRgb> lastClear {colours[0], colours[1], colours[2], qRgba(0, 0, 0, 0)};
    const QuadrantSamples grey {{{0}, {1.0 / 3}, {2.0 / 3}, {1}}};
    const QuadrantSamples black {{{0}, {1}, {0}, {1}}}; // min-is-black
    const QuadrantSamples ink {{{1}, {0}, {1}, {0}}}; // min-is-white: 1 is black
    // Red, green, blue, and black ink at half strength for the fourth.
    const QuadrantSamples cmyk {{{0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {0, 0, 0, 0.5}}};
    const QList<QRgb> cmykColours {colours[0], colours[1], colours[2], Grey(127)};
    const auto add = [&](const char* name, const TiffKind& kind, const QuadrantSamples& samples,
                         const QList<QRgb>& expected, int tolerance = 8) {
        QTest::newRow(name) << WriteTiff(path, kind, samples) << expected << tolerance;
    };

    TiffKind bw {PHOTOMETRIC_MINISBLACK, 1, 1};
    add("1-bit", bw, black, bilevel);
    TiffKind fax {PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX3};
    add("1-bit fax group 3", fax, ink, bilevel);
    fax.faxOptions = GROUP3OPT_2DENCODING;
    add("1-bit fax group 3, 2-D", fax, ink, bilevel);
    fax = {PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4};
    add("1-bit fax group 4", fax, ink, bilevel);
    fax.lsbFirst = true;
    add("1-bit fax group 4, bits reversed", fax, ink, bilevel);
    fax = {PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTRLE};
    add("1-bit fax modified Huffman", fax, ink, bilevel);
    fax.compression = COMPRESSION_CCITTRLEW;
    add("1-bit fax modified Huffman, word-aligned", fax, ink, bilevel);
    // Fax data whose tags do not say how it is coded: the coding that reads
    // every row without a fault is taken.
    const auto faxAs = [&](const char* name, const TiffKind& kind, int tag, int value) {
        QTest::newRow(name) << WithTiffTag(WriteTiff(path, kind, ink), tag, quint32(value)) << bilevel << 8;
    };
    fax = {PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX3};
    fax.faxMode = FAXMODE_NOEOL;
    add("1-bit fax group 3 without end-of-line codes", fax, ink, bilevel);
    fax.faxMode = FAXMODE_NOEOL | FAXMODE_BYTEALIGN;
    add("1-bit fax group 3 without end-of-line codes, rows byte-aligned", fax, ink, bilevel);
    fax = {PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX3, false, false, SAMPLEFORMAT_UINT};
    fax.faxOptions = GROUP3OPT_2DENCODING;
    faxAs("1-bit fax group 3, 2-D, tagged 1-D", fax, TIFFTAG_GROUP3OPTIONS, 0);
    faxAs("1-bit fax group 3, 2-D, tagged group 4", fax, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    fax = {PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4};
    faxAs("1-bit fax group 4, tagged group 3", fax, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    faxAs("1-bit fax group 4, tagged modified Huffman", fax, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
    fax = {PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTRLE};
    faxAs("1-bit fax modified Huffman, tagged group 4", fax, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    faxAs("1-bit fax modified Huffman, tagged group 3", fax, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    fax = {PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX3};
    faxAs("1-bit fax group 3, tagged group 4", fax, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    fax = {PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4};
    fax.lsbFirst = true;
    faxAs("1-bit fax group 4, bits reversed, tagged in order", fax, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    fax = {PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX3};
    fax.faxOptions = GROUP3OPT_2DENCODING;
    fax.lsbFirst = true;
    faxAs(
        "1-bit fax group 3, 2-D, bits reversed, tagged in order", fax, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    add("2-bit grey", {PHOTOMETRIC_MINISBLACK, 2, 1}, grey, greys);
    add("4-bit grey, PackBits", {PHOTOMETRIC_MINISBLACK, 4, 1, COMPRESSION_PACKBITS}, grey, greys);
    add("4-bit palette, LZW", {PHOTOMETRIC_PALETTE, 4, 1, COMPRESSION_LZW},
        {{{0}, {1.0 / 15}, {2.0 / 15}, {3.0 / 15}}}, colours);
    add("12-bit grey", {PHOTOMETRIC_MINISBLACK, 12, 1}, grey, greys);
    add("12-bit min-is-white, LZW", {PHOTOMETRIC_MINISWHITE, 12, 1, COMPRESSION_LZW},
        {{{1}, {2.0 / 3}, {1.0 / 3}, {0}}}, greys);
    add("12-bit RGB", {PHOTOMETRIC_RGB, 12, 3}, rgb, colours);
    add("12-bit RGB, planar, tiled", {PHOTOMETRIC_RGB, 12, 3, COMPRESSION_NONE, true, true}, rgb, colours);
    add("12-bit RGBA",
        {PHOTOMETRIC_RGB, 12, 4, COMPRESSION_NONE, false, false, SAMPLEFORMAT_UINT, EXTRASAMPLE_UNASSALPHA},
        rgba, lastClear);
    TiffKind bottomUp {PHOTOMETRIC_MINISBLACK, 12, 1};
    bottomUp.orientation = ORIENTATION_BOTLEFT;
    add("12-bit grey, bottom row first", bottomUp, grey, greys);
    bottomUp.bits = 8;
    add("8-bit grey, bottom row first", bottomUp, grey, greys);
    add("16-bit grey", {PHOTOMETRIC_MINISBLACK, 16, 1}, grey, greys);
    TiffKind predicted {PHOTOMETRIC_RGB, 16, 3, COMPRESSION_LZW};
    predicted.predictor = PREDICTOR_HORIZONTAL;
    add("16-bit RGB, LZW with predictor", predicted, rgb, colours);
    add("16-bit RGB, planar, Deflate", {PHOTOMETRIC_RGB, 16, 3, COMPRESSION_ADOBE_DEFLATE, true}, rgb,
        colours);
    TiffKind bigEndian {PHOTOMETRIC_RGB, 16, 3, COMPRESSION_NONE, true, true};
    bigEndian.bigEndian = true;
    add("16-bit RGB, planar, tiled, big-endian", bigEndian, rgb, colours);
    add("16-bit RGBA, associated alpha",
        {PHOTOMETRIC_RGB, 16, 4, COMPRESSION_NONE, false, false, SAMPLEFORMAT_UINT, EXTRASAMPLE_ASSOCALPHA},
        rgba, lastClear);
    add("8-bit CMYK, planar", {PHOTOMETRIC_SEPARATED, 8, 4, COMPRESSION_NONE, true}, cmyk, cmykColours);
    add("16-bit CMYK", {PHOTOMETRIC_SEPARATED, 16, 4}, cmyk, cmykColours);
    add("16-bit CMYK, planar, LZW", {PHOTOMETRIC_SEPARATED, 16, 4, COMPRESSION_LZW, true}, cmyk, cmykColours);
    bigEndian = {PHOTOMETRIC_SEPARATED, 16, 4, COMPRESSION_NONE, false, true};
    bigEndian.bigEndian = true;
    add("16-bit CMYK, tiled, big-endian", bigEndian, cmyk, cmykColours);
    add("YCbCr, JPEG", {PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_JPEG}, rgb, colours, 24);
    add("YCbCr, JPEG, tiled", {PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_JPEG, false, true}, rgb, colours, 24);
    add("YCbCr 2x2, uncompressed", {PHOTOMETRIC_YCBCR, 8, 3},
        {{YCbCr(colours[0]), YCbCr(colours[1]), YCbCr(colours[2]), YCbCr(colours[3])}}, colours);
    add("16-bit palette", {PHOTOMETRIC_PALETTE, 16, 1}, {{{0}, {1.0 / 65535}, {2.0 / 65535}, {3.0 / 65535}}},
        colours);
    // White, black, middle grey and red; shown as a D65 screen shows them.
    add("CIELab", {PHOTOMETRIC_CIELAB, 8, 3},
        {{Lab(100, 0, 0), Lab(0, 0, 0), Lab(53.6, 0, 0), Lab(53.2, 80, 67)}},
        {Grey(255), Grey(0), Grey(128), colours[0]});
    add("half-float RGB", {PHOTOMETRIC_RGB, 16, 3, COMPRESSION_NONE, false, false, SAMPLEFORMAT_IEEEFP}, rgb,
        colours);
    add("half-float RGBA, planar",
        {PHOTOMETRIC_RGB, 16, 4, COMPRESSION_NONE, true, false, SAMPLEFORMAT_IEEEFP, EXTRASAMPLE_UNASSALPHA},
        rgba, lastClear);
    TiffKind floats {
        PHOTOMETRIC_MINISBLACK, 32, 1, COMPRESSION_ADOBE_DEFLATE, false, false, SAMPLEFORMAT_IEEEFP};
    floats.predictor = PREDICTOR_FLOATINGPOINT;
    add("32-bit float grey, Deflate with predictor", floats, grey, greys);
    add("64-bit float RGB, tiled",
        {PHOTOMETRIC_RGB, 64, 3, COMPRESSION_NONE, false, true, SAMPLEFORMAT_IEEEFP}, rgb, colours);
    add("8-bit RGB, tiled", {PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE, false, true}, rgb, colours);
    // Sizes and kinds libtiff's own conversion leaves out.
    add("2-bit RGB", {PHOTOMETRIC_RGB, 2, 3}, rgb, colours);
    add("4-bit RGB, PackBits", {PHOTOMETRIC_RGB, 4, 3, COMPRESSION_PACKBITS}, rgb, colours);
    add("4-bit RGBA (16 bits a pixel), LZW",
        {PHOTOMETRIC_RGB, 4, 4, COMPRESSION_LZW, false, false, SAMPLEFORMAT_UINT, EXTRASAMPLE_UNASSALPHA},
        rgba, lastClear);
    add("4-bit grey with alpha",
        {PHOTOMETRIC_MINISBLACK, 4, 2, COMPRESSION_NONE, false, false, SAMPLEFORMAT_UINT,
            EXTRASAMPLE_UNASSALPHA},
        {{{0, 1}, {1.0 / 3, 1}, {2.0 / 3, 1}, {1, 0}}}, {Grey(0), Grey(85), Grey(170), qRgba(0, 0, 0, 0)});
    add("24-bit RGB", {PHOTOMETRIC_RGB, 24, 3}, rgb, colours);
    TiffKind wide {PHOTOMETRIC_MINISBLACK, 24, 1, COMPRESSION_LZW};
    wide.bigEndian = true;
    add("24-bit grey, LZW, big-endian", wide, grey, greys);
    add("32-bit RGB, planar", {PHOTOMETRIC_RGB, 32, 3, COMPRESSION_NONE, true}, rgb, colours);
    add("64-bit grey", {PHOTOMETRIC_MINISBLACK, 64, 1}, grey, greys);
    wide = {PHOTOMETRIC_RGB, 64, 3, COMPRESSION_ADOBE_DEFLATE};
    wide.bigEndian = true;
    add("64-bit RGB, Deflate, big-endian", wide, rgb, colours);
    // Signed samples run from black at the most negative to white at the most positive.
    add("signed 8-bit RGB", {PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE, false, false, SAMPLEFORMAT_INT}, rgb,
        colours);
    add("signed 16-bit grey, tiled",
        {PHOTOMETRIC_MINISBLACK, 16, 1, COMPRESSION_NONE, false, true, SAMPLEFORMAT_INT}, grey, greys);
    add("signed 12-bit min-is-white",
        {PHOTOMETRIC_MINISWHITE, 12, 1, COMPRESSION_NONE, false, false, SAMPLEFORMAT_INT},
        {{{1}, {2.0 / 3}, {1.0 / 3}, {0}}}, greys);
    add("signed 32-bit RGBA",
        {PHOTOMETRIC_RGB, 32, 4, COMPRESSION_NONE, false, false, SAMPLEFORMAT_INT, EXTRASAMPLE_ASSOCALPHA},
        rgba, lastClear);
    add("24-bit float RGB", {PHOTOMETRIC_RGB, 24, 3, COMPRESSION_NONE, false, false, SAMPLEFORMAT_IEEEFP},
        rgb, colours);
    TiffKind float24 {
        PHOTOMETRIC_MINISBLACK, 24, 1, COMPRESSION_ADOBE_DEFLATE, false, false, SAMPLEFORMAT_IEEEFP};
    float24.predictor = PREDICTOR_FLOATINGPOINT;
    add("24-bit float grey, Deflate with predictor", float24, grey, greys);
    // Not with the predictor: libtiff 4.5 puts the bytes of a big-endian
    // file in its order before that predictor takes them apart, not after.
    float24.predictor = PREDICTOR_NONE;
    float24.bigEndian = true;
    add("24-bit float grey, Deflate, big-endian", float24, grey, greys);

    // Built byte by byte, as the fuzzers' seeds are, rather than by libtiff.
    const auto bytes = [](const char* name, const s::TiffLayout& layout, const QuadrantSamples& samples,
                           const QList<QRgb>& expected) {
        QTest::newRow(name) << s::TiffOf(layout, samples) << expected << 8;
    };
    bytes("12-bit RGB, planar, tiled, by bytes", {PHOTOMETRIC_RGB, 12, 3, true, 16}, rgb, colours);
    bytes("16-bit CMYK, planar, by bytes", {PHOTOMETRIC_SEPARATED, 16, 4, true}, cmyk, cmykColours);
    bytes("half-float RGBA, tiled, by bytes",
        {PHOTOMETRIC_RGB, 16, 4, false, 16, SAMPLEFORMAT_IEEEFP, EXTRASAMPLE_UNASSALPHA}, rgba, lastClear);
    bytes(
        "2-bit palette, by bytes", {PHOTOMETRIC_PALETTE, 2, 1}, {{{0}, {1.0 / 3}, {2.0 / 3}, {1}}}, colours);
}

// Each kind loads and draws every quadrant in its colour and place.
void TestPicture::tiffKinds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QRgb>, expected);
    QFETCH(int, tolerance);

    QVERIFY2(!bytes.isEmpty(), "libtiff could not write the fixture");
    const QString path = write("kind.tiff", bytes);
    LOAD_OR_FAIL(picture, path);
    QCOMPARE(picture.size(), QSize(40, 26));
    const QString mismatch = QuadrantMismatch(picture, expected, tolerance);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    // Reduced to a quarter as it is read: from the bytes in memory, and
    // strip by strip from the file, as a large file is read.
    const QSize quarter(10, 6);
    QString message;
    const Picture reduced = TryLoad(path, &message, quarter);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QImage streamedImage = picture::TiffImage(file, quarter);
    QCOMPARE(streamedImage.size(), quarter);
    const Picture streamed(streamedImage);
    QCOMPARE(reduced.size(), QSize(40, 26)); // its natural size, whatever it was decoded at
    for (const Picture* each : {&reduced, &streamed}) {
        const QString reducedMismatch = QuadrantMismatch(*each, expected, tolerance);
        QVERIFY2(reducedMismatch.isEmpty(),
            qPrintable(QStringLiteral("%1: %2").arg(each == &reduced ? "memory" : "file", reducedMismatch)));
    }
}

void TestPicture::tiffOthersRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRgb>>("expected");
    QTest::addColumn<int>("tolerance");

    const QString path = m_dir.filePath("other.tif");
    const QList<QRgb> colours(s::QuadrantColors().begin(), s::QuadrantColors().end());
    // Its last strip holds one row where the subsampling's blocks hold two.
    const QuadrantSamples ycbcr {
        {YCbCr(colours[0]), YCbCr(colours[1]), YCbCr(colours[2]), YCbCr(colours[3])}};
    QTest::newRow("YCbCr 2x2, LZW, a short last strip")
        << WriteTiff(path, {PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_LZW}, ycbcr, QSize(40, 25)) << QSize(40, 25)
        << colours << 8;
    // Writers that forget the alpha sample: a size for each colour sample only.
    const QuadrantSamples rgba {{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 0}}};
    const TiffKind rgba8 {
        PHOTOMETRIC_RGB, 8, 4, COMPRESSION_NONE, false, false, SAMPLEFORMAT_UINT, EXTRASAMPLE_UNASSALPHA};
    QTest::newRow("8-bit RGBA, BitsPerSample of three values")
        << WithTiffCount(WriteTiff(path, rgba8, rgba), TIFFTAG_BITSPERSAMPLE, 3) << QSize(40, 26)
        << QList<QRgb> {colours[0], colours[1], colours[2], qRgba(0, 0, 0, 0)} << 8;
    // A byte count that runs past the end of the file: what is there decodes whole.
    QTest::newRow("YCbCr 2x2, LZW, a last strip counted past the end") << WithLastStripPastTheEnd(
        WriteTiff(path, {PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_LZW}, ycbcr, QSize(40, 25)))
                                                                       << QSize(40, 25) << colours << 8;
    const QList<QRgb> bilevel {Grey(0), Grey(255), Grey(0), Grey(255)};
    QTest::newRow("group 4 fax, a last strip counted past the end") << WithLastStripPastTheEnd(
        WriteTiff(path, {PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4}, {{{1}, {0}, {1}, {0}}}))
                                                                    << QSize(40, 26) << bilevel << 8;
    // High dynamic range: three (or one) 16-bit signed samples in the tags,
    // tone mapped to the screen. Chroma is kept in 8 or 7 bits of u' and v',
    // which the square root of the conversion makes as much as 34 levels of
    // a dark channel in these saturated colours.
    QTest::newRow("LogLuv, three 16-bit channels")
        << WriteLogLuvTiff(path, colours, PHOTOMETRIC_LOGLUV, COMPRESSION_SGILOG, SGILOGDATAFMT_16BIT)
        << QSize(40, 26) << colours << 36;
    QTest::newRow("LogLuv of floats, 24-bit coding")
        << WriteLogLuvTiff(path, colours, PHOTOMETRIC_LOGLUV, COMPRESSION_SGILOG24, SGILOGDATAFMT_FLOAT)
        << QSize(40, 26) << colours << 36;
    const QList<QRgb> greys {Grey(32), Grey(96), Grey(160), Grey(224)};
    QTest::newRow("LogL grey") << WriteLogLuvTiff(
        path, greys, PHOTOMETRIC_LOGL, COMPRESSION_SGILOG, SGILOGDATAFMT_16BIT)
                               << QSize(40, 26) << greys << 2;
}

// Files other readers open, drawn as they draw them.
void TestPicture::tiffOthersRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QList<QRgb>, expected);
    QFETCH(int, tolerance);

    QVERIFY2(!bytes.isEmpty(), "libtiff could not write the fixture");
    LOAD_OR_FAIL(picture, write("other.tif", bytes));
    QCOMPARE(picture.size(), size);
    const QString mismatch = QuadrantMismatch(picture, expected, tolerance);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestPicture::tiffStripEndsEarly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QRgb>>("expected");

    const QString path = m_dir.filePath("short.tif");
    const QList<QRgb> colours(s::QuadrantColors().begin(), s::QuadrantColors().end());
    const QuadrantSamples rgb {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}};
    const QuadrantSamples ycbcr {
        {YCbCr(colours[0]), YCbCr(colours[1]), YCbCr(colours[2]), YCbCr(colours[3])}};
    // 40 x 32 in strips of 8 rows; the last strip keeps part of its data.
    const auto cut = [&](const char* name, TiffKind kind, const QuadrantSamples& samples, double keep = 0.5) {
        kind.rowsPerStrip = 8;
        QTest::newRow(name) << WithLastStripShortened(WriteTiff(path, kind, samples, QSize(40, 32)), keep)
                            << colours;
    };
    cut("YCbCr 2x2, LZW", {PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_LZW}, ycbcr);
    cut("YCbCr 2x2, uncompressed", {PHOTOMETRIC_YCBCR, 8, 3}, ycbcr);
    cut("8-bit RGB, LZW", {PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW}, rgb);
    cut("8-bit RGB, uncompressed", {PHOTOMETRIC_RGB, 8, 3}, rgb);
    cut("12-bit RGB, LZW", {PHOTOMETRIC_RGB, 12, 3, COMPRESSION_LZW}, rgb);
    cut("16-bit RGB, planar, Deflate", {PHOTOMETRIC_RGB, 16, 3, COMPRESSION_ADOBE_DEFLATE, true}, rgb, 0.7);
    // Its strips after its directory, as some writers place them, and the
    // file cut 80 bytes into the last strip's 240: a strip that runs past the end.
    const QByteArray whole = s::TiffOf({PHOTOMETRIC_RGB, 8, 3}, rgb, QSize(40, 32));
    QTest::newRow("8-bit RGB, uncompressed, the file ends in its last strip")
        << Truncated(whole, whole.size() - 80) << colours;
}

// A strip whose data ends early is drawn as far as it decodes, and the rows
// it lacks are white; the strips before it are whole.
void TestPicture::tiffStripEndsEarly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QRgb>, expected);

    QVERIFY2(!bytes.isEmpty(), "libtiff could not write the fixture");
    const QString path = write("short.tiff", bytes);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    LOAD_OR_FAIL(picture, path);
    const QImage streamed = picture::TiffImage(file, QSize(40, 32));
    for (const QImage& image : {picture.rendered(QSize(40, 32)), streamed}) {
        const char* from = &image == &streamed ? "file" : "memory";
        QCOMPARE(image.size(), QSize(40, 32));
        // The first two rows of the last strip are there, its last row is not.
        for (const int x : {2, 18, 22, 37}) {
            for (const int y : {2, 13, 17, 23, 24, 25}) {
                const QRgb wanted = expected[s::Quadrant(QSize(40, 32), x, y)];
                QVERIFY2(Near(image.pixel(x, y), wanted, 24),
                    qPrintable(QStringLiteral("%1: (%2,%3) is %4, expected %5")
                                   .arg(from)
                                   .arg(x)
                                   .arg(y)
                                   .arg(Describe(image.pixel(x, y)), Describe(wanted))));
            }
            QVERIFY2(Near(image.pixel(x, 31), qRgb(255, 255, 255)),
                qPrintable(
                    QStringLiteral("%1: (%2,31) is %3").arg(from).arg(x).arg(Describe(image.pixel(x, 31)))));
        }
    }
}

void TestPicture::pngKinds_data()
{
    QTest::addColumn<PngKind>("kind");
    QTest::addColumn<QList<QRgb>>("expected");

    const QList<QRgb> colours(s::QuadrantColors().begin(), s::QuadrantColors().end());
    const QList<QRgb> lastClear {colours[0], colours[1], colours[2], qRgba(0, 0, 0, 0)};
    const QList<QRgb> greys {Grey(0), Grey(85), Grey(170), Grey(255)};
    const QList<QRgb> greysLastClear {Grey(0), Grey(85), Grey(170), qRgba(0, 0, 0, 0)};
    QTest::newRow("rgb 8") << PngKind {PNG_COLOR_TYPE_RGB, 8} << colours;
    QTest::newRow("rgb 16") << PngKind {PNG_COLOR_TYPE_RGB, 16} << colours;
    QTest::newRow("rgba 8") << PngKind {PNG_COLOR_TYPE_RGBA, 8, false, true} << lastClear;
    QTest::newRow("rgba 16") << PngKind {PNG_COLOR_TYPE_RGBA, 16, false, true} << lastClear;
    QTest::newRow("grey 8") << PngKind {PNG_COLOR_TYPE_GRAY, 8} << greys;
    QTest::newRow("grey 16") << PngKind {PNG_COLOR_TYPE_GRAY, 16} << greys;
    QTest::newRow("grey 2 with a clear level")
        << PngKind {PNG_COLOR_TYPE_GRAY, 2, false, true} << greysLastClear;
    QTest::newRow("grey and alpha 8")
        << PngKind {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, true} << greysLastClear;
    QTest::newRow("palette 2 with a clear entry")
        << PngKind {PNG_COLOR_TYPE_PALETTE, 2, false, true} << lastClear;
    QTest::newRow("palette 8") << PngKind {PNG_COLOR_TYPE_PALETTE, 8} << colours;
    QTest::newRow("rgb 8 interlaced") << PngKind {PNG_COLOR_TYPE_RGB, 8, true} << colours;
    QTest::newRow("rgba 16 interlaced") << PngKind {PNG_COLOR_TYPE_RGBA, 16, true, true} << lastClear;
}

// Each kind draws every quadrant in its colour and place, read whole and
// reduced to a quarter as it is read.
void TestPicture::pngKinds()
{
    QFETCH(PngKind, kind);
    QFETCH(QList<QRgb>, expected);

    const QByteArray bytes = WritePng(kind, QSize(40, 26));
    QVERIFY2(!bytes.isEmpty(), "libpng could not write the fixture");
    const QString path = write("kind.png", bytes);
    for (const QSize drawn : {QSize(), QSize(1080, 722), QSize(10, 6)}) {
        QString message;
        const Picture picture = TryLoad(path, &message, drawn);
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(picture.size(), QSize(40, 26));
        const QString mismatch = QuadrantMismatch(picture, expected);
        QVERIFY2(mismatch.isEmpty(),
            qPrintable(
                QStringLiteral("drawn at %1 x %2: %3").arg(drawn.width()).arg(drawn.height()).arg(mismatch)));
    }
}

void TestPicture::largePicturesReducedAsRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    // 48 MB each at four bytes a pixel, small on disk, one colour a quadrant.
    const QSize large(4000, 3000);
    QTest::newRow("png") << "large.png" << WritePng(PngKind {PNG_COLOR_TYPE_RGB, 8}, large);
    QTest::newRow("png of 16 bits") << "large16.png" << WritePng(PngKind {PNG_COLOR_TYPE_RGBA, 16}, large);
    // Too large to hold whole as its passes come (64 MB): reduced from the last pass.
    QTest::newRow("png interlaced") << "large-interlaced.png"
                                    << WritePng(PngKind {PNG_COLOR_TYPE_RGB, 8, true}, QSize(4200, 4000));
    QTest::newRow("tiff") << "large.tif"
                          << WriteTiff(m_dir.filePath("large-source.tif"),
                                 {PHOTOMETRIC_RGB, 8, 3, COMPRESSION_ADOBE_DEFLATE},
                                 {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}}, large);
    QTest::newRow("jpeg") << "large.jpg" << s::JpegQuadrants(large, {.subsampled = true, .quality = 90});
}

// A picture far larger than it is drawn is decoded at the drawn size: the
// memory taken is that of the drawn size, and no more of the file is held.
void TestPicture::largePicturesReducedAsRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);

    QVERIFY2(!bytes.isEmpty(), "could not write the fixture");
    const QString path = write(name, bytes);
    const qint64 peakBefore = PeakMemory();
    QString message;
    const Picture picture = TryLoad(path, &message, Canvas);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    const QList<QRgb> colours(s::QuadrantColors().begin(), s::QuadrantColors().end());
    const QString mismatch = QuadrantMismatch(picture, colours);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // Whole, the picture would take 48 MB or more; drawn, 3 MB.
    const qint64 grown = PeakMemory() - peakBefore;
    QVERIFY2(grown < 24 * 1024 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 bytes").arg(grown)));
}

// libtiff's complaints about a broken file stay out of the terminal.
void TestPicture::tiffDecoderKeepsQuiet()
{
    QByteArray garbled = WriteTiff(m_dir.filePath("lzw.tif"), {PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW},
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}});
    QVERIFY(!garbled.isEmpty());
    garbled.replace(8, 16, QByteArray(16, '\xff'));
    const QString path = write("garbled.tif", garbled);

    QTemporaryFile captured;
    QVERIFY(captured.open());
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(captured.handle(), STDERR_FILENO);
    QString message;
    TryLoad(path, &message);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);

    QCOMPARE(message, TiffInvalid);
    QCOMPARE(QString::fromLocal8Bit(captured.readAll()), QString());
}

void TestPicture::bmpRunLengthJumps_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("topDown");

    // Stored rows: three literal pixels (index 1, 2, 3) and a run of three
    // of index 1; a jump two columns right and one row on, passing over the
    // rest of that row; two pixels of index 3; six of index 2, then the end.
    const QByteArray rle8("\x00\x03\x01\x02\x03\x00\x03\x01\x00\x00"
                          "\x00\x02\x02\x01\x02\x03\x00\x00\x06\x02\x00\x01",
        22);
    const QByteArray rle4("\x00\x03\x12\x30\x03\x11\x00\x00"
                          "\x00\x02\x02\x01\x02\x33\x00\x00\x06\x22\x00\x01",
        20);
    QTest::newRow("rle8") << 8 << rle8 << false;
    QTest::newRow("rle8 top-down") << 8 << rle8 << true;
    QTest::newRow("rle4") << 4 << rle4 << false;
    QTest::newRow("rle4 top-down") << 4 << rle4 << true;
}

// Literal runs, jumps and an early end of bitmap put each pixel in its
// place, whichever way the rows are stored; passed-over pixels take the
// table's first colour.
void TestPicture::bmpRunLengthJumps()
{
    QFETCH(int, bits);
    QFETCH(QByteArray, stream);
    QFETCH(bool, topDown);

    const QRgb w = qRgb(255, 255, 255);
    const QRgb r = qRgb(255, 0, 0);
    const QRgb g = qRgb(0, 255, 0);
    const QRgb b = qRgb(0, 0, 255);
    s::Bytes file;
    file.u8('B').u8('M').u32(0).u32(0).u32(14 + 40 + 16);
    file.u32(40).u32(6).u32(topDown ? -4 : 4).u16(1).u16(bits).u32(bits == 8 ? 1 : 2);
    file.u32(std::uint32_t(stream.size())).u32(0).u32(0).u32(4).u32(0);
    for (const QRgb c : {w, r, g, b})
        file.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c)).u8(0);
    file.raw(stream);
    const QList<QList<QRgb>> stored {
        {r, g, b, r, r, r}, {w, w, w, w, w, w}, {w, w, b, b, w, w}, {g, g, g, g, g, g}};

    LOAD_OR_FAIL(picture, write("jumps.bmp", file.data()));
    QCOMPARE(picture.size(), QSize(6, 4));
    const QImage image = picture.rendered(Canvas);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const QPoint middle((2 * x + 1) * Canvas.width() / 12, (2 * y + 1) * Canvas.height() / 8);
            const QRgb expected = stored[topDown ? y : 3 - y][x];
            QVERIFY2(Near(image.pixel(middle), expected),
                qPrintable(QStringLiteral("(%1,%2) is %3, expected %4")
                               .arg(x)
                               .arg(y)
                               .arg(Describe(image.pixel(middle)), Describe(expected))));
        }
    }
}

void TestPicture::bmpAlphaMask_data()
{
    QTest::addColumn<quint32>("alphaMask");
    QTest::addColumn<QRgb>("fourth"); // the bottom right quadrant, whose alpha bytes are 0

    QTest::newRow("with alpha mask") << quint32(0xFF000000) << qRgba(0, 0, 0, 0);
    QTest::newRow("without alpha mask") << quint32(0) << s::QuadrantColors()[3];
}

// A 56-byte header's alpha mask decides whether the fourth byte is alpha.
void TestPicture::bmpAlphaMask()
{
    QFETCH(quint32, alphaMask);
    QFETCH(QRgb, fourth);

    const QSize size(6, 4);
    QByteArray bytes = s::BmpWithMasksInHeader({56, 32, 3, false}, size, alphaMask);
    const auto pixels = qFromLittleEndian<quint32>(bytes.constData() + 10);
    for (int row = 0; row < 2; ++row) // bottom-up: the first rows are the bottom ones
        for (int x = 3; x < 6; ++x)
            bytes[pixels + row * 24 + x * 4 + 3] = 0;

    LOAD_OR_FAIL(picture, write("alpha.bmp", bytes));
    const QList<QRgb> expected {
        s::QuadrantColors()[0], s::QuadrantColors()[1], s::QuadrantColors()[2], fourth};
    const QString mismatch = QuadrantMismatch(picture, expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestPicture::pngHugeChunkRefusedAtOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // libpng allocates a text chunk's claimed length before reading it.
    for (const char* type : {"tEXt", "zTXt", "iTXt", "IDAT", "prIv"})
        QTest::addRow("%s after the header", type) << PngWithHugeChunk(type, false);
    QTest::newRow("tEXt after the pixels") << PngWithHugeChunk("tEXt", true);
}

// A chunk longer than the rest of the file is refused before any decoding:
// no time spent, no memory taken.
void TestPicture::pngHugeChunkRefusedAtOnce()
{
    QFETCH(QByteArray, bytes);

    const QString path = write("huge-chunk.png", bytes);
    qint64 fastest = std::numeric_limits<qint64>::max();
    const qint64 peakBefore = PeakMemory();
    for (int attempt = 0; attempt < 3; ++attempt) {
        QElapsedTimer timer;
        timer.start();
        QString message;
        TryLoad(path, &message);
        fastest = std::min(fastest, timer.elapsed());
        QCOMPARE(message, PngInvalid);
    }
    QVERIFY2(fastest < 50, qPrintable(QStringLiteral("took %1 ms").arg(fastest)));
    const qint64 grown = PeakMemory() - peakBefore;
    QVERIFY2(grown < 50 * 1024 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 bytes").arg(grown)));
}

void TestPicture::metafilesKeepTheirMargins_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPoint>("margin");
    QTest::addColumn<QPoint>("inside");

    // The drawing is a red rectangle 10% in from each side of the placeable box.
    QTest::newRow("wmf") << "m.wmf" << s::Wmf() << QPoint(4, 4) << QPoint(48, 24);
    s::WmfShape shifted {200, 300, 1200, 800, 1000, 300, 400, 1100, 700};
    QTest::newRow("wmf box not at origin") << "s.wmf" << s::Wmf(shifted) << QPoint(4, 4) << QPoint(48, 24);
    // The frame is 100 x 50 pixels; the ink covers 10..89 x 10..39.
    QTest::newRow("emf") << "m.emf" << s::Emf() << QPoint(4, 4) << QPoint(50, 25);
}

void TestPicture::metafilesKeepTheirMargins()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QPoint, margin);
    QFETCH(QPoint, inside);

    LOAD_OR_FAIL(picture, write(name, bytes));
    const QImage image = picture.rendered(picture.size());
    QCOMPARE(image.size(), picture.size());
    QCOMPARE(qAlpha(image.pixel(margin)), 0);
    QVERIFY2(Near(image.pixel(inside), qRgb(255, 0, 0)), qPrintable(Describe(image.pixel(inside))));
    // Far corner: still margin, so the box was not cropped to the ink.
    const QPoint corner(image.width() - 1 - margin.x(), image.height() - 1 - margin.y());
    QCOMPARE(qAlpha(image.pixel(corner)), 0);

    // Stretched to another aspect ratio, the drawing follows.
    const QImage tall = picture.rendered(QSize(30, 300));
    QCOMPARE(tall.size(), QSize(30, 300));
    QCOMPARE(qAlpha(tall.pixel(1, 5)), 0);
    QVERIFY(Near(tall.pixel(15, 150), qRgb(255, 0, 0)));
}

void TestPicture::rasterStretchesWithoutKeepingAspect()
{
    LOAD_OR_FAIL(picture, write("stretch.png", s::Encode(s::Pattern(QSize(2, 2)), "png")));
    const QImage image = picture.rendered(QSize(20, 200));
    QCOMPARE(image.size(), QSize(20, 200));
    QVERIFY(Near(image.pixel(1, 1), s::QuadrantColors()[0]));
    QVERIFY(Near(image.pixel(18, 1), s::QuadrantColors()[1]));
    QVERIFY(Near(image.pixel(1, 198), s::QuadrantColors()[2]));
    QVERIFY(Near(image.pixel(18, 198), s::QuadrantColors()[3]));
    // Smooth scaling blends neighbours in the middle.
    const QRgb middle = image.pixel(10, 1);
    QVERIFY(qRed(middle) > 40 && qGreen(middle) > 40);
}

void TestPicture::paintDrawsOnlyInsideTarget()
{
    for (const QString& name : {QStringLiteral("p.png"), QStringLiteral("p.wmf")}) {
        const QByteArray bytes = name.endsWith("png") ? s::Encode(s::Pattern(), "png") : s::Wmf();
        LOAD_OR_FAIL(picture, write(name, bytes));
        QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        picture.paint(painter, QRectF(20, 30, 50, 40));
        painter.end();
        QCOMPARE(canvas.pixel(10, 10), qRgb(255, 255, 255));
        QCOMPARE(canvas.pixel(90, 90), qRgb(255, 255, 255));
        QVERIFY2(canvas.pixel(45, 50) != qRgb(255, 255, 255), qPrintable(name));
    }
}

void TestPicture::nullPicture()
{
    const Picture picture;
    QVERIFY(picture.isNull());
    QVERIFY(!picture.isVector());
    QCOMPARE(picture.rendered(QSize(5, 7)).size(), QSize(5, 7));
    QVERIFY(Picture::fromSvg("not svg", QSize(10, 10)).isNull());
    const Picture svg
        = Picture::fromSvg("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='6'/>", QSize());
    QVERIFY(svg.isVector());
    QCOMPARE(svg.size(), QSize(8, 6));
}

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
