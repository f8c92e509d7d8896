// Saving the papyrus as PNG, SVG and PDF: what the screen shows, through the
// print's own drawing, and nothing lost when a save fails.

#include "Application.h"
#include "CreateWindows.h"
#include "GlyphCheck.h"
#include "PaintPapyrus.h"
#include "PapyrusExport.h"
#include "PapyrusWindow.h"
#include "PdfCheck.h"
#include "Picture.h"
#include "PictureSamples.h"
#include "PngEncoder.h"
#include "Printing.h"
#include "TextWindow.h"

#include "BackgroundView.h"
#include "StandInFonts.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using nerumbo::Error;
using nerumbo::ImageFormat;
using nerumbo::PapyrusWindow;

namespace {

QImage Rgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The PDF's first page rendered to exactly `size` pixels.
QImage RenderPdf(const QString& pdf, QSize size)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        {"-scale-to-x", QString::number(size.width()), "-scale-to-y", QString::number(size.height()), "-f",
            "1", "-l", "1", "-singlefile", "-png", pdf, prefix});
    if (!render.waitForFinished(120000) || render.exitCode() != 0)
        return {};
    return Rgb(QImage(prefix + QStringLiteral(".png")));
}

QImage RenderSvg(const QString& svg, QSize size)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(), QSizeF(size)));
    return image;
}

// Mean difference of grey levels over a rectangle of two images.
double MeanDifference(const QImage& a, const QImage& b, const QRect& area)
{
    qint64 total = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            total += std::abs(qGray(p[x]) - qGray(q[x]));
    }
    return double(total) / (double(area.width()) * area.height());
}

// Writes fail once a file passes `bytes`, as on a full disk, until destroyed.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

constexpr QSize Client(1080, 722);

// Pixels of every value, the same each run.
QImage Noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, 0xff000000u | random.bounded(0x1000000u));
    return image;
}

// One row whose stored bytes (each the difference from the pixel to its
// left) have counts in the Fibonacci sequence: 1 for the end of the block,
// 1 for the row's filter byte, then 2, 3, 5, ... for the values 10 to 25.
// Huffman's code for such counts is 17 bits deep, beyond deflate's 15.
QImage FibonacciRow()
{
    QByteArray differences;
    qsizetype previous = 1, count = 2;
    for (char value = 10; value < 26; ++value) {
        differences.append(QByteArray(count, value));
        const qsizetype next = previous + count;
        previous = count;
        count = next;
    }
    // Whole pixels; the last run takes the extra bytes.
    differences.append(QByteArray((3 - differences.size() % 3) % 3, char(25)));
    QImage image(int(differences.size() / 3), 1, QImage::Format_RGB888);
    uchar* row = image.scanLine(0);
    for (qsizetype i = 0; i < differences.size(); ++i)
        row[i] = uchar(differences[i] + (i >= 3 ? row[i - 3] : 0));
    return image;
}

// The SVG drawn by librsvg, as most programs outside Qt draw it, on white.
QImage RenderSvgWithLibrsvg(const QString& svg, QSize size)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("rsvg.png"));
    QProcess render;
    render.start(QStringLiteral("rsvg-convert"),
        {"-w", QString::number(size.width()), "-h", QString::number(size.height()), "-b", "white", "-o", out,
            svg});
    if (!render.waitForFinished(120000) || render.exitCode() != 0)
        return {};
    return Rgb(QImage(out));
}

// A photo: smooth light and shade under a fine grain, every colour different.
QImage Photo(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double u = double(x) / size.width();
            const double v = double(y) / size.height();
            const int grain = int(random.bounded(7)) - 3;
            const int light = int(120 + 90 * std::sin(5 * u + 3 * v) * std::cos(4 * v)) + grain;
            line[x] = qRgb(std::clamp(light + 30, 0, 255), std::clamp(light, 0, 255),
                std::clamp(int(200 - 120 * v) + grain, 0, 255));
        }
    }
    return image;
}

// Four flat colours, one quadrant transparent: a drawing, not a photo.
QImage FewColoursWithTransparency(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int quadrant = (y >= size.height() / 2 ? 2 : 0) + (x >= size.width() / 2 ? 1 : 0);
            const QRgb colours[4]
                = {qRgb(200, 40, 40), qRgb(40, 160, 60), qRgb(30, 60, 200), qRgba(0, 0, 0, 0)};
            image.setPixel(x, y, colours[quadrant]);
        }
    return image;
}

