// A decode asked to stop ends soon, whatever path its rows take: the window
// that waits for it may be closing.
#include "JpegSamples.h"
#include "LargePng.h"
#include "Picture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <tiffio.h>

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <thread>
#include <vector>

using nerumbo::DecodeCancelled;
using nerumbo::LoadPicture;

namespace {

// make() names each file after the kind's number: Png gives 0.png and PngInterlaced 1.png, so
// kinds that share an extension keep separate files. Two rows of one kind share a name, and the
// later one writes over the earlier.
enum class Kind {
    Png,
    PngInterlaced,
    TiffRgb, // through libtiff's RGBA interface
    TiffFloat, // through the sample reader
    Bmp,
    BmpRle8,
    Jpeg, // scaled in the DCT, rows to the reducer
    JpegProgressive, // every scan read before the first row
};

// A non-zero result tells libtiff that the message has been dealt with, so it does not go on to
// the global handler and the test's output stays clear of it.
int QuietTiff(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Uncompressed, 16 rows a strip: RGB of 8 bits, or grey of 32-bit floats.
bool WriteTiff(const QString& path, QSize size, bool floats)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietTiff, nullptr);
    TIFF* tiff = TIFFOpenExt(QFile::encodeName(path).constData(), "w", options);
    // The options serve only the open call, so they are freed before its result is looked at and a
    // failed open leaks nothing.
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return false;
    const int samples = floats ? 1 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(size.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(size.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, floats ? 32 : 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, floats ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, floats ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // At 16 rows a strip, 4000 rows make 250 strips and 3000 rows make 188, the last one half
    // full.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<std::uint8_t> bytes(std::size_t(size.width()) * 3);
    std::vector<float> levels(std::size_t(size.width()));
    bool written = true;
    for (int y = 0; y < size.height() && written; ++y) {
        for (int x = 0; x < size.width(); ++x) {
            bytes[std::size_t(x) * 3] = std::uint8_t(x);
            bytes[std::size_t(x) * 3 + 1] = std::uint8_t(y);
            bytes[std::size_t(x) * 3 + 2] = std::uint8_t(x + y);
            levels[std::size_t(x)] = float((x + y) % 256) / 255.0f;
        }
        // libtiff works out how many bytes to take from the tags set above, so the buffer must
        // match them: 4000 floats are 16000 bytes, 6000 RGB pixels 18000.
        void* row = floats ? static_cast<void*>(levels.data()) : static_cast<void*>(bytes.data());
        written = TIFFWriteScanline(tiff, row, std::uint32_t(y), 0) == 1;
    }
    // Closing writes the directory that makes the file readable, and it frees the handle after a
    // failed row too.
    TIFFClose(tiff);
    return written;
}

// Writes the low size bytes of value, least significant first: 24 in two bytes becomes 18 00 in
// hex. The array must already reach at + size.
void PutLe(QByteArray& bytes, qsizetype at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// Bottom-up 24-bit, or 8-bit through a grey palette in runs of 64 pixels.
bool WriteBmp(const QString& path, QSize size, bool runLength)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const int width = size.width();
    const qsizetype palette = runLength ? 256 * 4 : 0;
    QByteArray header(14 + 40 + palette, '\0');
    header[0] = 'B';
    header[1] = 'M';
    // The pixels start right after header and palette: at byte 54 for 24 bits, at 54 + 1024 = 1078
    // with the palette.
    PutLe(header, 10, std::uint32_t(header.size()), 4);
    PutLe(header, 14, 40, 4);
    PutLe(header, 18, std::uint32_t(width), 4);
    PutLe(header, 22, std::uint32_t(size.height()), 4);
    PutLe(header, 26, 1, 2);
    PutLe(header, 28, runLength ? 8 : 24, 2);
    PutLe(header, 30, runLength ? 1 : 0, 4);
    for (int i = 0; i < (runLength ? 256 : 0); ++i)
        PutLe(header, 54 + i * 4, std::uint32_t(i * 0x010101), 4);
    if (file.write(header) != header.size())
        return false;
    // Rounded up, so a last, shorter run covers the remainder: 6000 pixels take 94 runs, 93 of 64
    // and one of 48.
    const int runs = (width + 63) / 64;
    // Uncompressed rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as
    // 16.
    QByteArray row(runLength ? runs * 2 + 2 : (width * 3 + 3) / 4 * 4, '\0');
    for (int y = 0; y < size.height(); ++y) {
        if (runLength) {
            for (int run = 0; run < runs; ++run) {
                // The count stays between 1 and 64. A zero here would be read as an escape, not as
                // a run.
                row[run * 2] = char(std::min(64, width - run * 64));
                row[run * 2 + 1] = char(run + y);
            }
            // The last two bytes stay zero: the end of the line.
        } else {
            for (int x = 0; x < width; ++x) {
                row[x * 3] = char(x);
                row[x * 3 + 1] = char(y);
                row[x * 3 + 2] = char(x + y);
            }
        }
        if (file.write(row) != row.size())
            return false;
    }
    return !runLength || file.write(QByteArray("\0\1", 2)) == 2; // end of bitmap
}

} // namespace

// QFETCH and addColumn keep the value in the test table by its metatype. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Kind)

class TestDecodeCancel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void stopsSoon_data();
    void stopsSoon();

private:
    QString make(Kind kind, QSize size);

