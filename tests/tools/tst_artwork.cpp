// Checks the committed artwork: file formats byte by byte, the look that the
// program relies on, and that the generator still makes exactly these files.

#include "GlyphSet.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <cmath>
#include <cstdint>
#include <set>

namespace {

const QString ResourceDir = QStringLiteral(NERUMBO_RESOURCES);

// Every glyph with a picture: the whole alphabet but the blank.
QStringList GlyphNamesWithPictures()
{
    QStringList names;
    for (std::size_t i = 0; i < nerumbo::GlyphCount; ++i) {
        const auto id = static_cast<nerumbo::GlyphId>(i);
        if (id == nerumbo::GlyphId::spazio)
            continue;
        const std::string_view name = nerumbo::GlyphName(id);
        names << QString::fromLatin1(name.data(), qsizetype(name.size()));
    }
    return names;
}

const QStringList GlyphNames = GlyphNamesWithPictures();

constexpr std::array<std::array<int, 3>, 16> WindowsPalette {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {128, 128, 128},
    {192, 192, 192},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::uint32_t U16(const QByteArray& b, qsizetype at)
{
    return static_cast<std::uint8_t>(b[at])
        | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8;
}

std::uint32_t U32(const QByteArray& b, qsizetype at)
{
    return U16(b, at) | U16(b, at + 2) << 16;
}

std::uint32_t BigU32(const QByteArray& b, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

struct PngHeader {
    bool valid = false;
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
};

PngHeader ReadPngHeader(const QByteArray& bytes)
{
    PngHeader h;
    if (bytes.size() < 33 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR"
        || BigU32(bytes, 8) != 13)
        return h;
    h.valid = true;
    h.width = BigU32(bytes, 16);
    h.height = BigU32(bytes, 20);
    h.bitDepth = static_cast<std::uint8_t>(bytes[24]);
    h.colourType = static_cast<std::uint8_t>(bytes[25]);
    h.interlace = static_cast<std::uint8_t>(bytes[28]);
    return h;
}

QStringList FilesUnder(const QString& root)
{
    QStringList files;
    for (const char* sub : {"glyphs", "papyrus", "icons"}) {
        QDirIterator it(QDir(root).filePath(QLatin1String(sub)), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

} // namespace

class ArtworkTest : public QObject {
    Q_OBJECT

private slots:
    void glyphSetIsComplete();
    void glyphBitmap_data();
    void glyphBitmap();
    void glyphVector_data();
    void glyphVector();
    void papyrus_data();
    void papyrus();
    void shownTexture_data();
    void shownTexture();
    void iconPng_data();
    void iconPng();
    void iconIco();
    void iconSvg();
    void generatorReproducesCommittedFiles();
};

void ArtworkTest::glyphSetIsComplete()
{
    QStringList expected;
    for (const QString& name : GlyphNames)
        expected << name + QStringLiteral(".bmp");
    expected.sort();
    QStringList found = QDir(ResourceDir + QStringLiteral("/glyphs")).entryList(QDir::Files);
    found.sort();
    // The blank cell has no picture, so there is no spazio.bmp.
    QCOMPARE(found, expected);

    expected.replaceInStrings(QStringLiteral(".bmp"), QStringLiteral(".svg"));
    found = QDir(ResourceDir + QStringLiteral("/glyphs/vector")).entryList(QDir::Files);
    found.sort();
    QCOMPARE(found, expected);
}

void ArtworkTest::glyphBitmap_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : GlyphNames)
        QTest::newRow(qPrintable(name)) << name;
}

void ArtworkTest::glyphBitmap()
{
    QFETCH(QString, name);
    const QByteArray b = ReadAll(ResourceDir + QStringLiteral("/glyphs/%1.bmp").arg(name));
    QVERIFY2(b.size() >= 54, "missing or truncated");

    // BITMAPFILEHEADER
    QCOMPARE(b.left(2), QByteArray("BM"));
    QCOMPARE(U32(b, 2), static_cast<std::uint32_t>(b.size()));
    const std::uint32_t pixelOffset = U32(b, 10);
    // BITMAPINFOHEADER
    QCOMPARE(U32(b, 14), 40u);
    QCOMPARE(U32(b, 18), 40u);
    QCOMPARE(U32(b, 22), 40u); // positive: rows stored bottom-up
    QCOMPARE(U16(b, 26), 1u);
    QCOMPARE(U16(b, 28), 4u);
    QCOMPARE(U32(b, 30), 0u); // BI_RGB
    const std::uint32_t coloursUsed = U32(b, 46);
    QVERIFY(coloursUsed == 0 || coloursUsed == 16);

    // The palette follows the 40-byte header as blue, green, red, reserved.
    QCOMPARE(pixelOffset, 14u + 40u + 16u * 4u);
    for (int i = 0; i < 16; ++i) {
        const qsizetype at = 54 + 4 * i;
        const std::array<int, 3> rgb {static_cast<std::uint8_t>(b[at + 2]),
            static_cast<std::uint8_t>(b[at + 1]), static_cast<std::uint8_t>(b[at])};
        QVERIFY2(rgb == WindowsPalette[static_cast<std::size_t>(i)],
            qPrintable(QStringLiteral("palette entry %1").arg(i)));
    }

    constexpr int rowBytes = 20; // 40 pixels of 4 bits, already a multiple of 4
    QCOMPARE(static_cast<qsizetype>(pixelOffset + rowBytes * 40), b.size());
    std::array<std::array<int, 40>, 40> index {}; // [y][x], y = 0 at the top
    for (int row = 0; row < 40; ++row) {
        for (int x = 0; x < 40; ++x) {
            const auto byte = static_cast<std::uint8_t>(b[pixelOffset + row * rowBytes + x / 2]);
            index[static_cast<std::size_t>(39 - row)][static_cast<std::size_t>(x)]
                = x % 2 == 0 ? byte >> 4 : byte & 0xF;
        }
    }

    QCOMPARE(index[39][0], 15); // bottom-left is the transparent colour
    int black = 0;
    QList<QPoint> silver;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const int v = index[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            QVERIFY2(v == 0 || v == 15 || v == 8,
                qPrintable(QStringLiteral("index %1 at %2,%3").arg(v).arg(x).arg(y)));
            if (v == 8)
                silver << QPoint(x, y);
            if (v != 0)
                continue;
            ++black;
            // A black pixel without a black neighbour is a speck, not a stroke.
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && x + dx >= 0 && x + dx < 40 && y + dy >= 0 && y + dy < 40
                        && index[static_cast<std::size_t>(y + dy)][static_cast<std::size_t>(x + dx)] == 0)
                        ++neighbours;
            QVERIFY2(neighbours > 0, qPrintable(QStringLiteral("stray pixel at %1,%2").arg(x).arg(y)));
        }
    }
    QVERIFY2(black >= 40, "too little drawn to be a glyph");
    QVERIFY2(black <= 40 * 40 / 3, "more ink than line art");
    if (name == QLatin1String("r")) {
        QCOMPARE(silver.size(), 1);
        QVERIFY2(silver[0].x() >= 20 && silver[0].y() >= 20,
            "the silver pixel belongs to the curl at the lower right");
    } else {
        QVERIFY(silver.isEmpty());
    }
}

void ArtworkTest::glyphVector_data()
{
    glyphBitmap_data();
}

// The vector file is the drawing the bitmap is reduced from, so rendered at
// the bitmap's size it must land on nearly the same pixels.
void ArtworkTest::glyphVector()
{
    QFETCH(QString, name);
    const QByteArray svg = ReadAll(ResourceDir + QStringLiteral("/glyphs/vector/%1.svg").arg(name));
    QSvgRenderer renderer(svg);
    QVERIFY2(renderer.isValid(), "does not parse");
    QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 40, 40));
    QCOMPARE(renderer.defaultSize(), QSize(40, 40));

    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&painter);
    painter.end();
    image = image.convertToFormat(QImage::Format_ARGB32);

    const QImage bitmap(ResourceDir + QStringLiteral("/glyphs/%1.bmp").arg(name));
    QCOMPARE(bitmap.size(), QSize(40, 40));
    int clear = 0, differing = 0, decisive = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const QRgb px = image.pixel(x, y);
            if (qAlpha(px) > 0 && (qRed(px) | qGreen(px) | qBlue(px)) != 0)
                QFAIL(qPrintable(QStringLiteral("colour %1 at %2,%3").arg(px, 8, 16).arg(x).arg(y)));
            clear += qAlpha(px) == 0;
            const bool vectorInk = qAlpha(px) >= 128;
            const bool bitmapInk = bitmap.pixel(x, y) == qRgb(0, 0, 0);
            differing += vectorInk != bitmapInk;
            // Pixels near half coverage may fall either way; these may not.
            decisive += bitmapInk ? qAlpha(px) < 64 : qAlpha(px) > 191;
        }
    }
    QCOMPARE(qAlpha(image.pixel(0, 39)), 0);
    QVERIFY2(clear >= 40 * 40 / 2, "the ground must be transparent");
    // Shifted by a single pixel, every glyph differs in dozens of places.
    QVERIFY2(decisive <= 2, qPrintable(QStringLiteral("%1 pixels clearly differ").arg(decisive)));
    QVERIFY2(differing <= 16, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
}