QByteArray PngChunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type) + data;
    nerumbo::samples::Bytes chunk;
    chunk.be32(std::uint32_t(data.size())).raw(body).be32(nerumbo::samples::Crc32(body));
    return chunk.data();
}

// One pixel of one colour, with text chunks whose keywords libpng refuses
// to write again: a picture copied as it was read could not be stored.
QByteArray PixelWithMalformedText(QRgb colour)
{
    nerumbo::samples::Bytes header;
    header.be32(1).be32(1).u8(8).u8(2).u8(0).u8(0).u8(0);
    const QByteArray row
        = QByteArray(1, '\0') + char(qRed(colour)) + char(qGreen(colour)) + char(qBlue(colour));
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += PngChunk("IHDR", header.data());
    for (const QByteArray& text : {QByteArray("no separator"), QByteArray("\0empty keyword", 14),
             QByteArray(" leading\0space", 15), QByteArray("trailing \0space", 16),
             QByteArray("double  space\0x", 15), QByteArray("control\x01\0x", 10)})
        png += PngChunk("tEXt", text);
    png += PngChunk("IDAT", qCompress(row).mid(4)); // without Qt's length prefix: a zlib stream
    png += PngChunk("IEND", {});
    return png;
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void pngAtScreenScaleIsTheGrab_data();
    void pngAtScreenScaleIsTheGrab();
    void pngAtTwiceDrawsFromVectorsAndSource();
    void pngEncoderKeepsEveryPixel_data();
    void pngEncoderKeepsEveryPixel();
    void vectorFilesMatchThePng_data();
    void vectorFilesMatchThePng();
    void svgKeepsVectors_data();
    void svgKeepsVectors();
    void pdfPageIsTheClientArea();
    void failedSaveLeavesFilesAlone_data();
    void failedSaveLeavesFilesAlone();
    void backgroundsEmbeddedAsDrawn_data();
    void backgroundsEmbeddedAsDrawn();
    void everyPictureTypeInEveryOutput_data();
    void everyPictureTypeInEveryOutput();

private:
    std::unique_ptr<PapyrusWindow> m_papyrus;
    QTemporaryDir m_dir;
    QString m_sample;
};

void TestExport::initTestCase()
{
    nerumbo::RegisterStandInFonts(); // as the program does at start
    QVERIFY(m_dir.isValid());
    m_papyrus = nerumbo::CreateWindows();
    m_papyrus->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_papyrus.get()));
    QCOMPARE(m_papyrus->devicePixelRatioF(), 1.0);
    m_sample = m_papyrus->textWindow()->text();
}

void TestExport::init()
{
    m_papyrus->resize(Client);
    m_papyrus->showPapyrus();
    m_papyrus->background()->setSource(QStringLiteral(":/papyrus/main.png"));
    m_papyrus->translate(m_sample);
}

void TestExport::pngAtScreenScaleIsTheGrab_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("background");
    QTest::addColumn<QSize>("size");
    QTest::newRow("sample on the papyrus") << QString() << true << Client;
    QTest::newRow("sample without background") << QString() << false << Client;
    QTest::newRow("empty papyrus") << "" << true << Client;
    QTest::newRow("resized window") << "Ciao Roma" << true << QSize(500, 300);
}

void TestExport::pngAtScreenScaleIsTheGrab()
{
    QFETCH(QString, text);
    QFETCH(bool, background);
    QFETCH(QSize, size);
    m_papyrus->resize(size);
    if (!text.isNull())
        m_papyrus->translate(text);
    m_papyrus->background()->setVisible(background);

    const QImage shown = Rgb(m_papyrus->grab().toImage());
    QCOMPARE(shown.size(), size);
    QCOMPARE(Rgb(nerumbo::PapyrusImage(m_papyrus->scene(), 1)), shown);

    const QString file = m_dir.filePath(QStringLiteral("screen.png"));
    nerumbo::SavePapyrus(m_papyrus->scene(), file, ImageFormat::Png, 1);
    QCOMPARE(Rgb(QImage(file)), shown);
}