    QTemporaryDir m_dir;
};

void TestDecodeCancel::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestDecodeCancel::make(Kind kind, QSize size)
{
    const char* extension = kind == Kind::Png || kind == Kind::PngInterlaced ? "png"
        : kind == Kind::TiffRgb || kind == Kind::TiffFloat                   ? "tif"
        : kind == Kind::Jpeg || kind == Kind::JpegProgressive                ? "jpg"
                                                                             : "bmp";
    const QString path = m_dir.filePath(QStringLiteral("%1.%2").arg(int(kind)).arg(extension));
    bool written = false;
    switch (kind) {
    case Kind::Png:
    case Kind::PngInterlaced:
        written = WriteLargePng(path, size.width(), size.height(), kind == Kind::PngInterlaced);
        break;
    case Kind::TiffRgb:
    case Kind::TiffFloat: written = WriteTiff(path, size, kind == Kind::TiffFloat); break;
    case Kind::Bmp:
    case Kind::BmpRle8: written = WriteBmp(path, size, kind == Kind::BmpRle8); break;
    case Kind::Jpeg:
    case Kind::JpegProgressive: {
        const QByteArray bytes = nerumbo::samples::JpegQuadrants(
            size, {.subsampled = true, .progressive = kind == Kind::JpegProgressive, .quality = 90});
        QFile file(path);
        written = !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        break;
    }
    }
    // An empty path stands for any failure to write, and stopsSoon() checks for it before
    // decoding.
    return written ? path : QString();
}

void TestDecodeCancel::stopsSoon_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QSize>("size");

    // Each large enough that reading it is long beside starting and ending
    // a thread; the sizes pick the decoder's paths.
    QTest::newRow("png, inflated on a second thread") << Kind::Png << QSize(6000, 4000);
    QTest::newRow("interlaced png, held whole") << Kind::PngInterlaced << QSize(3000, 3000);
    // This row and the one above differ only in size, 18 million pixels against 9 million.
    // Changing either may send both down the same path.
    QTest::newRow("interlaced png, reduced from its last pass") << Kind::PngInterlaced << QSize(6000, 3000);
    QTest::newRow("tiff read strip by strip from the file") << Kind::TiffRgb << QSize(6000, 4000);
    QTest::newRow("tiff of floats, from memory") << Kind::TiffFloat << QSize(4000, 3000);
    QTest::newRow("bitmap") << Kind::Bmp << QSize(6000, 4000);
    QTest::newRow("run-length bitmap") << Kind::BmpRle8 << QSize(6000, 4000);
    QTest::newRow("jpeg") << Kind::Jpeg << QSize(8000, 6000);
    QTest::newRow("progressive jpeg, its scans read") << Kind::JpegProgressive << QSize(6000, 4000);
}

// Stopped a third of the way through, the decode ends with DecodeCancelled in
// far less time than the rest would take. Other work on the machine stretches
// either time at random, so the best of three tries counts: a decode that
// does not stop fails every one.
void TestDecodeCancel::stopsSoon()
{
    QFETCH(Kind, kind);
    QFETCH(QSize, size);
    // Smaller than each picture in the table, so the decoder has rows to reduce.
    const QSize drawn(800, 600);

    const QString path = make(kind, size);
    QVERIFY(!path.isEmpty());
    enum class End { Picture, Cancelled, Error };
    QString failure;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QElapsedTimer clock;
        clock.start();
        // Timed afresh in each attempt, so the cancelled run is compared with a whole decode made
        // under much the same load.
        const nerumbo::Picture whole = LoadPicture(path, drawn);
        const std::chrono::nanoseconds full(clock.nsecsElapsed());
        QCOMPARE(whole.size(), size);

        // Written by the decoding thread and read only after join(), which orders the two, so it
        // needs no lock.
        End end = End::Error;
        std::stop_source stop;
        // An exception that left the thread's function would end the whole program, hence the
        // final catch of everything.
        std::thread decode([&] {
            try {
                LoadPicture(path, drawn, stop.get_token());
                end = End::Picture;
            } catch (const DecodeCancelled&) {
                end = End::Cancelled;
            } catch (...) {
                end = End::Error;
            }
        });
        // With a whole decode of 600 ms, the stop comes after 200 ms. About 400 ms of work remain
        // then, and the decode must end within 150 ms.
        std::this_thread::sleep_for(full / 3);
        // Restarted before the request, so the time measured includes the request, the decoder's
        // reaction and the end of the thread.
        clock.restart();
        stop.request_stop();
        decode.join();
        const std::chrono::nanoseconds stopping(clock.nsecsElapsed());

        if (end == End::Cancelled && stopping < full / 4)
            return;
        // A later attempt replaces the message, so a failing row reports its third try.
        failure = end != End::Cancelled ? QStringLiteral("the decode ended without being cancelled")
                                        : QStringLiteral("%1 ms to stop, %2 ms for the whole decode")
                                              .arg(stopping.count() / 1e6)
                                              .arg(full.count() / 1e6);
    }
    QFAIL(qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestDecodeCancel)
#include "tst_decodecancel.moc"
