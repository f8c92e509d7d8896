#include "Picture.h"
#include "PictureSamples.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(nerumbo::samples::BmpShape)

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

/// Loads a file; on failure returns a null picture and the message.
Picture TryLoad(const QString& path, QString* message)
{
    try {
        return LoadPicture(path);
    } catch (const PictureError& error) {
        *message = QString::fromStdString(error.what());
        return {};
    }
}

} // namespace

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
    void metafilesKeepTheirMargins_data();
    void metafilesKeepTheirMargins();
    void rasterStretchesWithoutKeepingAspect();
    void paintDrawsOnlyInsideTarget();
    void nullPicture();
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
    // The extension is compared without regard to case.
    QTest::newRow("PNG") << "b.PNG" << s::Encode(pattern, "png") << QSize(6, 4) << false;
    QTest::newRow("Gif") << "b.Gif" << s::Gif() << QSize(6, 4) << false;
    QTest::newRow("BMP") << "b.BMP" << s::Encode(pattern, "bmp") << QSize(6, 4) << false;
    QTest::newRow("TIFF") << "c.TIFF" << s::Tiff() << QSize(6, 4) << false;
    QTest::newRow("WMF") << "b.WMF" << s::Wmf() << QSize(96, 48) << true;
    QTest::newRow("EMF") << "b.EMF" << s::Emf() << QSize(100, 50) << true;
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
    add("v4 32 bitfields", 108, 32, 3, false);
    add("v4 16 bitfields", 108, 16, 3, false);
    add("v5 32 bitfields", 124, 32, 3, false);
    add("v5 24", 124, 24, 0, false);
}

// Each variant loads with its colours in place, and loses its last byte to
// become an error rather than a picture with a black row.
void TestPicture::bmpVariants()
{
    QFETCH(s::BmpShape, shape);
    const QSize size(6, 4);
    const QByteArray bytes = s::Bmp(shape, size);

    LOAD_OR_FAIL(picture, write("v.bmp", bytes));
    const QImage image = picture.rendered(size);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QVERIFY2(Near(image.pixel(x, y), s::BmpColor(shape, size, x, y)),
                qPrintable(QStringLiteral("(%1,%2) is %3").arg(x).arg(y).arg(Describe(image.pixel(x, y)))));

    // Run-length data may lose its end-of-bitmap marker and still be whole:
    // cut into the last row instead.
    const qsizetype lastBytes = shape.compression == 1 || shape.compression == 2 ? 3 : 1;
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
    QByteArray rle = s::Bmp({40, 8, 1, false});
    QTest::newRow("bmp rle8 cut in its last row") << "t.bmp" << Truncated(rle, rle.size() - 3) << BmpInvalid;
    QTest::newRow("bmp rle8 without end markers") << "t.bmp" << Truncated(rle, rle.size() - 4) << BmpInvalid;
    QByteArray farOffset = s::Bmp({40, 24, 0, false});
    farOffset.replace(10, 4, QByteArray("\xff\xff\x00\x00", 4));
    QTest::newRow("bmp pixels past the end") << "t.bmp" << farOffset << BmpInvalid;

    // Headers that claim 60000 x 60000 pixels: refused, never allocated.
    const QSize huge(60000, 60000);
    QByteArray hugeBmp = s::Bmp({40, 24, 0, false});
    hugeBmp.replace(18, 8, QByteArray("\x60\xea\x00\x00\x60\xea\x00\x00", 8));
    QTest::newRow("bmp 60000x60000") << "h.bmp" << hugeBmp << BmpInvalid;
    QTest::newRow("png 60000x60000") << "h.png" << s::PngHeaderOnly(huge) << PngInvalid;
    QTest::newRow("gif 60000x60000") << "h.gif" << s::Gif(QSize(6, 4), huge) << GifInvalid;
    QByteArray hugeGifFrame = s::Gif();
    hugeGifFrame.replace(6, 4, QByteArray("\x60\xea\x60\xea", 4));
    hugeGifFrame.replace(13 + 12 + 5, 4, QByteArray("\x60\xea\x60\xea", 4));
    QTest::newRow("gif frame 60000x60000") << "h.gif" << hugeGifFrame << GifInvalid;
    QTest::newRow("ico holding a png of 60000x60000")
        << "h.ico" << s::IcoOf(s::PngHeaderOnly(huge), 0) << IcoInvalid;
    QTest::newRow("tiff 60000x60000") << "h.tiff" << s::Tiff(QSize(6, 4), huge) << TiffInvalid;
    QTest::newRow("wmf 60000x60000") << "h.wmf" << s::Wmf({-30000, -30000, 30000, 30000, 96, 0, 0, 100, 100})
                                     << WmfInvalid;
    s::EmfShape hugeEmf;
    hugeEmf.frameRight = hugeEmf.frameBottom = 60000 * 2540 / 96;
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
void TestPicture::fuzzFindings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message"); // empty: loads and draws
    QTest::addColumn<QSize>("size");

    // RLE8 pixels naming colours past a four-entry palette: read past Qt's colour table when drawn.
    QTest::newRow("bmp index past the palette") << "rle8-index-past-palette.bmp" << QString() << QSize(6, 4);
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
    QTest::newRow("missing jpg") << m_dir.filePath("missing.jpg")
                                 << QStringLiteral("Unknown picture file extension (.jpg)");
    QTest::newRow("jpg") << write("photo.jpg", s::Encode(s::Pattern(), "jpg"))
                         << QStringLiteral("Unknown picture file extension (.jpg)");
    QTest::newRow("JPG keeps its case") << write("photo.JPG", s::Encode(s::Pattern(), "jpg"))
                                        << QStringLiteral("Unknown picture file extension (.JPG)");
    QTest::newRow("no extension") << write("picture", s::Encode(s::Pattern(), "png"))
                                  << QStringLiteral("Unknown picture file extension ()");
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