void ArtworkTest::papyrus_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("average");
    QTest::newRow("main") << "main.png" << QSize(1280, 768) << QColor(233, 205, 149);
    QTest::newRow("chart") << "chart.png" << QSize(1080, 718) << QColor(233, 205, 148);
}

void ArtworkTest::papyrus()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QColor, average);
    const QByteArray bytes = ReadAll(ResourceDir + QStringLiteral("/papyrus/") + file);
    const PngHeader h = ReadPngHeader(bytes);
    QVERIFY(h.valid);
    QCOMPARE(static_cast<int>(h.width), size.width());
    QCOMPARE(static_cast<int>(h.height), size.height());
    QCOMPARE(h.bitDepth, 8);
    QCOMPARE(h.colourType, 6);

    const QImage image = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), size);
    double sum[3] = {0, 0, 0};
    double lumaSum = 0, lumaSquares = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                QFAIL(qPrintable(QStringLiteral("alpha %1 at %2,%3").arg(qAlpha(line[x])).arg(x).arg(y)));
            sum[0] += qRed(line[x]);
            sum[1] += qGreen(line[x]);
            sum[2] += qBlue(line[x]);
            const double luma = qGray(line[x]);
            lumaSum += luma;
            lumaSquares += luma * luma;
        }
    }
    const double n = static_cast<double>(image.width()) * image.height();
    const int wanted[3] = {average.red(), average.green(), average.blue()};
    for (int c = 0; c < 3; ++c)
        QVERIFY2(std::abs(sum[c] / n - wanted[c]) <= 4.0,
            qPrintable(QStringLiteral("channel %1 averages %2").arg(c).arg(sum[c] / n)));
    // Fibres, not a flat fill.
    const double spread = std::sqrt(lumaSquares / n - (lumaSum / n) * (lumaSum / n));
    QVERIFY2(spread >= 3.0, qPrintable(QStringLiteral("brightness spread only %1").arg(spread)));
}