void TestExport::pngAtTwiceDrawsFromVectorsAndSource()
{
    m_papyrus->translate(QStringLiteral("a"));
    const QString file = m_dir.filePath(QStringLiteral("twice.png"));
    nerumbo::SavePapyrus(m_papyrus->scene(), file, ImageFormat::Png);
    const QImage saved = Rgb(QImage(file));
    QCOMPARE(saved.size(), Client * 2);
    // The file says 192 dots per inch, so it prints at the window's size.
    QCOMPARE(qRound(saved.dotsPerMeterX() * 0.0254), 192);

    // The background is the source picture stretched to the full size, not
    // the screen's copy enlarged.
    // A strip between two rules, below the glyph.
    const QRect strip(316, 100, 88, 1300);
    const QImage source = Rgb(m_papyrus->background()->picture().rendered(Client * 2)).copy(strip);
    QVERIFY(glyphcheck::MaxDifference(saved.copy(strip), source) <= 2);

    // On white, the glyph and the separators are their vector drawings.
    m_papyrus->hidePapyrus();
    const QImage plain = Rgb(nerumbo::PapyrusImage(m_papyrus->scene(), 2));
    const QImage cell = plain.copy(2, 0, 80, 80);
    QVERIFY(glyphcheck::MaxDifference(cell, glyphcheck::VectorOnWhite(nerumbo::GlyphId::a, 80)) <= 2);
    QVERIFY(glyphcheck::UnevenBlocks(cell) > 20);
    // A rule's rounded end is smooth too; its middle is solid black.
    const QImage ruleEnd = plain.copy(88, 16, 8, 8);
    QVERIFY(glyphcheck::Greys(ruleEnd) >= 2);
    QCOMPARE(plain.pixel(91, 700), qRgb(0, 0, 0));
}