void ArtworkTest::shownTexture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("texture");
    QTest::addColumn<QSize>("size");
    QTest::newRow("main") << "main@1080x722.rgb32"
                          << "main.png" << QSize(1080, 722);
    QTest::newRow("chart") << "chart@325x447.rgb32"
                           << "chart.png" << QSize(325, 447);
}

// The copy shown at start-up is read as bare pixels, so its form is all that
// says what the bytes mean: it must be the texture brought to that size,
// opaque, in the byte order the program copies it in.
void ArtworkTest::shownTexture()
{
    QFETCH(QString, file);
    QFETCH(QString, texture);
    QFETCH(QSize, size);
    const QByteArray bytes = ReadAll(ResourceDir + QStringLiteral("/papyrus/") + file);
    QCOMPARE(bytes.size(), qsizetype(size.width()) * size.height() * 4);
    const QImage source = QImage(ResourceDir + QStringLiteral("/papyrus/") + texture)
                              .convertToFormat(QImage::Format_RGB32)
                              .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(source.size(), size);
    double difference[3] = {0, 0, 0};
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const std::uint32_t stored = U32(bytes, (qsizetype(y) * size.width() + x) * 4);
            if (stored >> 24 != 0xFF)
                QFAIL(qPrintable(QStringLiteral("not opaque at %1,%2").arg(x).arg(y)));
            const QRgb wanted = source.pixel(x, y);
            difference[0] += std::abs(int((stored >> 16) & 0xFF) - qRed(wanted));
            difference[1] += std::abs(int((stored >> 8) & 0xFF) - qGreen(wanted));
            difference[2] += std::abs(int(stored & 0xFF) - qBlue(wanted));
        }
    }
    // Resampled by another filter, so close on average, not pixel for pixel;
    // red and blue swapped, a row skipped or a mirrored picture are far off.
    const double n = double(size.width()) * size.height();
    for (int c = 0; c < 3; ++c)
        QVERIFY2(difference[c] / n <= 6.0,
            qPrintable(QStringLiteral("channel %1 differs by %2 on average").arg(c).arg(difference[c] / n)));
}