void TestExport::pngEncoderKeepsEveryPixel_data()
{
    QTest::addColumn<QImage>("image");
    QImage white(64, 64, QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage gradient(300, 200, QImage::Format_ARGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            gradient.setPixel(x, y, qRgba(x % 256, y, (x * y) % 256, x % 7 == 0 ? 0 : 255));
    QTest::newRow("one pixel") << Noise({1, 1});
    QTest::newRow("narrower than the vector step") << Noise({2, 5});
    QTest::newRow("odd width, vector step and tail") << Noise({37, 9});
    QTest::newRow("one column") << Noise({1, 300});
    QTest::newRow("one long row") << Noise({2000, 1});
    QTest::newRow("more than one block") << Noise({700, 100});
    QTest::newRow("one colour") << white;
    QTest::newRow("gradients, alpha dropped") << gradient;
    QTest::newRow("codes longer than 15 bits flattened") << FibonacciRow();
}

void TestExport::pngEncoderKeepsEveryPixel()
{
    QFETCH(QImage, image);
    image.setDotsPerMeterX(7559);
    image.setDotsPerMeterY(3780);
    const QByteArray png = nerumbo::EncodePng(image);
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    // Read back by Qt's own reader (libpng and zlib, which check every CRC
    // and checksum).
    QImage back;
    QVERIFY(back.loadFromData(png, "PNG"));
    QCOMPARE(back.format(), QImage::Format_RGB32);
    QCOMPARE(back.dotsPerMeterX(), 7559);
    QCOMPARE(back.dotsPerMeterY(), 3780);
    QImage expected = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(expected.scanLine(y));
        for (int x = 0; x < expected.width(); ++x)
            line[x] |= 0xff000000u;
    }
    QCOMPARE(back, expected);
}

void TestExport::vectorFilesMatchThePng_data()
{
    QTest::addColumn<ImageFormat>("format");
    QTest::addColumn<bool>("background");
    QTest::newRow("SVG on the papyrus") << ImageFormat::Svg << true;
    QTest::newRow("SVG on white") << ImageFormat::Svg << false;
    QTest::newRow("PDF on the papyrus") << ImageFormat::Pdf << true;
    QTest::newRow("PDF on white") << ImageFormat::Pdf << false;
}

void TestExport::vectorFilesMatchThePng()
{
    QFETCH(ImageFormat, format);
    QFETCH(bool, background);
    m_papyrus->background()->setVisible(background);

    const QImage png = Rgb(nerumbo::PapyrusImage(m_papyrus->scene(), 2));
    const QString file = m_dir.filePath(QStringLiteral("match.") + nerumbo::ImageExtension(format));
    nerumbo::SavePapyrus(m_papyrus->scene(), file, format);
    const QImage rendered
        = format == ImageFormat::Svg ? RenderSvg(file, png.size()) : RenderPdf(file, png.size());
    QCOMPARE(rendered.size(), png.size());

    // Each renderer smooths edges its own way (poppler's strokes come out a
    // little bolder), but the background, the rules and every glyph must be
    // where the PNG has them: the faintest glyph, "g", differs from an empty
    // cell by over 10 grey levels on the papyrus.
    const double overall = MeanDifference(rendered, png, png.rect());
    QVERIFY2(overall < 3, qPrintable(QString::number(overall)));
    for (const nerumbo::PlacedCell& cell : m_papyrus->cells()) {
        const QRect area(cell.Position.Left * 2, cell.Position.Top * 2, 80, 80);
        const double difference = MeanDifference(rendered, png, area);
        QVERIFY2(difference < 8, qPrintable(QStringLiteral("cell %1: %2").arg(cell.Index).arg(difference)));
    }
}

void TestExport::svgKeepsVectors_data()
{
    QTest::addColumn<QString>("background"); // "texture", "metafile" or "off"
    QTest::addColumn<int>("images");
    QTest::newRow("texture embedded as a picture") << "texture" << 1;
    QTest::newRow("metafile kept as vectors") << "metafile" << 0;
    QTest::newRow("no background") << "off" << 0;
}

void TestExport::svgKeepsVectors()
{
    QFETCH(QString, background);
    QFETCH(int, images);
    if (background == QLatin1String("off"))
        m_papyrus->hidePapyrus();
    if (background == QLatin1String("metafile"))
        m_papyrus->background()->setPicture(nerumbo::Picture::fromSvg(
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
            R"(<rect width="20" height="10" fill="#c8a060"/><circle cx="10" cy="5" r="4" fill="#806030"/></svg>)",
            QSize(20, 10)));
    m_papyrus->translate(QStringLiteral("aba"));

    const QString file = m_dir.filePath(QStringLiteral("vectors.svg"));
    nerumbo::SavePapyrus(m_papyrus->scene(), file, ImageFormat::Svg);
    const QString svg = QString::fromUtf8(ReadAll(file));
    QCOMPARE(svg.count(QStringLiteral("<image")), images);
    QVERIFY(svg.contains(QStringLiteral("viewBox=\"0 0 1080 722\"")));
    // Each glyph drawn once, used by each of its cells with the letter as title.
    QCOMPARE(svg.count(QStringLiteral("id=\"g-a\"")), 1);
    QCOMPARE(svg.count(QStringLiteral("id=\"g-b\"")), 1);
    QCOMPARE(svg.count(QStringLiteral("<use ")), 3);
    QCOMPARE(svg.count(QStringLiteral("<title>a</title>")), 2);
    QCOMPARE(svg.count(QStringLiteral("<title>b</title>")), 1);
    // The twenty rules as rounded rectangles.
    QCOMPARE(svg.count(QStringLiteral(" rx=\"")), 20);
    // Sized to the client area at 96 dpi: 1080 px is 285.75 mm.
    QVERIFY(svg.contains(QStringLiteral("width=\"285.75mm\"")));
    QSvgRenderer renderer(file);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 1080, 722));
}

void TestExport::pdfPageIsTheClientArea()
{
    const QString file = m_dir.filePath(QStringLiteral("page.pdf"));
    nerumbo::SavePapyrus(m_papyrus->scene(), file, ImageFormat::Pdf);
    QCOMPARE(pdfcheck::PageCount(file), 1);
    // 1080 × 722 pixels at 96 per inch are 810 × 541.5 points; PDF pages from
    // Qt come in whole points.
    QVERIFY2(pdfcheck::PdfInfo(file).contains(QStringLiteral("Page size:       810 x 542 pts")),
        qPrintable(pdfcheck::PdfInfo(file)));
    // No margin: the papyrus reaches every edge of the page.
    const QImage page = pdfcheck::RenderFirstPage(file, 96);
    const QRect ink = pdfcheck::InkBounds(page);
    QCOMPARE(ink, page.rect());
}