void ArtworkTest::iconPng_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 128})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void ArtworkTest::iconPng()
{
    QFETCH(int, size);
    const QByteArray bytes = ReadAll(ResourceDir + QStringLiteral("/icons/nerumbo-%1.png").arg(size));
    const PngHeader h = ReadPngHeader(bytes);
    QVERIFY(h.valid);
    QCOMPARE(static_cast<int>(h.width), size);
    QCOMPARE(static_cast<int>(h.height), size);
    QCOMPARE(h.colourType, 6);

    // A drawing with a see-through surround, neither blank nor a solid square.
    const QImage image = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_ARGB32);
    int opaque = 0, clear = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int a = qAlpha(image.pixel(x, y));
            opaque += a == 255;
            clear += a == 0;
        }
    }
    QVERIFY(opaque >= size * size / 3);
    QVERIFY(clear > 0);
}

void ArtworkTest::iconIco()
{
    const QByteArray ico = ReadAll(ResourceDir + QStringLiteral("/icons/nerumbo.ico"));
    QVERIFY(ico.size() > 6);
    QCOMPARE(U16(ico, 0), 0u);
    QCOMPARE(U16(ico, 2), 1u);
    const int count = static_cast<int>(U16(ico, 4));
    QCOMPARE(count, 4);
    QCOMPARE(ico.size() > 6 + 16 * count, true);

    std::set<int> sizes;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * i;
        const int w
            = static_cast<std::uint8_t>(ico[entry]) == 0 ? 256 : static_cast<std::uint8_t>(ico[entry]);
        const int hgt = static_cast<std::uint8_t>(ico[entry + 1]) == 0
            ? 256
            : static_cast<std::uint8_t>(ico[entry + 1]);
        QCOMPARE(w, hgt);
        sizes.insert(w);
        const std::uint32_t length = U32(ico, entry + 8), offset = U32(ico, entry + 12);
        QVERIFY(offset + length <= static_cast<std::uint32_t>(ico.size()));
        const QByteArray data = ico.mid(offset, length);

        // Each entry must show the same pixels as the PNG of that size.
        const QImage png = QImage(ResourceDir + QStringLiteral("/icons/nerumbo-%1.png").arg(w))
                               .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(png.width(), w);
        if (data.startsWith("\x89PNG")) {
            QCOMPARE(QImage::fromData(data, "PNG").convertToFormat(QImage::Format_ARGB32), png);
            continue;
        }
        QCOMPARE(U32(data, 0), 40u);
        QCOMPARE(static_cast<int>(U32(data, 4)), w);
        QCOMPARE(static_cast<int>(U32(data, 8)), 2 * w); // colour rows and mask rows
        QCOMPARE(U16(data, 14), 32u);
        const int maskRow = ((w + 31) / 32) * 4;
        QCOMPARE(data.size(), static_cast<qsizetype>(40 + w * w * 4 + maskRow * w));
        for (int y = 0; y < w; ++y) {
            for (int x = 0; x < w; ++x) {
                const qsizetype at = 40 + (static_cast<qsizetype>(w - 1 - y) * w + x) * 4;
                const QRgb stored
                    = qRgba(static_cast<std::uint8_t>(data[at + 2]), static_cast<std::uint8_t>(data[at + 1]),
                        static_cast<std::uint8_t>(data[at]), static_cast<std::uint8_t>(data[at + 3]));
                if (stored != png.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("size %1 differs at %2,%3").arg(w).arg(x).arg(y)));
                const auto maskByte
                    = static_cast<std::uint8_t>(data[40 + w * w * 4 + (w - 1 - y) * maskRow + x / 8]);
                const bool masked = (maskByte & (0x80 >> (x % 8))) != 0;
                QCOMPARE(masked, qAlpha(stored) == 0);
            }
        }
    }
    QCOMPARE(sizes, (std::set<int> {16, 32, 48, 128}));
}

void ArtworkTest::iconSvg()
{
    QSvgRenderer renderer(ResourceDir + QStringLiteral("/icons/nerumbo.svg"));
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBox(), QRect(0, 0, 128, 128));
}

void ArtworkTest::generatorReproducesCommittedFiles()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess generator;
    generator.start(QStringLiteral(NERUMBO_ARTGEN), {out.path()});
    QVERIFY(generator.waitForFinished(300000));
    QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
    QVERIFY2(generator.exitCode() == 0, generator.readAllStandardError().constData());

    const QStringList made = FilesUnder(out.path());
    QCOMPARE(made, FilesUnder(ResourceDir));
    for (const QString& file : made) {
        const QByteArray fresh = ReadAll(QDir(out.path()).filePath(file));
        const QByteArray committed = ReadAll(QDir(ResourceDir).filePath(file));
        QVERIFY2(fresh == committed, qPrintable(file + QStringLiteral(" differs; rerun nerumbo_artgen")));
    }
}

QTEST_MAIN(ArtworkTest)
#include "tst_artwork.moc"