void TestExport::failedSaveLeavesFilesAlone_data()
{
    QTest::addColumn<QString>("name"); // in the test folder
    QTest::addColumn<ImageFormat>("format");
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QByteArray>("before"); // the file's bytes before; empty for no file
    QTest::addColumn<QString>("reason");

    QTest::newRow("no such folder") << "nessuna/papiro.png" << ImageFormat::Png << false << QByteArray()
                                    << "la cartella non esiste.";
    QTest::newRow("a folder by that name") << "cartella.svg" << ImageFormat::Svg << false << QByteArray()
                                           << QString::fromUtf8("è una cartella.");
    // The file size limit stands in for a full disk: the write stops short.
    const QString tooLarge = QStringLiteral("il file è troppo grande.");
    QTest::newRow("disk full, PNG") << "pieno.png" << ImageFormat::Png << true << QByteArray("old png")
                                    << tooLarge;
    QTest::newRow("disk full, SVG") << "pieno.svg" << ImageFormat::Svg << true << QByteArray("old svg")
                                    << tooLarge;
    QTest::newRow("disk full, PDF") << "pieno.pdf" << ImageFormat::Pdf << true << QByteArray("old pdf")
                                    << tooLarge;
}

void TestExport::failedSaveLeavesFilesAlone()
{
    QFETCH(QString, name);
    QFETCH(ImageFormat, format);
    QFETCH(bool, diskFull);
    QFETCH(QByteArray, before);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (name.startsWith(QLatin1String("cartella")))
        QVERIFY(QDir(dir.path()).mkdir(name));
    if (!before.isEmpty())
        QVERIFY(WriteAll(path, before));
    const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QString message;
    try {
        const std::unique_ptr<FullDisk> full = diskFull ? std::make_unique<FullDisk>(4096) : nullptr;
        nerumbo::SavePapyrus(m_papyrus->scene(), path, format);
    } catch (const Error& error) {
        message = QString::fromUtf8(error.what());
    }
    const QString start = QStringLiteral("Impossibile salvare l'immagine in \"%1\": ").arg(path);
    QVERIFY2(message.startsWith(start), qPrintable(message));
    QCOMPARE(message.mid(start.size()), reason);
    // The old file as it was, and no half-written one beside it.
    if (!before.isEmpty())
        QCOMPARE(ReadAll(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
}

int main(int argc, char** argv)
{
    nerumbo::Application app(argc, argv);
    TestExport test;
    return QTest::qExec(&test, argc, argv);
}

void TestExport::backgroundsEmbeddedAsDrawn_data()
{
    QTest::addColumn<QString>("kind"); // "texture", "photo" or "drawing"
    QTest::addColumn<QString>("mime");
    QTest::addColumn<int>("maxSvgKilobytes");
    // At its own size (less than twice the window's), as JPEG: a fifth of
    // its palette PNG, and as faithful to the eye.
    QTest::newRow("standard texture") << "texture"
                                      << "image/jpeg" << 400;
    QTest::newRow("photo larger than drawn") << "photo"
                                             << "image/jpeg" << 3072;
    QTest::newRow("transparent drawing of few colours") << "drawing"
                                                        << "image/png" << 3072;
}

// The background is embedded once, at twice the client area (no larger than
// the picture), as JPEG when it is a photo and PNG otherwise; the file stays
// small, and librsvg, Qt Svg and poppler draw what the PNG export shows.
void TestExport::backgroundsEmbeddedAsDrawn()
{
    QFETCH(QString, kind);
    QFETCH(QString, mime);
    QFETCH(int, maxSvgKilobytes);
    if (kind == QLatin1String("photo"))
        m_papyrus->background()->setPicture(nerumbo::Picture(Photo(QSize(2400, 1600))));
    else if (kind == QLatin1String("drawing"))
        m_papyrus->background()->setPicture(nerumbo::Picture(FewColoursWithTransparency(QSize(2400, 1600))));

    const QImage png = Rgb(nerumbo::PapyrusImage(m_papyrus->scene(), 2));
    const QString svgFile = m_dir.filePath(QStringLiteral("embedded.svg"));
    const QString pdfFile = m_dir.filePath(QStringLiteral("embedded.pdf"));
    nerumbo::SavePapyrus(m_papyrus->scene(), svgFile, ImageFormat::Svg);
    nerumbo::SavePapyrus(m_papyrus->scene(), pdfFile, ImageFormat::Pdf);

    const QByteArray svg = ReadAll(svgFile);
    QVERIFY2(
        svg.size() <= maxSvgKilobytes * 1024, qPrintable(QStringLiteral("SVG of %1 bytes").arg(svg.size())));
    QVERIFY2(ReadAll(pdfFile).size() <= 3 * 1024 * 1024, "PDF over 3 MB");
    QCOMPARE(svg.count("<image"), 1);
    QVERIFY2(svg.contains("data:" + mime.toUtf8()), qPrintable(mime));
    // The embedded picture has the pixels it covers in the PNG at twice the size, no more.
    const qsizetype data = svg.indexOf(";base64,") + 8;
    const QImage embedded
        = QImage::fromData(QByteArray::fromBase64(svg.mid(data, svg.indexOf('"', data) - data)));
    QVERIFY(!embedded.isNull());
    QVERIFY2(embedded.width() <= Client.width() * 2 && embedded.height() <= Client.height() * 2,
        qPrintable(QStringLiteral("%1 x %2").arg(embedded.width()).arg(embedded.height())));

    const struct {
        const char* renderer;
        QImage image;
    } renderings[] = {{"librsvg", RenderSvgWithLibrsvg(svgFile, png.size())},
        {"Qt Svg", RenderSvg(svgFile, png.size())}, {"poppler", RenderPdf(pdfFile, png.size())}};
    for (const auto& rendering : renderings) {
        QVERIFY2(rendering.image.size() == png.size(), rendering.renderer);
        const double difference = MeanDifference(rendering.image, png, png.rect());
        QVERIFY2(
            difference < 4, qPrintable(QStringLiteral("%1: %2").arg(rendering.renderer).arg(difference)));
    }
}

void TestExport::everyPictureTypeInEveryOutput_data()
{
    namespace s = nerumbo::samples;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray malformed = PixelWithMalformedText(qRgb(40, 90, 160));
    QTest::newRow("png with malformed text keywords") << "text.png" << malformed;
    QTest::newRow("ico holding that png") << "text.ico" << s::IcoOf(malformed, 1);
    QTest::newRow("gif") << "a.gif" << s::Gif();
    QTest::newRow("bmp") << "a.bmp" << s::Encode(s::Pattern(), "bmp");
    QTest::newRow("tiff") << "a.tif" << s::Tiff();
    QTest::newRow("wmf") << "a.wmf" << s::Wmf();
    QTest::newRow("emf") << "a.emf" << s::Emf();
}

// Whatever the picture, the SVG, the PDF and the print show the background
// the window shows (here as the PNG export draws it), or fail: never a
// file without it.
void TestExport::everyPictureTypeInEveryOutput()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString picture = m_dir.filePath(name);
    QVERIFY(WriteAll(picture, bytes));
    m_papyrus->background()->setPicture(nerumbo::LoadPicture(picture, Client * 2));

    const QImage png = Rgb(nerumbo::PapyrusImage(m_papyrus->scene(), 2));
    const QString svgFile = m_dir.filePath(QStringLiteral("every.svg"));
    const QString pdfFile = m_dir.filePath(QStringLiteral("every.pdf"));
    const QString printFile = m_dir.filePath(QStringLiteral("printed.pdf"));
    nerumbo::SavePapyrus(m_papyrus->scene(), svgFile, ImageFormat::Svg);
    nerumbo::SavePapyrus(m_papyrus->scene(), pdfFile, ImageFormat::Pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printFile);
    printer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(Client) * 72 / 96, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    printer.setFullPage(true);
    nerumbo::PrintPapyrus(m_papyrus->scene(), printer);

    const struct {
        const char* output;
        QImage image;
    } renderings[] = {{"SVG", RenderSvgWithLibrsvg(svgFile, png.size())},
        {"PDF", RenderPdf(pdfFile, png.size())}, {"print", RenderPdf(printFile, png.size())}};
    // A background left out shows as white. Compared in the middle of each
    // quarter: poppler enlarges a few-pixel picture without smoothing.
    for (const auto& rendering : renderings) {
        QVERIFY2(rendering.image.size() == png.size(), rendering.output);
        for (const QPoint centre : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)}) {
            const QRect area(
                QPoint(png.width() * centre.x() / 4, png.height() * centre.y() / 4) - QPoint(40, 40),
                QSize(80, 80));
            const double difference = MeanDifference(rendering.image, png, area);
            QVERIFY2(difference < 8,
                qPrintable(QStringLiteral("%1 at (%2, %3): %4")
                               .arg(rendering.output)
                               .arg(area.center().x())
                               .arg(area.center().y())
                               .arg(difference)));
        }
    }
}

#include "tst_export.moc"
