// Metafiles drawn as the papyrus background: where each drawing lands on the
// window's canvas, how their text reads, and which sizes they may declare.

#include "MetafileSvg.h"
#include "Picture.h"
#include "PictureSamples.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace nerumbo;
namespace s = nerumbo::samples;

namespace {

// A 1000 x 500 window is stretched by 1.08 across and 1.444 down, without keeping its proportions.
// The expected positions in the tests below are worked out from this size, so changing it means
// computing them again.
const QSize Canvas(1080, 722);
const QRgb Red = qRgb(255, 0, 0);
const QRgb White = qRgb(255, 255, 255);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Green = qRgb(0, 255, 0);
// Compared for equality with the text of the PictureError, so these two strings must match the
// loader's wording exactly.
const QString WmfInvalid = QStringLiteral("Metafile is not valid");
const QString EmfInvalid = QStringLiteral("Enhanced metafile is not valid");

// Each channel may be off by the tolerance, inclusive, and alpha is not looked at: (247, 8, 0)
// still counts as red, (246, 0, 0) does not.
bool Near(QRgb actual, QRgb expected, int tolerance = 8)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance
        && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// Looser than Near, for the smoothed edges of letters. Red over white keeps its red channel at 255
// while green and blue fall with coverage, so a pixel counts once it is a little more than half
// covered.
bool Reddish(QRgb c)
{
    return qRed(c) > 160 && qGreen(c) < 120 && qBlue(c) < 120;
}

// The picture stretched over the window's canvas, on white.
QImage OnCanvas(const Picture& picture)
{
    QImage canvas(Canvas, QImage::Format_RGB32);
    canvas.fill(White);
    QPainter painter(&canvas);
    picture.paint(painter, QRectF(QPointF(0, 0), QSizeF(Canvas)));
    // Ended before the image is returned, so that no painter is still active on it when the caller
    // reads its pixels.
    painter.end();
    return canvas;
}

// Red pixels inside and outside a band of rows.
QPair<int, int> RedInBand(const QImage& image, int top, int bottom)
{
    // Both ends of the band belong to it. The count outside matters as much as the one inside: the
    // text tests want it to be zero, which catches letters drawn at the wrong height or at the
    // wrong size.
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Reddish(image.pixel(x, y)))
                ++(y >= top && y <= bottom ? inside : outside);
    return {inside, outside};
}

} // namespace

// Qt Test runs each function ending in _data first, to fill the table for the test of the same
// name. Most tests here pass hand-built bytes to load(), paint the result with OnCanvas() and
// probe single pixels; the tests of character sets and of repeated attributes call the converter's
// helpers directly and compare text.
class TestMetafile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void wmfFillsItsWindow_data();
    void wmfFillsItsWindow();
    void wmfTextReads_data();
    void wmfTextReads();
    void textFromTheFontsCharacterSet_data();
    void textFromTheFontsCharacterSet();
    void textIsWellFormedWhateverItsBytes();
    void emfLargeFrameDrawsAtTheCanvasSize();
    void emfEveryRecordKind_data();
    void emfEveryRecordKind();
    void emfTextRecords_data();
    void emfTextRecords();
    void glyphIndexedTextLeftOut();
    void emfShapesInPaths_data();
    void emfShapesInPaths();
    void repeatedAttributesDropped_data();
    void repeatedAttributesDropped();
    void declaredSizeBounds_data();
    void declaredSizeBounds();
    void wmfBitmapsPlaced_data();
    void wmfBitmapsPlaced();
    void wmfEveryRecordKind_data();
    void wmfEveryRecordKind();
    void wmfBitmapsHoldTheirPixels_data();
    void wmfBitmapsHoldTheirPixels();

private:
    // Leaves *error alone on success, so the caller has to pass in an empty string and test that
    // afterwards. A failed write and a PictureError both give a default Picture with the message
    // set; an exception of another type goes through to Qt Test.
    Picture load(const QString& name, const QByteArray& bytes, QString* error);

    // The files go when the test object does. Rows of one table reuse a file name, so a file holds
    // the bytes of the last row that wrote it.
    QTemporaryDir m_dir;
};

void TestMetafile::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

Picture TestMetafile::load(const QString& name, const QByteArray& bytes, QString* error)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // Truncated because an earlier row may have left a longer file under this name, whose tail
    // would otherwise follow the new bytes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return {};
    }
    // write() may leave bytes in QFile's buffer. Closing puts them on disk before LoadPicture
    // opens the same path.
    file.close();
    try {
        return LoadPicture(path);
    } catch (const PictureError& e) {
        *error = QString::fromStdString(e.what());
        return {};
    }
}

// A red box drawn in the window (or the placeable box) at 10% to 90% or
// another place, hand-computed: it must cover the expected part of the
// canvas and nothing around it, whatever the window's origin, direction and
// mapping mode.
void TestMetafile::wmfFillsItsWindow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // natural size; invalid when libwmf's ink box decides it
    QTest::addColumn<QRectF>("red"); // on the canvas
    QTest::addColumn<bool>("corners"); // the box's corners are red too (not an ellipse)

    // For the box 100..900 x 100..400: 100 * 1.08 = 108 across and 100 * 1.444 = 144.4 down, then
    // 800 * 1.08 = 864 wide and 300 * 1.444 = 433.2 high. Rows with other windows choose
    // coordinates that cover the same fractions.
    const QRectF middle(108, 144.4, 864, 433.2); // 10%..90% of 1000 x 500
    // A function rather than a shared builder, so each row starts from a window with no other
    // row's records in it.
    const auto plain = [] { return s::WmfRecords().windowOrg(0, 0).windowExt(1000, 500); };

    QTest::newRow("placeable") << s::Wmf() << QSize(96, 48) << middle << true;
    QTest::newRow("plain, text mode")
        << plain().fill(Red).rectangle(100, 100, 900, 400).plain() << QSize(1000, 500) << middle << true;
    // The viewport gives the natural size, 200 x 100, while the box keeps its place as a fraction
    // of the window. A reader that took the size from the window would report 1000 x 500 here.
    QTest::newRow("plain, anisotropic with a viewport") << s::WmfRecords()
                                                               .mapMode(8)
                                                               .windowOrg(0, 0)
                                                               .windowExt(1000, 500)
                                                               .viewportExt(200, 100)
                                                               .fill(Red)
                                                               .rectangle(100, 100, 900, 400)
                                                               .plain()
                                                        << QSize(200, 100) << middle << true;
    // With no viewport set, one window unit counts as one pixel, and the size comes from the
    // window's extent.
    QTest::newRow("plain, anisotropic without a viewport") << s::WmfRecords()
                                                                  .mapMode(8)
                                                                  .windowOrg(0, 0)
                                                                  .windowExt(1000, 500)
                                                                  .fill(Red)
                                                                  .rectangle(100, 100, 900, 400)
                                                                  .plain()
                                                           << QSize(1000, 500) << middle << true;
    // Isotropic units: the viewport keeps the window's proportions, whichever is set first.
    QTest::newRow("plain, isotropic with a viewport too wide") << s::WmfRecords()
                                                                      .mapMode(7)
                                                                      .windowOrg(0, 0)
                                                                      .windowExt(1000, 500)
                                                                      .viewportExt(400, 100)
                                                                      .fill(Red)
                                                                      .rectangle(100, 100, 900, 400)
                                                                      .plain()
                                                               << QSize(200, 100) << middle << true;
    // The window is 1000 x 500, so the viewport allows a scale of 200 / 1000 = 0.2 across and 300
    // / 500 = 0.6 down. The smaller one holds for both, which gives 200 x 100. The row before gets
    // the same result from 0.4 and 0.2. Here the viewport comes ahead of the window, so the
    // fitting cannot be done once and for all when the viewport is read.
    QTest::newRow("plain, isotropic with a viewport too high, set first")
        << s::WmfRecords()
               .mapMode(7)
               .viewportExt(200, 300)
               .windowOrg(0, 0)
               .windowExt(1000, 500)
               .fill(Red)
               .rectangle(100, 100, 900, 400)
               .plain()
        << QSize(200, 100) << middle << true;
    // The left edge at -400 lies 100 units from the origin at -500, and the top at -150 lies 100
    // units from -250, so the box covers the same fractions as 100..900 x 100..400 does from a
    // zero origin.
    QTest::newRow("plain, window away from the origin") << s::WmfRecords()
                                                               .windowOrg(-500, -250)
                                                               .windowExt(1000, 500)
                                                               .fill(Red)
                                                               .rectangle(-400, -150, 400, 150)
                                                               .plain()
                                                        << QSize(1000, 500) << middle << true;
    // There are 1440 twips to the inch, so the window is 1 x 0.5 inch, or 96 x 48 pixels at 96
    // dpi. The box runs from 10% to 90% both ways: 72.2 down and 577.6 high.
    QTest::newRow("plain, twips") << s::WmfRecords()
                                         .mapMode(6)
                                         .windowOrg(0, 0)
                                         .windowExt(1440, 720)
                                         .fill(Red)
                                         .rectangle(144, 72, 1296, 648)
                                         .plain()
                                  << QSize(96, 48) << QRectF(108, 72.2, 864, 577.6) << true;
    // The window's top is y = 500. The box's edge at 250 is halfway down, at 361, and its edge at
    // 100 is 80% down, at 577.6. The box is off centre on purpose: without the flip it would cover
    // 144.4 to 361 and the probes would notice.
    QTest::newRow("plain, window upwards") << s::WmfRecords()
                                                  .windowOrg(0, 500)
                                                  .windowExt(1000, -500)
                                                  .fill(Red)
                                                  .rectangle(100, 100, 900, 250)
                                                  .plain()
                                           << QSize(1000, 500) << QRectF(108, 361, 864, 216.6) << true;
    // x = 1000 is the left edge of the picture, so 300 lands at 70%, or 756, and 100 at 90%, or
    // 972. Read without the mirroring, the box would stand at 108 to 324.
    QTest::newRow("plain, window leftwards") << s::WmfRecords()
                                                    .windowOrg(1000, 0)
                                                    .windowExt(-1000, 500)
                                                    .fill(Red)
                                                    .rectangle(100, 100, 300, 400)
                                                    .plain()
                                             << QSize(1000, 500) << QRectF(756, 144.4, 216, 433.2) << true;
    // Without a window the drawing's ink is the picture.
    QTest::newRow("plain, no window") << s::WmfRecords().fill(Red).rectangle(100, 100, 900, 400).plain()
                                      << QSize() << QRectF(0, 0, 1080, 722) << true;

    // The placeable header declares 1000 units to the inch, so its box of 1000 x 500 units
    // measures 1 x 0.5 inch, 96 x 48 pixels. The flip still comes from the window record inside.
    QTest::newRow("placeable, window upwards") << s::WmfRecords()
                                                      .windowOrg(0, 500)
                                                      .windowExt(1000, -500)
                                                      .fill(Red)
                                                      .rectangle(100, 100, 900, 250)
                                                      .placeable(0, 0, 1000, 500, 1000)
                                               << QSize(96, 48) << QRectF(108, 361, 864, 216.6) << true;
    // An ellipse does not reach the corners of its box, so this row turns the corner probes off.
    // The centre and the four points outside are still checked.
    QTest::newRow("placeable, ellipse in a window upwards")
        << s::WmfRecords()
               .windowOrg(0, 500)
               .windowExt(1000, -500)
               .fill(Red)
               .ellipse(100, 100, 900, 250)
               .placeable(0, 0, 1000, 500, 1000)
        << QSize(96, 48) << QRectF(108, 361, 864, 216.6) << false;
    QTest::newRow("placeable, anisotropic") << s::WmfRecords()
                                                   .mapMode(8)
                                                   .windowOrg(0, 0)
                                                   .windowExt(1000, 500)
                                                   .fill(Red)
                                                   .rectangle(100, 100, 900, 400)
                                                   .placeable(0, 0, 1000, 500, 1000)
                                            << QSize(96, 48) << middle << true;
    // Box and window share the origin 200, 300. Taking it off the rectangle leaves 100..900 x
    // 100..400, the usual place; taking it off twice, or not at all, would move the box.
    QTest::newRow("placeable, box and window away from the origin")
        << s::WmfRecords()
               .windowOrg(200, 300)
               .windowExt(1000, 500)
               .fill(Red)
               .rectangle(300, 400, 1100, 700)
               .placeable(200, 300, 1200, 800, 1000)
        << QSize(96, 48) << middle << true;
    QTest::newRow("plain, a bitmap") << plain().stretchDib(100, 100, 900, 400, Red).plain()
                                     << QSize(1000, 500) << middle << true;
    // No window: the placeable box is what fills the picture.
    QTest::newRow("placeable, no window")
        << s::WmfRecords().fill(Red).rectangle(100, 100, 900, 400).placeable(0, 0, 1000, 500, 1000)
        << QSize(96, 48) << middle << true;
    // The drawing ends at an end record, however long it says it is.
    QTest::newRow("plain, records after a long end record") << plain()
                                                                   .fill(Red)
                                                                   .rectangle(100, 100, 900, 400)
                                                                   .raw(0x0000, QByteArray(4, '\0'))
                                                                   .fill(Blue)
                                                                   .rectangle(0, 0, 1000, 500)
                                                                   .plain()
                                                            << QSize(1000, 500) << middle << true;
}

void TestMetafile::wmfFillsItsWindow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QRectF, red);
    QFETCH(bool, corners);

    QString error;
    const Picture picture = load(QStringLiteral("w.wmf"), bytes, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // An invalid size marks a row whose natural size is left to the ink, and only the place on the
    // canvas is checked.
    if (size.isValid())
        QCOMPARE(picture.size(), size);
    const QImage canvas = OnCanvas(picture);

    // Five or so pixels around the edge are left unjudged, since rounding and smoothing decide
    // them. For the middle box, which covers pixels 108..971 x 144..577, the corners probed are
    // 112 and 966 across and 148 and 572 down.
    const QRect in = red.toAlignedRect().adjusted(4, 4, -5, -5);
    QList<QPoint> inside {in.center()};
    if (corners)
        inside << in.topLeft() << in.topRight() << in.bottomLeft() << in.bottomRight();
    for (const QPoint& p : inside)
        QVERIFY2(Near(canvas.pixel(p), Red),
            qPrintable(QStringLiteral("(%1,%2) should be red").arg(p.x()).arg(p.y())));

    // One probe in the middle of each side, just beyond the edge: for the middle box at x = 104
    // and 974 and at y = 140 and 580. Together with the points inside they pin the box from both
    // directions.
    const QPoint centre = red.center().toPoint();
    const QRect out = red.toAlignedRect().adjusted(-4, -4, 3, 3);
    for (const QPoint& p : {QPoint(out.left(), centre.y()), QPoint(out.right(), centre.y()),
             QPoint(centre.x(), out.top()), QPoint(centre.x(), out.bottom())}) {
        // A box that reaches the canvas's edge has no outside there. The row without a window
        // fills the canvas, so all four of its probes are passed over.
        if (QRect(QPoint(0, 0), Canvas).contains(p))
            QVERIFY2(Near(canvas.pixel(p), White),
                qPrintable(QStringLiteral("(%1,%2) should be white").arg(p.x()).arg(p.y())));
    }
}

// Text in a 1000 x 500 window, its cell from y = 200 to 300: rows 289 to
// 433 of the canvas, with room for descenders and the fallback fonts' own
// metrics. The bytes are in the font's character set, and may be XML's own
// markup.
void TestMetafile::wmfTextReads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<int>("charset");

    // One byte a letter, as the font's character set has it: e8 is an e with a grave accent and ef
    // an i with a diaeresis. Neither is valid UTF-8 on its own, so bytes copied unchanged into XML
    // would not parse.
    QTest::newRow("Western accents") << QByteArray("Caff\xe8 na\xefve") << QByteArray("Arial") << 0;
    QTest::newRow("markup characters") << QByteArray("a < b & \"c\" > d") << QByteArray("Arial") << 0;
    QTest::newRow("Symbol") << QByteArray("abg \xa5\xb1") << QByteArray("Symbol") << 2;
    QTest::newRow("Cyrillic") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << QByteArray("Arial") << 204;
    // XML 1.0 allows neither 01 nor 1b, even escaped, so they have to be replaced before the text
    // can stand in a document.
    QTest::newRow("control bytes") << QByteArray("a\x01\x1b\x7f z") << QByteArray("Arial") << 0;
}

// Only the amount and the place of the ink are checked here, so a wrong letter would pass. Which
// characters the bytes become is checked in textFromTheFontsCharacterSet.
void TestMetafile::wmfTextReads()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, face);
    QFETCH(int, charset);

    // Cell height 100 from y = 200 gives canvas rows 200 * 1.444 = 288.8 to 300 * 1.444 = 433.2.
    // Red text on white lets the pixels be counted by colour.
    const QByteArray bytes = s::WmfRecords()
                                 .windowOrg(0, 0)
                                 .windowExt(1000, 500)
                                 .font(100, face, charset, Red)
                                 .textOut(100, 200, text)
                                 .plain();
    QString error;
    const Picture picture = load(QStringLiteral("t.wmf"), bytes, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto [inside, outside] = RedInBand(OnCanvas(picture), 260, 500);
    // The floor of 300 pixels tells a line of text from a few stray ones, while leaving room for
    // whichever font the machine puts in the face's place.
    QVERIFY2(inside > 300, qPrintable(QStringLiteral("%1 red pixels in the text's band").arg(inside)));
    QCOMPARE(outside, 0);
}

void TestMetafile::textFromTheFontsCharacterSet_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("charset");
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Western") << QByteArray("Caff\xe8") << 0 << QByteArray("Arial") << QStringLiteral("Caffè");
    // Bytes 80 to 9f are where Windows code page 1252 and Latin-1 part: the first has the euro
    // sign, the ellipsis and curly quotes there, the second control characters. Decoding as
    // Latin-1 would fail this row and still pass the one above.
    QTest::newRow("Western, the code page's own range")
        << QByteArray("\x80\x85\x93x\x94") << 0 << QByteArray("Arial") << QStringLiteral("€…“x”");
    QTest::newRow("default charset is Western")
        << QByteArray("\xe9") << 1 << QByteArray("Arial") << QStringLiteral("é");
    // All five characters are escaped, both kinds of quote included, because the same text may end
    // up inside an attribute's value.
    QTest::newRow("markup escaped") << QByteArray("<a & 'b' \"c\">") << 0 << QByteArray("Arial")
                                    << QStringLiteral("&lt;a &amp; &apos;b&apos; &quot;c&quot;&gt;");
    // The literal is split because b is a hexadecimal digit: written in one piece, the escape
    // would run on and take it in. Each control byte becomes one space, so two stand between the
    // letters.
    QTest::newRow("control bytes become spaces") << QByteArray("a\x01\x1f"
                                                               "b")
                                                 << 0 << QByteArray("Arial") << QStringLiteral("a  b");
    // Code page 1252 has no character at 81. The byte gives a space, so the text keeps its length.
    QTest::newRow("unassigned byte becomes a space")
        << QByteArray("a\x81") << 0 << QByteArray("Arial") << QStringLiteral("a ");
    // In the Symbol face the byte of a Latin letter draws a Greek one: a gives alpha, D capital
    // delta, W capital omega. Decoding as Western text would leave the Latin letters.
    QTest::newRow("Symbol: Greek") << QByteArray("abgDW") << 2 << QByteArray("Symbol")
                                   << QStringLiteral("αβγΔΩ");
    QTest::newRow("Symbol: mathematics") << QByteArray("\"$\xa3\xa5\xb1\xb6\xd6\xe5\xf2") << 2
                                         << QByteArray("Symbol") << QStringLiteral("∀∃≤∞±∂√∑∫");
    // The face decides, compared without regard to case or to spaces around it: the character set
    // is 0 here and p still becomes pi.
    QTest::newRow("Symbol by its face whatever the charset")
        << QByteArray("p") << 0 << QByteArray(" symbol ") << QStringLiteral("π");
    // The reverse of the row above: character set 2 alone does not bring in the Greek table when
    // the face is another one.
    QTest::newRow("another symbol face stays Western")
        << QByteArray("p") << 2 << QByteArray("Wingdings") << QStringLiteral("p");
    QTest::newRow("Greek") << QByteArray("\xe1\xe2") << 161 << QByteArray("Arial") << QStringLiteral("αβ");
    QTest::newRow("Cyrillic") << QByteArray("\xcf\xf0\xe8") << 204 << QByteArray("Arial")
                              << QStringLiteral("При");
    QTest::newRow("Central European")
        << QByteArray("\x8a\xe8") << 238 << QByteArray("Arial") << QStringLiteral("Šč");
    // Two bytes a character: 93 fa is the first and 96 7b the second. Under the Western set 93
    // alone is a curly quote, so bytes must not be decoded one at a time here.
    QTest::newRow("Shift JIS") << QByteArray("\x93\xfa\x96\x7b") << 128 << QByteArray("MS Gothic")
                               << QStringLiteral("日本");
}

void TestMetafile::textFromTheFontsCharacterSet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, charset);
    QFETCH(QByteArray, face);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromUtf8(picture::MetafileTextToXml(bytes, charset, face)), expected);
}

// Whatever the bytes and the character set, the text may stand as XML
// character data or as an attribute's value.
void TestMetafile::textIsWellFormedWhateverItsBytes()
{
    QList<QByteArray> samples;
    // Each of the 256 bytes alone. In the multi-byte character sets this includes lead bytes with
    // nothing after them, the shortest form of a string cut in the middle of a character.
    for (int byte = 0; byte < 256; ++byte)
        samples.append(QByteArray(1, char(byte)));
    // The seed is fixed, so each run tries the same 64 strings and a failure can be repeated.
    // Their lengths run from 1 to 40, as bounded(40) gives 0 to 39.
    QRandomGenerator random(20240611);
    for (int i = 0; i < 64; ++i) {
        QByteArray bytes(1 + int(random.bounded(40)), '\0');
        for (char& ch : bytes)
            ch = char(random.bounded(256));
        samples.append(bytes);
    }
    const int charsets[]
        = {0, 1, 2, 77, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238, 255};
    // 19 character sets, 2 faces and 320 samples make 12160 small documents. The Symbol face is
    // tried under each character set as well, since it is the face that picks its table.
    for (const int charset : charsets) {
        for (const QByteArray& face : {QByteArray("Arial"), QByteArray("Symbol")}) {
            for (const QByteArray& bytes : samples) {
                const QByteArray text = picture::MetafileTextToXml(bytes, charset, face);
                // The same text goes in both places at once: an unescaped double quote would end
                // the attribute early, and a bare less-than sign or ampersand would break either.
                QXmlStreamReader xml("<t a=\"" + text + "\">" + text + "</t>");
                // atEnd() is also true once the reader has met an error, so the loop ends for a
                // malformed document too, and hasError() tells the two apart.
                while (!xml.atEnd())
                    xml.readNext();
                QVERIFY2(!xml.hasError(),
                    qPrintable(QStringLiteral("charset %1, bytes %2: %3")
                                   .arg(charset)
                                   .arg(QString::fromLatin1(bytes.toHex()), xml.errorString())));
            }
        }
    }
}

// A frame of 12047 x 15591 pixels: far past the raster limit at its own
// size, but drawn at the canvas's. The ink spans 1000..10999 x 1000..13999.
void TestMetafile::emfLargeFrameDrawsAtTheCanvasSize()
{
    // The frame sets the natural size and the bounds only say where the ink lies. The bounds are
    // inclusive, which is why the ink ends at 10999 and the right edge is worked out below from
    // 11000.
    s::EmfShape shape;
    shape.boundsLeft = shape.boundsTop = 1000;
    shape.boundsRight = 10999;
    shape.boundsBottom = 13999;
    shape.frameRight = 318744; // 12047 pixels at 96 dpi, in hundredths of a millimetre
    shape.frameBottom = 412512; // 15591 pixels
    QString error;
    const Picture picture = load(QStringLiteral("large.emf"), s::Emf(shape), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(picture.size(), QSize(12047, 15591));

    // Red is probed about six pixels inside the corners the arithmetic below gives, which are near
    // 90 and 986 across and 46 and 648 down. White is probed about as far outside them.
    const QImage canvas = OnCanvas(picture);
    // 1000 / 12047 and 11000 / 12047 of 1080; 1000 / 15591 and 14000 / 15591 of 722.
    for (const QPoint p :
        {QPoint(95, 52), QPoint(980, 52), QPoint(95, 642), QPoint(980, 642), QPoint(540, 361)})
        QVERIFY2(Near(canvas.pixel(p), Red), qPrintable(QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y())));
    for (const QPoint p : {QPoint(84, 361), QPoint(992, 361), QPoint(540, 40), QPoint(540, 654)})
        QVERIFY2(Near(canvas.pixel(p), White), qPrintable(QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y())));

    // What is allocated stays bounded: not the natural size.
    QVERIFY(picture.rendered(picture.size()).isNull());
    // The natural size would be about 188 million pixels, some 750 MB at four bytes each, and
    // asking for it gives a null image. The same picture at the canvas's size has to come out
    // whole, so the refusal goes by the size asked for.
    QCOMPARE(picture.rendered(Canvas).size(), Canvas);
}

// Text records in the layouts writers use, and ones whose fields point
// outside them. The frame is 100 x 50 pixels; the text's cell starts at y = 10.
// The same for enhanced metafiles, 100 x 50 pixels: a blue box at 55..90
// across and 5..45 down, the record under test, a red box at 10..45 across.
// Objects it creates take index 3.
void TestMetafile::emfEveryRecordKind_data()
{
    QTest::addColumn<QByteArray>("records");

    // The list holds 64-bit values so that -1 and 0x80000008 can stand in one list without a
    // narrowing error. The cast keeps the low 32 bits, and -1 is written as ff ff ff ff.
    const auto ints = [](std::initializer_list<std::int64_t> values) {
        s::Bytes bytes;
        for (const std::int64_t v : values)
            bytes.u32(std::uint32_t(v));
        return bytes.data();
    };
    const auto shorts = [](std::initializer_list<int> values) {
        s::Bytes bytes;
        for (const int v : values)
            bytes.u16(v);
        return bytes.data();
    };
    // The records store floats as their bit patterns, and memcpy takes the bits without converting
    // the value: 1.0 is written as 0x3f800000.
    const auto floats = [](std::initializer_list<float> values) {
        s::Bytes bytes;
        for (const float v : values) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &v, 4);
            bytes.u32(bits);
        }
        return bytes.data();
    };
    const auto r = [](std::uint32_t type, const QByteArray& params) { return s::EmfRecord(type, params); };
    // Many drawing records begin with these four integers. For the ellipse, the rounded rectangle
    // and the arcs they are the shape's own box, which lies inside the red box drawn afterwards.
    const QByteArray bounds = ints({10, 10, 45, 45});
    const QByteArray identity = floats({1, 0, 0, 1, 0, 0});
    // A 2 x 2 bitmap of 24 bits, green: its header, then its rows.
    s::Bytes info;
    // A row of two 24-bit pixels is 6 bytes, padded to 8, so two rows make the 16 bytes the header
    // gives as the image's size.
    info.u32(40).u32(2).u32(2).u16(1).u16(24).u32(0).u32(16).u32(0).u32(0).u32(0).u32(0);
    s::Bytes pixels;
    for (int row = 0; row < 2; ++row)
        pixels.u8(0).u8(255).u8(0).u8(0).u8(255).u8(0).u16(0);
    const QByteArray bits = pixels.data();
    const QByteArray header = info.data();
    // Twelve integers, 48 bytes: a header of 32, then one rectangle of 16. That 48 is the region
    // size the records using it state, so another rectangle here means changing those numbers as
    // well.
    const auto region = [&] { // one rectangle, 10..20 x 10..20
        return ints({32, 1, 1, 16, 10, 10, 20, 20, 10, 10, 20, 20});
    };

    // Records that move the mapping or the clipping stand between a SAVEDC (33) and a RESTOREDC
    // (34) of -1, so the red box that follows still lands in its place. Offsets count from the
    // record's start, including 8 bytes of type and size: in STRETCHDIBITS, 8 + 18 fields of 4
    // bytes put the header at 80, and its 40 bytes put the pixels at 120. A field added before
    // them shifts both.
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"SAVEDC, RESTOREDC, SETMAPMODE, SETLAYOUT",
            r(33, {}) + r(17, ints({1})) + r(115, ints({0})) + r(34, ints({-1}))},
        {"SETBKMODE, SETBKCOLOR, SETROP2, SETPOLYFILLMODE, SETSTRETCHBLTMODE, SETTEXTALIGN, SETICMMODE",
            r(18, ints({2})) + r(25, ints({0x0000FF})) + r(20, ints({13})) + r(19, ints({2}))
                + r(21, ints({3})) + r(22, ints({24})) + r(98, ints({1}))},
        {"SETMAPPERFLAGS, SETARCDIRECTION, SETMITERLIMIT, SETBRUSHORGEX, SETTEXTJUSTIFICATION",
            r(16, ints({0})) + r(57, ints({2})) + r(58, ints({10})) + r(13, ints({0, 0}))
                + r(120, ints({0, 0}))},
        {"SETWORLDTRANSFORM, MODIFYWORLDTRANSFORM",
            r(33, {}) + r(35, identity) + r(36, identity + ints({1})) + r(34, ints({-1}))},
        {"MOVETOEX, LINETO, ARCTO, ANGLEARC",
            r(27, ints({10, 10})) + r(54, ints({40, 40})) + r(55, ints({10, 10, 40, 40, 10, 10, 40, 40}))
                + r(41, ints({25, 25, 10}) + floats({0, 90}))},
        {"ELLIPSE, ROUNDRECT, ARC, CHORD, PIE",
            r(42, bounds) + r(44, bounds + ints({5, 5})) + r(45, bounds + ints({10, 10, 45, 45}))
                + r(46, bounds + ints({10, 10, 45, 45})) + r(47, bounds + ints({10, 10, 45, 45}))},
        {"POLYGON, POLYLINE, POLYBEZIER",
            r(3, bounds + ints({3, 10, 10, 40, 10, 25, 40}))
                + r(4, bounds + ints({3, 10, 10, 40, 10, 25, 40}))
                + r(2, bounds + ints({4, 10, 10, 20, 40, 30, 40, 40, 10}))},
        {"POLYGON16, POLYLINE16, POLYBEZIER16, POLYLINETO16, POLYBEZIERTO16",
            r(86, bounds + ints({3}) + shorts({10, 10, 40, 10, 25, 40}))
                + r(87, bounds + ints({3}) + shorts({10, 10, 40, 10, 25, 40}))
                + r(85, bounds + ints({4}) + shorts({10, 10, 20, 40, 30, 40, 40, 10}))
                + r(89, bounds + ints({2}) + shorts({10, 40, 40, 40}))
                + r(88, bounds + ints({3}) + shorts({20, 10, 30, 10, 40, 40}))},
        {"POLYPOLYGON, POLYPOLYLINE16, POLYPOLYGON16",
            r(8, bounds + ints({2, 6, 3, 3, 10, 10, 20, 10, 15, 20, 30, 30, 40, 30, 35, 40}))
                + r(90,
                    bounds + ints({2, 6, 3, 3}) + shorts({10, 10, 20, 10, 15, 20, 30, 30, 40, 30, 35, 40}))
                + r(91,
                    bounds + ints({2, 6, 3, 3}) + shorts({10, 10, 20, 10, 15, 20, 30, 30, 40, 30, 35, 40}))},
        {"POLYDRAW16",
            r(92, bounds + ints({3}) + shorts({10, 10, 40, 10, 25, 40}) + QByteArray("\x06\x02\x03\x00", 4))},
        {"SETPIXELV, EXTFLOODFILL", r(15, ints({20, 20, 0x00FF00})) + r(53, ints({20, 20, 0, 1}))},
        {"BEGINPATH, CLOSEFIGURE, ENDPATH, FILLPATH",
            r(59, {}) + r(27, ints({10, 10})) + r(54, ints({40, 40})) + r(54, ints({10, 40})) + r(61, {})
                + r(60, {}) + r(62, bounds)},
        {"STROKEPATH, STROKEANDFILLPATH, FLATTENPATH, WIDENPATH, ABORTPATH",
            r(59, {}) + r(27, ints({10, 10})) + r(54, ints({40, 40})) + r(60, {}) + r(65, {}) + r(64, bounds)
                + r(59, {}) + r(27, ints({10, 10})) + r(54, ints({40, 40})) + r(60, {}) + r(63, bounds)
                + r(59, {}) + r(54, ints({20, 20})) + r(60, {}) + r(66, {}) + r(68, {})},
        {"SELECTCLIPPATH",
            r(33, {}) + r(59, {}) + r(27, ints({0, 0})) + r(54, ints({100, 0})) + r(54, ints({100, 50}))
                + r(54, ints({0, 50})) + r(61, {}) + r(60, {}) + r(67, ints({1})) + r(34, ints({-1}))},
        {"INTERSECTCLIPRECT, EXCLUDECLIPRECT, OFFSETCLIPRGN",
            r(33, {}) + r(30, ints({0, 0, 100, 50})) + r(29, ints({0, 0, 1, 1})) + r(26, ints({1, 1}))
                + r(34, ints({-1}))},
        {"EXTSELECTCLIPRGN", r(33, {}) + r(75, ints({48, 5}) + region()) + r(34, ints({-1}))},
        {"FILLRGN, FRAMERGN, INVERTRGN, PAINTRGN",
            r(71, bounds + ints({48, 1}) + region()) + r(72, bounds + ints({48, 1, 1, 1}) + region())
                + r(73, bounds + ints({48}) + region()) + r(74, bounds + ints({48}) + region())},
        {"CREATEPEN, EXTCREATEPEN, DELETEOBJECT",
            r(38, ints({3, 0, 1, 0, 0x0000FF})) + r(37, ints({3})) + r(37, ints({0x80000008}))
                + r(40, ints({3})) + r(95, ints({3, 0, 0, 0, 0, 0x10000, 2, 0, 0x00FF00, 0, 0}))
                + r(40, ints({3}))},
        {"CREATEPALETTE, SELECTPALETTE, REALIZEPALETTE, SETPALETTEENTRIES, RESIZEPALETTE",
            r(49, ints({3}) + shorts({0x300, 2}) + ints({0x0000FF, 0x00FF00})) + r(48, ints({3})) + r(52, {})
                + r(50, ints({3, 0, 1, 0x00FF0000})) + r(51, ints({3, 4}))},
        {"CREATEDIBPATTERNBRUSHPT, CREATEMONOBRUSH",
            r(94, ints({3, 0, 32, 40, 72, 16}) + header + bits) + r(37, ints({3}))
                + r(93, ints({3, 0, 32, 40, 72, 16}) + header + bits) + r(37, ints({1}))},
        {"STRETCHDIBITS",
            r(81,
                bounds + ints({10, 10, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0x00CC0020, 35, 35}) + header + bits)},
        {"SETDIBITSTODEVICE",
            r(80, bounds + ints({10, 10, 0, 0, 2, 2, 76, 40, 116, 16, 0, 0, 2}) + header + bits)},
        {"BITBLT without a bitmap",
            r(76, bounds + ints({10, 10, 35, 35, 0x00F00021, 0, 0}) + identity + ints({0, 0, 0, 0, 0, 0}))},
        {"STRETCHBLT",
            r(77,
                bounds + ints({10, 10, 35, 35, 0x00CC0020, 0, 0}) + identity
                    + ints({0, 0, 108, 40, 148, 16, 2, 2}) + header + bits)},
        {"GRADIENTFILL",
            r(118,
                bounds + ints({2, 1, 0, 10, 10}) + shorts({0xFF00, 0, 0, 0}) + ints({45, 45})
                    + shorts({0, 0, 0xFF00, 0}) + ints({0, 1}))},
        {"GDICOMMENT, EXTESCAPE",
            r(70, ints({4}) + QByteArray("Ciao", 4)) + r(106, ints({4100, 4}) + QByteArray("abcd", 4))},
        {"SETCOLORADJUSTMENT", r(23, shorts({24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0}))},
        {"SETWINDOWEXTEX, SETVIEWPORTEXTEX, SCALEWINDOWEXTEX, SCALEVIEWPORTEXTEX",
            r(33, {}) + r(17, ints({8})) + r(9, ints({100, 50})) + r(11, ints({100, 50}))
                + r(32, ints({1, 1, 1, 1})) + r(31, ints({1, 1, 1, 1})) + r(34, ints({-1}))},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << row.bytes;
}

void TestMetafile::emfEveryRecordKind()
{
    QFETCH(QByteArray, records);

    const auto r = [](std::uint32_t type, std::initializer_list<std::uint32_t> values) {
        s::Bytes params;
        for (const std::uint32_t v : values)
            params.u32(v);
        return s::EmfRecord(type, params.data());
    };
    // The red brush is already made and selected here, as object 2, so the record under test runs
    // with a known brush. The blue box comes first: if the record painted outside its area or
    // threw the drawing off course, the blue probes would show it.
    const QByteArray blue = r(39, {1, 0, s::ColorRef(Blue), 0}) + r(37, {1}) + r(37, {0x80000008})
        + r(43, {55, 5, 90, 45}) + r(39, {2, 0, s::ColorRef(Red), 0}) + r(37, {2});
    // The brush and the stock object are selected again because the record may have selected
    // objects of its own. This box then covers what the record drew at 10..45, so each row can be
    // judged by the same pixels.
    const QByteArray red = r(37, {2}) + r(37, {0x80000008}) + r(43, {10, 5, 45, 45});
    s::EmfShape shape;
    // Bounds are inclusive: 0..99 x 0..49 spans the 100 x 50 pixels compared with the picture's
    // size.
    shape.boundsLeft = shape.boundsTop = 0;
    shape.boundsRight = 99;
    shape.boundsBottom = 49;

    QString error;
    QByteArray file = s::EmfWith(shape, blue + records + red);
    qToLittleEndian<quint16>(4, file.data() + 56); // handles: the boxes' two and the record's, besides 0
    const Picture picture = load(QStringLiteral("every.emf"), file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(picture.size(), QSize(100, 50));
    const QImage canvas = OnCanvas(picture);
    // One picture pixel is 10.8 x 14.44 on the canvas. The red box at 10..45 x 5..45 therefore
    // covers 108..486 x 72..650, and the blue one at 55..90 covers 594..972 over the same rows.
    // The probes are near two opposite corners and the middle of each.
    for (const QPoint& p : {QPoint(150, 100), QPoint(450, 620), QPoint(300, 361)})
        QVERIFY2(Near(canvas.pixel(p), Red),
            qPrintable(QStringLiteral("(%1,%2) should be red").arg(p.x()).arg(p.y())));
    for (const QPoint& p : {QPoint(650, 100), QPoint(940, 620), QPoint(800, 361)})
        QVERIFY2(Near(canvas.pixel(p), Blue),
            qPrintable(QStringLiteral("(%1,%2) should be blue").arg(p.x()).arg(p.y())));
}

void TestMetafile::emfTextRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // empty: loads and draws its text

    const QByteArray line("A line of text, longer than a quarter of its record");
    const QByteArray font = s::EmfFont(12, Red);
    // One text record after the font, in a file of the default shape. The rows differ only in the
    // layout handed in, so a failing row points at that layout.
    const auto text = [&](const s::EmfTextShape& shape) {
        return s::EmfWith(s::EmfShape {}, font + s::EmfTextA(2, 10, line, shape));
    };
    QTest::newRow("spacing array") << text({}) << QString();
    // Of the two flags, the first keeps the clipping rectangle and the second the spacing array. A
    // third value puts the string's offset elsewhere: 4000 is beyond the record, and 40 falls
    // among its fixed fields.
    QTest::newRow("no spacing array") << text({true, false}) << QString();
    QTest::newRow("no clipping rectangle") << text({false, true}) << QString();
    QTest::newRow("neither") << text({false, false}) << QString();
    QTest::newRow("string past the record") << text({true, true, 4000}) << EmfInvalid;
    QTest::newRow("string over the fields") << text({true, true, 40}) << EmfInvalid;
    QByteArray farSpacing = text({});
    // The record is found by building it a second time and searching for the same bytes, so the
    // arguments here must stay those text({}) uses. Otherwise indexOf gives -1 and the patch lands
    // in the wrong place.
    const qsizetype record = farSpacing.indexOf(s::EmfTextA(2, 10, line));
    // The offset of the spacing array stands 72 bytes into the record. The new value is 0x1000, or
    // 4096, low byte first. The length is given because the literal holds zero bytes, the first of
    // them at its start.
    farSpacing.replace(record + 72, 4, QByteArray("\x00\x10\x00\x00", 4));
    QTest::newRow("spacing array past the record") << farSpacing << EmfInvalid;
    // Forty bytes after type and size end the record at 48, while the spacing offset alone stands
    // at 72 to 76. The fields must be checked against the record's length before they are read.
    QByteArray shortRecord = s::EmfWith(s::EmfShape {}, font + s::EmfRecord(83, QByteArray(40, '\0')));
    QTest::newRow("record shorter than its fields") << shortRecord << EmfInvalid;

    // The short form leaves out fields the other text record has, and its layout depends on the
    // two flags: a rectangle or none, one byte or two a character. Where the string starts
    // therefore has to be worked out from the flags.
    const auto small = [&](bool withRect, bool oneByte) {
        return s::EmfWith(s::EmfShape {}, font + s::EmfSmallText(2, 10, line, withRect, oneByte));
    };
    QTest::newRow("short form, one-byte characters") << small(true, true) << QString();
    QTest::newRow("short form, no clipping rectangle") << small(false, true) << QString();
    QTest::newRow("short form, two-byte characters, no rectangle") << small(false, false) << QString();
    QByteArray smallCut = small(false, false);
    const qsizetype smallRecord = smallCut.indexOf(s::EmfSmallText(2, 10, line, false, false));
    // The count follows type, size and position, at byte 16. At two bytes each, 256 characters
    // would need 512 bytes, far more than the record holds.
    smallCut.replace(smallRecord + 16, 4, QByteArray("\x00\x01\x00\x00", 4)); // 256 characters
    QTest::newRow("short form, string past the record") << smallCut << EmfInvalid;
}

void TestMetafile::emfTextRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    QString error;
    const Picture picture = load(QStringLiteral("t.emf"), bytes, &error);
    // One comparison serves both kinds of row: a good file must give no message, a broken one
    // exactly the expected text. Only the good ones go on to have their ink counted.
    QCOMPARE(error, message);
    if (!message.isEmpty())
        return;
    // The 12-pixel cell from y = 10 of 50 lies in rows 144 to 318 of the
    // canvas; descenders go a little lower.
    const auto [inside, outside] = RedInBand(OnCanvas(picture), 130, 380);
    QVERIFY2(inside > 300, qPrintable(QStringLiteral("%1 red pixels in the text's band").arg(inside)));
    QCOMPARE(outside, 0);
}

// Glyph-indexed text made the converter look its font up through
// fontconfig: it wrote past its own tables for some fonts, and finalised
// fontconfig, which aborted once Qt held fallback fonts (looked up for the
// Symbol face's letters and signs). Such text is left out. Found by the fuzzer.
void TestMetafile::glyphIndexedTextLeftOut()
{
    QString error;
    // Loaded and drawn before the enhanced metafiles below, because the Symbol text is what makes
    // Qt hold fallback fonts. Moved after the loop, it would no longer set up the state that the
    // first file needs.
    const QByteArray symbols = s::WmfRecords()
                                   .windowExt(1000, 500)
                                   .font(100, "Symbol", 2, Red)
                                   .textOut(100, 200, "abg \xa5\xb1")
                                   .plain();
    const Picture symbol = load(QStringLiteral("greek.wmf"), symbols, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(RedInBand(OnCanvas(symbol), 260, 500).first > 0);

    for (const char* file :
        {"emf-glyph-index-text-after-fallback-fonts.emf", "emf-glyph-index-text-odd-font.emf"}) {
        const QString finding = QFINDTESTDATA(QStringLiteral("fuzz-findings/") + QLatin1String(file));
        // QFINDTESTDATA gives an empty string when it cannot find the file, so a missing sample
        // fails here by name instead of as a load error.
        QVERIFY(!finding.isEmpty());
        // Called directly, not through load(): a PictureError would leave the test and fail it.
        // OnCanvas sets the size compared next, so that line mainly makes sure the picture is also
        // painted.
        const Picture found = LoadPicture(finding);
        QCOMPARE(OnCanvas(found).size(), Canvas);
    }

    // Passed as the record's options. The file built from it and the one with plain characters use
    // the same string and font, so the flag alone accounts for one drawing nothing and the other
    // drawing red.
    constexpr std::uint32_t GlyphIndex = 0x0010;
    const QByteArray font = s::EmfFont(12, Red);
    const QByteArray indexed
        = s::EmfWith(s::EmfShape {}, font + s::EmfTextA(2, 10, "$H", {true, true, 0, GlyphIndex}));
    const Picture glyphs = load(QStringLiteral("glyphs.emf"), indexed, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The band is the whole canvas, so red anywhere would be counted. The file itself still has to
    // load: leaving the text out is not an error.
    QCOMPARE(RedInBand(OnCanvas(glyphs), 0, Canvas.height()).first, 0);
    // The same record with characters is drawn.
    const QByteArray characters = s::EmfWith(s::EmfShape {}, font + s::EmfTextA(2, 10, "$H"));
    const Picture text = load(QStringLiteral("characters.emf"), characters, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(RedInBand(OnCanvas(text), 0, Canvas.height()).first > 0);
}

void TestMetafile::emfShapesInPaths_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QList<QPoint>>("red"); // picture pixels the shape covers
    QTest::addColumn<QList<QPoint>>("white"); // and some it leaves

    const auto ints = [](std::initializer_list<int> values) {
        s::Bytes bytes;
        for (const int v : values)
            bytes.u32(std::uint32_t(v));
        return bytes.data();
    };
    const auto r
        = [](std::uint32_t type, const QByteArray& params = {}) { return s::EmfRecord(type, params); };
    // Centred at 50,25 and reaching 30 across and 20 down, with space left on all four sides for
    // the white probes.
    const QByteArray box = ints({20, 5, 80, 45});
    const QByteArray brush
        = r(39, ints({1, 0, int(s::ColorRef(Red)), 0})) + r(37, ints({1})) + r(37, ints({int(0x80000008)}));
    // The shape is recorded between BEGINPATH (59) and ENDPATH (60), and only the last record
    // paints: 62 fills the path, 63 strokes and fills it. A shape that drew at once, or was left
    // out of the path, would show in the probes.
    const auto inPath = [&](const QByteArray& shape, std::uint32_t draw) {
        return brush + r(59) + shape + r(60) + r(draw, box);
    };
    // Points of the box's middle cross, which each of the single shapes covers. For the ellipse,
    // 50,8 is 17 of 20 units above the centre and still inside.
    const QList<QPoint> middle {{50, 25}, {25, 25}, {75, 25}, {50, 8}, {50, 42}};
    const QList<QPoint> outside {{10, 25}, {90, 25}, {50, 2}, {50, 48}};
    // Inside the rectangle but outside the ellipse: 22,7 is 28 of 30 units across and 18 of 20
    // down from the centre, and 0.87 + 0.81 is more than 1. These four points tell the two shapes
    // apart.
    const QList<QPoint> corners {{22, 7}, {78, 7}, {22, 43}, {78, 43}};
    QTest::newRow("ellipse, filled") << inPath(r(42, box), 62) << middle << outside + corners;
    QTest::newRow("ellipse, stroked and filled") << inPath(r(42, box), 63) << middle << outside + corners;
    QTest::newRow("rectangle, filled") << inPath(r(43, box), 62) << middle + corners << outside;
    // Corner ellipses of 20 x 20 give a radius of 10 round 30,15. The pixel at 22,7 lies more than
    // 10 from there and stays white, while 30,7 is on the straight part of the top and is red.
    QTest::newRow("rounded rectangle, filled")
        << inPath(r(44, box + ints({20, 20})), 62) << middle + QList<QPoint> {{25, 25}, {30, 7}}
        << outside + corners;
    // A path may hold more than one figure.
    QTest::newRow("two ellipses in one path")
        << inPath(r(42, ints({20, 5, 48, 45})) + r(42, ints({52, 5, 80, 45})), 62)
        << QList<QPoint> {{34, 25}, {66, 25}} << outside + corners + QList<QPoint> {{50, 25}};

    // A shape leaves the current position where it was: lines after it in
    // the path start from there, not from where the shape's outline began.
    const QList<QPoint> triangle {{10, 10}, {30, 10}, {8, 30}, {77, 35}};
    // The lists for these rows are shared, with one point moved between them: 62,27 is red when
    // the path's shape is a rectangle and white when it is an ellipse, so a row also shows that
    // the shape itself was drawn right.
    const QList<QPoint> besideIt {{60, 15}, {40, 30}, {75, 18}, {90, 10}, {20, 40}};
    // The pen is put at 5,5 here, and the polyline, the arc and the angle arc below all end at 5,5
    // as well. That is why the same triangle is expected after each of them.
    const QByteArray moveTo = s::EmfInts(27, {5, 5});
    QTest::newRow("lines after a rectangle")
        << s::EmfPathShapeThenLines(43, moveTo) << triangle + QList<QPoint> {{62, 27}} << besideIt;
    // The false has the pen moved ahead of the path, not inside it. The position must carry over
    // into the path and still outlast the ellipse.
    QTest::newRow("lines after an ellipse, pen moved before the path")
        << s::EmfPathShapeThenLines(42, moveTo, false) << triangle << besideIt + QList<QPoint> {{62, 27}};
    // The pen starts at 5,45 and the polyline goes on to 5,5. A reader that followed only MOVETOEX
    // would start the later lines from 5,45 and draw another triangle.
    const QByteArray polyline = s::EmfInts(27, {5, 45})
        + s::EmfRecord(
            89, s::Bytes().u32(0).u32(0).u32(9).u32(49).u32(2).u16(5).u16(45).u16(5).u16(5).data());
    QTest::newRow("lines after a rounded rectangle, pen left by a polyline")
        << s::EmfPathShapeThenLines(44, polyline) << triangle << besideIt + QList<QPoint> {{60, 25}};
    // A quarter of the ellipse in 5,1 - 9,9, from its top counterclockwise to its left end at 5,5.
    const QByteArray arc = s::EmfInts(27, {5, 45}) + s::EmfInts(55, {5, 1, 9, 9, 7, 0, 0, 5});
    // The arc, too, moves the current position to its end. The point 62,27 is in neither list for
    // this row.
    QTest::newRow("lines after a rectangle, pen left by an arc")
        << s::EmfPathShapeThenLines(43, arc) << triangle << besideIt;
    // Half a circle round 5,25 of radius 20, from 270 degrees clockwise to 90: from 5,45 to 5,5.
    const QByteArray angleArc
        = s::EmfInts(27, {5, 45}) + s::EmfInts(41, {5, 25, 20, 0x43870000, int(0xC3340000)});
    // EmfInts takes integers, so the two angles are written as the bits of floats: 0x43870000 is
    // 270 and 0xC3340000 is -180, the start and the sweep.
    QTest::newRow("lines after an ellipse, pen left by an angle arc")
        << s::EmfPathShapeThenLines(42, angleArc) << triangle << besideIt;
}

// Shapes recorded in a path make one figure each of the path, and are drawn
// as the path is filled.
void TestMetafile::emfShapesInPaths()
{
    QFETCH(QByteArray, records);
    QFETCH(QList<QPoint>, red);
    QFETCH(QList<QPoint>, white);

    s::EmfShape shape;
    shape.boundsLeft = shape.boundsTop = 0;
    shape.boundsRight = 99;
    shape.boundsBottom = 49;
    QString error;
    const Picture picture = load(QStringLiteral("path.emf"), s::EmfWith(shape, records), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Shapes in a path must not change the declared size, and the conversion below relies on 100 x
    // 50.
    QCOMPARE(picture.size(), QSize(100, 50));
    const QImage canvas = OnCanvas(picture);
    // The picture fills the canvas; each of its pixels is a block of it.
    const auto at = [&canvas](QPoint p) {
        // The half takes the middle of the picture pixel's block: 50,25 becomes 50.5 * 10.8 = 545
        // and 25.5 * 14.44 = 368. A probe at the block's edge could fall on a smoothed border.
        return canvas.pixel(
            int((p.x() + 0.5) * canvas.width() / 100), int((p.y() + 0.5) * canvas.height() / 50));
    };
    // Both lists go through one check, and the message gives the colour found in hexadecimal,
    // which shows whether the shape is missing or only misplaced.
    for (const auto& [points, colour] : {std::pair {red, Red}, std::pair {white, White}})
        for (const QPoint& p : points)
            QVERIFY2(Near(at(p), colour),
                qPrintable(QStringLiteral("(%1,%2) is #%3")
                               .arg(p.x())
                               .arg(p.y())
                               .arg(at(p), 8, 16, QLatin1Char('0'))));
}

void TestMetafile::repeatedAttributesDropped_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QByteArray>("expected");

    // The first value stays and the spaces before a dropped attribute go with it, so none are left
    // over. The x of the next element is kept: names are compared within one tag only.
    QTest::newRow("later one dropped") << QByteArray("<a x=\"1\" y='2'  x=\"3\"/><b x=\"4\"/>")
                                       << QByteArray("<a x=\"1\" y='2'/><b x=\"4\"/>");
    // Repeats are found though other attributes stand between them, and the order of what stays is
    // unchanged. The space before the closing bracket belongs to no attribute and is kept.
    QTest::newRow("three times, around others")
        << QByteArray("<r fill=\"#f00\" stroke=\"none\" fill=\"none\" w=\"1\" fill=\"#000\" >")
        << QByteArray("<r fill=\"#f00\" stroke=\"none\" w=\"1\" >");
    // The double quotes are part of the value, which ends only at the kind of quote that opened
    // it. Ending it early would make the rest look like further attributes.
    QTest::newRow("value holding a quote of the other kind")
        << QByteArray("<t style='a:\"x\"' style=\"b\">") << QByteArray("<t style='a:\"x\"'>");
    // The declaration, the CDATA section and the comment each hold something that looks like a
    // repeated attribute. None of them is an element's tag, so the output must equal the input
    // byte for byte.
    QTest::newRow("text and declarations untouched")
        << QByteArray(
               "<?xml version=\"1.0\" version=\"1.0\"?><t><![CDATA[<b c=\"1\" c=\"2\">]]><!-- <d e='' e=''> "
               "--></t>")
        << QByteArray(
               "<?xml version=\"1.0\" version=\"1.0\"?><t><![CDATA[<b c=\"1\" c=\"2\">]]><!-- <d e='' e=''> "
               "--></t>");
    // The tag has no end, and the second value no closing quote, so nothing is dropped and the
    // input comes back as it was.
    QTest::newRow("cut short") << QByteArray("<a x=\"1\" x=\"2") << QByteArray("<a x=\"1\" x=\"2");
    // Names are compared with their prefix: xlink:href and href are two attributes, and XML allows
    // both on one element.
    QTest::newRow("namespaces differ") << QByteArray("<a xlink:href=\"#1\" href=\"#2\"/>")
                                       << QByteArray("<a xlink:href=\"#1\" href=\"#2\"/>");
}

void TestMetafile::repeatedAttributesDropped()
{
    QFETCH(QByteArray, svg);
    QFETCH(QByteArray, expected);
    QCOMPARE(picture::WithoutRepeatedAttributes(svg), expected);
}

// Vector pictures are refused for their size only past any real page
// (32767 pixels a side); the messages stay those of broken files.
void TestMetafile::declaredSizeBounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // empty: loads
    QTest::addColumn<QSize>("size");

    s::EmfShape largest;
    // Frames are in hundredths of a millimetre, 2540 to the inch. The division drops a fraction:
    // 32767 pixels become 866960, which converts back to 32766.99, so the size must be rounded and
    // not cut to come out at 32767.
    largest.frameRight = 32767 * 2540 / 96;
    largest.frameBottom = 20000 * 2540 / 96;
    QTest::newRow("emf 32767 wide") << "a.emf" << s::Emf(largest) << QString() << QSize(32767, 20000);
    s::EmfShape tooWide = largest;
    // 33 pixels over the limit, with the height unchanged, so the width alone is what gets this
    // file refused.
    tooWide.frameRight = 32800 * 2540 / 96;
    QTest::newRow("emf 32800 wide") << "b.emf" << s::Emf(tooWide) << EmfInvalid << QSize();
    s::EmfShape frameless;
    // Without a frame the bounds have to give the size, and the limit must hold on that way too:
    // 40000 is over 32767.
    frameless.frameRight = 0;
    frameless.boundsRight = 40000;
    QTest::newRow("emf bounds 40000 wide, no frame") << "c.emf" << s::Emf(frameless) << EmfInvalid << QSize();

    // The fifth number is the units to the inch. At 96 a unit is one pixel, so the size equals the
    // box, 20000 x 10000.
    QTest::newRow("wmf placeable 20000 x 10000")
        << "a.wmf" << s::Wmf({0, 0, 20000, 10000, 96, 2000, 1000, 18000, 9000}) << QString()
        << QSize(20000, 10000);
    // The box is only 30000 units wide, but at 72 to the inch that makes 30000 * 96 / 72 = 40000
    // pixels. The limit must be applied after the conversion, not to the units in the file.
    QTest::newRow("wmf placeable 40000 wide")
        << "b.wmf" << s::Wmf({0, 0, 30000, 10000, 72, 2000, 1000, 28000, 9000}) << WmfInvalid << QSize();
    // A plain metafile declares no size: one taken from a huge window is brought down.
    QTest::newRow("wmf plain, window scaled to 120000 x 60000") << "c.wmf"
                                                                << s::WmfRecords()
                                                                       .windowExt(30000, 15000)
                                                                       .record(0x0410, {1, 4, 1, 4})
                                                                       .fill(Red)
                                                                       .rectangle(0, 0, 100, 100)
                                                                       .plain()
                                                                << QString() << QSize(32767, 16384);
    // This mapping mode counts thousandths of an inch: 2000 x 1000 is 2 x 1 inches, or 192 x 96
    // pixels at 96 dpi.
    QTest::newRow("wmf plain, in inches")
        << "d.wmf"
        << s::WmfRecords().mapMode(5).windowExt(2000, 1000).fill(Red).rectangle(0, 0, 100, 100).plain()
        << QString() << QSize(192, 96);
    // Neither a window nor any ink: nothing says what the picture is.
    QTest::newRow("wmf plain, nothing drawn")
        << "e.wmf" << s::WmfRecords().fill(Red).plain() << WmfInvalid << QSize();
}

void TestMetafile::declaredSizeBounds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(QSize, size);

    QString error;
    const Picture picture = load(name, bytes, &error);
    QCOMPARE(error, message);
    if (message.isEmpty()) {
        QCOMPARE(picture.size(), size);
        // Each accepted size, up to 32767 pixels wide, must also render at the size of the canvas.
        QCOMPARE(picture.rendered(Canvas).size(), Canvas);
    }
}

// libwmf decodes a bitmap from its header's size, whatever data follows: a
// header that claims more than the record holds took it minutes. Found by
// the fuzzer (a pattern brush whose bitmap header is all but missing). A
// bitmap that holds its pixels is drawn where its record puts it.
// A bitmap, red above and blue below, stretched over 10% to 90% of a
// 1000 x 500 window: its top row goes where the record's top edge lies in
// the window, whichever way the window runs and the rows are stored.
void TestMetafile::wmfBitmapsPlaced_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QRgb>>(
        "corners"); // of the box on the canvas: top left, top right, bottom left, right

    // Only the vertical direction varies here. The bitmap's upper row is red and its lower one
    // blue, and topDown changes the order the rows are stored in, not what the picture shows.
    const auto in = [](int originY, int extentY, int top, int bottom, bool topDown) {
        return s::WmfRecords()
            .windowOrg(0, originY)
            .windowExt(1000, extentY)
            .stretchDib(100, top, 900, bottom, Red, QSize(2, 2), Blue, topDown)
            .plain();
    };
    const QList<QRgb> redAbove {Red, Red, Blue, Blue};
    const QList<QRgb> redBelow {Blue, Blue, Red, Red};
    QTest::newRow("window downwards") << in(0, 500, 100, 400, false) << redAbove;
    QTest::newRow("window downwards, rows top down") << in(0, 500, 100, 400, true) << redAbove;
    // With the window's top at 500, a top edge at 400 lies (500 - 400) / 500 = 20% down, so the
    // picture stands upright and red is above.
    QTest::newRow("window upwards, top edge above") << in(500, -500, 400, 100, false) << redAbove;
    // Here the top edge at 100 lies 80% down and the bottom edge at 400 lies 20% down. The record
    // itself turns the bitmap over, and red belongs below.
    QTest::newRow("window upwards, top edge below") << in(500, -500, 100, 400, false) << redBelow;
    QTest::newRow("window upwards, rows top down") << in(500, -500, 400, 100, true) << redAbove;

    // The bitmap's left column red, its right column green.
    const auto across
        = [](int originX, int extentX, int left, int right, int originY = 0, int extentY = 500) {
              // The top and bottom edges are swapped along with the window's vertical direction,
              // so the bitmap stays upright and only the left and right edges are under test.
              return s::WmfRecords()
                  .windowOrg(originX, originY)
                  .windowExt(extentX, extentY)
                  .stretchDib(left, extentY < 0 ? 400 : 100, right, extentY < 0 ? 100 : 400, Red, QSize(2, 2),
                      Red, false, Green)
                  .plain();
          };
    const QList<QRgb> redLeft {Red, Green, Red, Green};
    const QList<QRgb> redRight {Green, Red, Green, Red};
    QTest::newRow("window rightwards") << across(0, 1000, 100, 900) << redLeft;
    // In a window that runs leftwards from 1000, a left edge at 900 lies 10% from the canvas's
    // left side, so red stays on the left.
    QTest::newRow("window leftwards, left edge on the left") << across(1000, -1000, 900, 100) << redLeft;
    // A left edge at 100 lies 90% across, next to the canvas's right side, so the columns are
    // mirrored and green comes first.
    QTest::newRow("window leftwards, left edge on the right") << across(1000, -1000, 100, 900) << redRight;
    QTest::newRow("window leftwards and upwards") << across(1000, -1000, 100, 900, 500, -500) << redRight;
    // Pixels of less than a byte: a two-colour palette, red then green.
    const auto paletted = [](int bits) {
        s::Bytes params;
        params.u32(0x00CC0020).u16(0).u16(2).u16(2).u16(0).u16(0); // SRCCOPY, source 2 x 2 at 0,0
        params.u16(300).u16(800).u16(100).u16(100); // from the left edge at 100, 800 to the right
        // Two pixels of 1 or 4 bits fit in one byte, and each row is padded to four, so the image
        // is 8 bytes. The 2 near the end counts the palette's entries; without it a 4-bit bitmap
        // would be taken to have 16.
        params.u32(40).u32(2).u32(2).u16(1).u16(bits).u32(0).u32(8).u32(0).u32(0).u32(2).u32(0);
        params.u8(0).u8(0).u8(255).u8(0).u8(0).u8(255).u8(0).u8(0); // red, green (blue, green, red, 0)
        // With 1 bit a pixel, 0x40 is 01 in its top two bits; with 4 bits, 0x01 is the two halves
        // 0 and 1. Both rows give palette entry 0, red, then entry 1, green.
        for (int row = 0; row < 2; ++row)
            params.u8(bits == 1 ? 0x40 : 0x01).u8(0).u16(0); // the first pixel 0, the second 1
        return s::WmfRecords().windowOrg(1000, 0).windowExt(-1000, 500).raw(0x0F43, params.data()).plain();
    };
    // Mirroring pixels smaller than a byte means swapping them inside the byte. Reversing whole
    // bytes would leave red and green as they were.
    QTest::newRow("window leftwards, 4-bit bitmap") << paletted(4) << redRight;
    QTest::newRow("window leftwards, 1-bit bitmap") << paletted(1) << redRight;

    // Run-length encoded: red and green on top, blue and yellow below.
    const QRgb Yellow = qRgb(255, 255, 0);
    // The edges stay at 100..900 x 100..400 in window units, so the window's direction alone
    // decides whether the picture is mirrored or turned over. The rows expect the four colours of
    // the plain row moved to match.
    const auto runs = [](int bits, int originX, int extentX, int originY, int extentY, bool jump = false) {
        // The bitmap's first column at 100, its top row at 100, wherever they land on the page.
        return s::WmfRecords()
            .windowOrg(originX, originY)
            .windowExt(extentX, extentY)
            .stretchRleDib(100, 100, 900, 400, bits, jump)
            .plain();
    };
    QTest::newRow("8-bit runs") << runs(8, 0, 1000, 0, 500) << QList<QRgb> {Red, Green, Blue, Yellow};
    QTest::newRow("4-bit runs") << runs(4, 0, 1000, 0, 500) << QList<QRgb> {Red, Green, Blue, Yellow};
    QTest::newRow("8-bit runs, window leftwards")
        << runs(8, 1000, -1000, 0, 500) << QList<QRgb> {Green, Red, Yellow, Blue};
    QTest::newRow("4-bit runs, window leftwards")
        << runs(4, 1000, -1000, 0, 500) << QList<QRgb> {Green, Red, Yellow, Blue};
    // Upwards, the top edge at 100 lands 80% down: the blue and yellow row comes above the red and
    // green one, with left and right unchanged.
    QTest::newRow("8-bit runs, window upwards")
        << runs(8, 0, 1000, 500, -500) << QList<QRgb> {Blue, Yellow, Red, Green};
    // The pixel that is yellow in the plain runs is expected to be red in both rows with a jump.
    // Mirrored, that pixel is at the bottom left, and in the 4-bit row below at the bottom right.
    QTest::newRow("8-bit runs with a jump, window leftwards")
        << runs(8, 1000, -1000, 0, 500, true) << QList<QRgb> {Green, Red, Red, Blue};
    QTest::newRow("4-bit runs with a jump")
        << runs(4, 0, 1000, 0, 500, true) << QList<QRgb> {Red, Green, Blue, Red};
    // Turned both ways, each colour goes to the opposite corner: yellow from the bottom right to
    // the top left, red from the top left to the bottom right.
    QTest::newRow("4-bit runs, window leftwards and upwards")
        << runs(4, 1000, -1000, 500, -500) << QList<QRgb> {Yellow, Blue, Green, Red};
}

void TestMetafile::wmfBitmapsPlaced()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QRgb>, corners);

    QString error;
    const Picture picture = load(QStringLiteral("p.wmf"), bytes, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QImage canvas = OnCanvas(picture);
    // The box spans canvas rows 144 to 578 and columns 108 to 972.
    const struct {
        QPoint at;
        QRgb colour;
    } probes[] = {{{300, 200}, corners[0]}, {{780, 200}, corners[1]}, {{300, 520}, corners[2]},
        {{780, 520}, corners[3]}, {{120, 160}, corners[0]}, {{960, 560}, corners[3]}, {{540, 130}, White},
        {{540, 592}, White}, {{94, 361}, White}, {{986, 361}, White}};
    // The first four probes lie in the four quarters, clear of 540 and 361 where the colours meet.
    // Two more sit close to opposite corners, and the last four lie about 14 pixels outside the
    // box, one on each side.
    for (const auto& probe : probes)
        QVERIFY2(Near(canvas.pixel(probe.at), probe.colour),
            qPrintable(QStringLiteral("(%1,%2) is #%3")
                           .arg(probe.at.x())
                           .arg(probe.at.y())
                           .arg(canvas.pixel(probe.at), 8, 16, QLatin1Char('0'))));
}

// A metafile that uses every kind of record a full-featured writer emits
// (state, palettes, regions and clipping, every shape, text, bitmaps old
// and new, escapes) in a 1000 x 500 window, each kind on its own in a row
// of the table: the file loads, and the shapes drawn around it are where
// they belong. The record comes before a red box at 10%..45% across and
// 10%..90% down, and after a blue box at 55%..90% across. Objects it
// creates take slot 4.
void TestMetafile::wmfEveryRecordKind_data()
{
    QTest::addColumn<QByteArray>("records"); // the record under test, as parameters after its function
    // A word of the standard header written otherwise than the records say, and its value.
    QTest::addColumn<int>("headerWord");
    QTest::addColumn<int>("headerValue");

    const auto words = [](std::initializer_list<int> values) {
        s::Bytes bytes;
        for (int v : values)
            bytes.u16(v);
        return bytes.data();
    };
    // The size is counted in 16-bit words and includes itself: two words for the size, one for the
    // function, then the parameters. One parameter word gives 4. The parameters must have an even
    // number of bytes, or the half word is lost from the size.
    const auto record = [](int function, const QByteArray& params) {
        s::Bytes bytes;
        bytes.u32(std::uint32_t(3 + params.size() / 2)).u16(function).raw(params);
        return bytes.data();
    };
    const auto dib = [] { // 2 x 2, 24 bits, green
        s::Bytes bytes;
        bytes.u32(40).u32(2).u32(2).u16(1).u16(24).u32(0).u32(16).u32(0).u32(0).u32(0).u32(0);
        for (int row = 0; row < 2; ++row)
            bytes.u8(0).u8(255).u8(0).u8(0).u8(255).u8(0).u16(0);
        return bytes.data();
    };
    const auto bitmap16 = [] { // the old device-dependent bitmap: 8 x 2, 1 bit
        s::Bytes bytes;
        // Width 8 and height 2, with 2 bytes to a row: eight 1-bit pixels fill one byte, and rows
        // of this bitmap are padded to whole words. The two rows hold alternating bits, aa and 55.
        bytes.u16(0).u16(8).u16(2).u16(2).u8(1).u8(1).u32(0);
        bytes.u8(0xAA).u8(0).u8(0x55).u8(0);
        return bytes.data();
    };
    // A region of one rectangle, 100..300 x 100..200, in one scan.
    s::Bytes region;
    region.u16(0).u16(6).u32(0).u16(22 + 10).u16(1).u16(1).u16(100).u16(100).u16(300).u16(200);
    // One scan from 100 to 200 down, with edges at 100 and 300. The count of edges stands both
    // before and after them, and the rows with odd regions below vary these counts.
    region.u16(2).u16(100).u16(200).u16(100).u16(300).u16(2);
    const QByteArray text("Nerumbo");
    s::Bytes extText;
    extText.u16(300).u16(100).u16(int(text.size())).u16(0x0004).u16(100).u16(250).u16(300).u16(350);
    // Seven letters take a zero byte to end on a whole word. The spacing array follows with one
    // width for each letter, so it would be misread if the padding were left out.
    extText.raw(text).u8(0);
    for (int i = 0; i < text.size(); ++i)
        extText.u16(20);

    // Parameters of these records stand last argument first: the ellipse's 400, 300, 300, 100 are
    // bottom, right, top and left. The shapes fall within the red box that is drawn again after
    // them.
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"SAVEDC, RESTOREDC", record(0x001E, {}) + record(0x0127, words({-1}))},
        {"SETBKCOLOR, SETBKMODE", record(0x0201, words({0x00FF, 0x00FF})) + record(0x0102, words({2, 0}))},
        {"SETROP2", record(0x0104, words({13, 0}))},
        {"SETPOLYFILLMODE", record(0x0106, words({2, 0}))},
        {"SETSTRETCHBLTMODE", record(0x0107, words({3, 0}))},
        {"SETTEXTALIGN, SETTEXTCHAREXTRA, SETTEXTJUSTIFICATION",
            record(0x012E, words({0x18})) + record(0x0108, words({2})) + record(0x020A, words({0, 0}))},
        {"SETMAPPERFLAGS, SETRELABS, SETLAYOUT",
            record(0x0231, words({0, 0})) + record(0x0105, words({1})) + record(0x0149, words({0, 0}))},
        {"MOVETO, LINETO", record(0x0214, words({300, 100})) + record(0x0213, words({350, 300}))},
        {"POLYLINE", record(0x0325, words({3, 100, 300, 200, 350, 300, 300}))},
        {"POLYGON", record(0x0324, words({3, 100, 300, 200, 350, 300, 300}))},
        {"POLYPOLYGON",
            record(0x0538, words({2, 3, 3, 100, 300, 200, 350, 300, 300, 100, 400, 200, 450, 300, 400}))},
        {"ROUNDRECT", record(0x061C, words({20, 20, 400, 300, 300, 100}))},
        {"ELLIPSE", record(0x0418, words({400, 300, 300, 100}))},
        {"ARC, PIE, CHORD",
            record(0x0817, words({300, 100, 300, 300, 400, 300, 300, 100}))
                + record(0x081A, words({300, 100, 300, 300, 400, 300, 300, 100}))
                + record(0x0830, words({300, 100, 300, 300, 400, 300, 300, 100}))},
        {"SETPIXEL", record(0x041F, words({0, 0, 300, 200}))},
        {"PATBLT", record(0x061D, words({0x0021, 0x00F0, 50, 100, 300, 100}))},
        {"TEXTOUT", record(0x0521, words({4}) + QByteArray("Ciao") + words({300, 100}))},
        {"EXTTEXTOUT, clipped, with spacing", record(0x0A32, extText.data())},
        {"CREATEPALETTE, SELECTPALETTE, REALIZEPALETTE, ANIMATEPALETTE, SETPALENTRIES, RESIZEPALETTE",
            record(0x00F7, words({0x300, 2, 0x00FF, 0, 0xFF00, 0})) + record(0x0234, words({4}))
                + record(0x0035, {}) + record(0x0436, words({0, 1, 0x00FF, 0}))
                + record(0x0037, words({0, 1, 0xFF00, 0})) + record(0x0139, words({4}))},
        {"CREATEREGION, SELECTCLIPREGION, FILLREGION, FRAMEREGION, INVERTREGION, PAINTREGION",
            record(0x06FF, region.data()) + record(0x0228, words({4, 0}))
                + record(0x0429, words({4, 0, 2, 2})) + record(0x012A, words({4}))
                + record(0x012B, words({4})) + record(0x012C, words({4}))},
        {"INTERSECTCLIPRECT, EXCLUDECLIPRECT, OFFSETCLIPRGN",
            record(0x001E, {}) + record(0x0416, words({450, 450, 50, 50}))
                + record(0x0415, words({60, 60, 55, 55})) + record(0x0220, words({1, 1}))
                + record(0x0127, words({-1}))},
        {"FLOODFILL, EXTFLOODFILL",
            record(0x0419, words({0, 0, 300, 200})) + record(0x0548, words({1, 0, 0, 300, 200}))},
        {"ESCAPE", record(0x0626, words({15, 4, 0x4241, 0x4443}))},
        {"DIBCREATEPATTERNBRUSH", record(0x0142, words({5, 0}) + dib()) + record(0x012D, words({4}))},
        {"CREATEPATTERNBRUSH",
            record(0x01F9, bitmap16() + QByteArray(18, '\0')) + record(0x012D, words({4}))},
        {"BITBLT, STRETCHBLT",
            record(0x0922, words({0x0020, 0x00CC, 0, 0, 2, 8, 300, 100}) + bitmap16())
                + record(0x0B23, words({0x0020, 0x00CC, 2, 8, 0, 0, 100, 200, 300, 100}) + bitmap16())},
        {"DIBBITBLT, DIBSTRETCHBLT",
            record(0x0940, words({0x0020, 0x00CC, 0, 0, 2, 2, 300, 100}) + dib())
                + record(0x0B41, words({0x0020, 0x00CC, 2, 2, 0, 0, 100, 200, 300, 100}) + dib())},
        {"DIBBITBLT without a bitmap", record(0x0940, words({0x0042, 0x0000, 0, 0, 0, 100, 200, 300, 100}))},
        {"SETDIBTODEV", record(0x0D33, words({0, 2, 0, 0, 0, 2, 2, 300, 100}) + dib())},
        {"STRETCHDIB", record(0x0F43, words({0x0020, 0x00CC, 0, 2, 2, 0, 0, 100, 200, 300, 100}) + dib())},
        {"DELETEOBJECT", record(0x02FC, words({0, 0xFF, 0, 0})) + record(0x01F0, words({4}))},
        {"SCALEWINDOWEXT, SCALEVIEWPORTEXT",
            record(0x0410, words({1, 1, 1, 1})) + record(0x0412, words({1, 1, 1, 1}))},
    };
    // Each row's records name the first object it makes as slot 4: in one
    // file, the object goes after its row.
    QByteArray all;
    for (const auto& row : rows) {
        // The two zeros leave the file's header as the builder wrote it.
        QTest::newRow(row.name) << row.bytes << 0 << 0;
        // The delete is added whether or not the row made an object. It frees slot 4, the lowest
        // free one, so the next row's first object lands there and the slot numbers in its records
        // stay right.
        all += row.bytes + record(0x01F0, words({4}));
    }
    // One file with the rows' records one after another shows what a single row cannot: whether
    // the state or the objects left by one kind upset a later one.
    QTest::newRow("every kind in one file") << all << 0 << 0;
    // A header may count fewer objects than the records keep at once, or give another
    // largest record; other readers go by the records.
    QTest::newRow("every kind, the header counting two objects") << all << 10 << 2;
    // Both overrides are byte offsets in the 18-byte header, not counts of words: the number of
    // objects stands at 10 and the largest record at 12. Only the low 16 bits of the latter are
    // replaced.
    QTest::newRow("every kind, the header's largest record of 3 words") << all << 12 << 3;

    // Records other readers skip, where the rest of the file still draws.
    s::Bytes oddRegion; // its one scan has one edge
    oddRegion.u16(0).u16(6).u32(0).u16(22 + 8).u16(1).u16(1).u16(100).u16(100).u16(300).u16(200);
    oddRegion.u16(1).u16(100).u16(200).u16(100).u16(1);
    s::Bytes pastRecord; // two scans claimed, one there
    pastRecord.u16(0).u16(6).u32(0).u16(22 + 10).u16(2).u16(1).u16(100).u16(100).u16(300).u16(200);
    pastRecord.u16(2).u16(100).u16(200).u16(100).u16(300).u16(2);
    s::Bytes rightToLeft; // reading order only: no rectangle, no spacing
    rightToLeft.u16(300).u16(100).u16(2).u16(0x0080).raw("Hi");
    const struct {
        const char* name;
        QByteArray bytes;
    } skipped[] = {
        {"RESTOREDC with nothing saved", record(0x0127, words({-1}))},
        {"FILLREGION, FRAMEREGION, PAINTREGION naming a brush as the region",
            record(0x02FC, words({0, 0xFF, 0, 0})) + record(0x0228, words({4, 4}))
                + record(0x0429, words({4, 4, 2, 2})) + record(0x012B, words({4}))},
        {"CREATEREGION of an odd count of edges, filled",
            record(0x06FF, oddRegion.data()) + record(0x0228, words({4, 0}))},
        {"CREATEREGION of more scans than it holds, filled",
            record(0x06FF, pastRecord.data()) + record(0x0228, words({4, 0}))},
        {"SELECTOBJECT, DELETEOBJECT beyond the objects",
            record(0x012D, words({40})) + record(0x01F0, words({40}))},
        {"EXTTEXTOUT right to left, without a rectangle", record(0x0A32, rightToLeft.data())},
    };
    // These go through the same test as the rows above. The odd record may be skipped or drawn as
    // the reader likes, but the file must load and the boxes must be in place.
    for (const auto& row : skipped)
        QTest::newRow(row.name) << row.bytes << 0 << 0;
}

void TestMetafile::wmfEveryRecordKind()
{
    QFETCH(QByteArray, records);
    QFETCH(int, headerWord);
    QFETCH(int, headerValue);

    // The boxes, the record under test, and a red box again: the drawing
    // state the record leaves may differ, the boxes' places may not.
    s::WmfRecords file;
    // The two fills take the first four object slots, a brush and a pen each, and that is why the
    // records under test name their first object as slot 4. Another object made here would shift
    // those numbers.
    file.windowOrg(0, 0).windowExt(1000, 500).fill(Blue).rectangle(550, 50, 900, 450).fill(Red);
    // Takes the row's bytes apart again into records, so they can be handed to the builder. For a
    // size of 4 words, the parameters are 4 * 2 - 6 = 2 bytes and the next record starts 8 bytes
    // on. record() writes sizes of at least 3, so each turn moves forward.
    for (qsizetype at = 0; at + 6 <= records.size();) {
        // Through quint8 first: where char is signed, a byte of ff would otherwise widen to
        // ffffffff and spoil the other bytes of the size.
        const auto byte = [&records](qsizetype i) { return quint32(quint8(records.at(i))); };
        const quint32 size = byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
        const auto function = quint16(byte(at + 4) | byte(at + 5) << 8);
        const QByteArray params = records.mid(at + 6, qsizetype(size) * 2 - 6);
        // The functions in the table that make an object. They go through the builder's object()
        // and the others through raw(), so a new row that creates something by another function
        // has to be listed here as well.
        const bool creates = function == 0x00F7 || function == 0x06FF || function == 0x0142
            || function == 0x01F9 || function == 0x02FC;
        if (creates)
            file.object(function, params);
        else
            file.raw(function, params);
        at += qsizetype(size) * 2;
    }
    // The red brush and the null pen (slots 2 and 3) again; the record's own objects follow them.
    file.record(0x012D, {2}).record(0x012D, {3}).rectangle(100, 50, 450, 450);

    QString error;
    QByteArray bytes = file.plain();
    // Patched into the finished bytes, after plain() has put the header in front. An offset of
    // zero means no change, so the first word of the header cannot be overridden this way.
    if (headerWord > 0)
        qToLittleEndian<quint16>(quint16(headerValue), bytes.data() + headerWord);
    const Picture picture = load(QStringLiteral("every.wmf"), bytes, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(picture.size(), QSize(1000, 500));
    const QImage canvas = OnCanvas(picture);
    // The red box, 100..450 x 50..450, covers canvas pixels 108..486 x 72..650, and the blue one,
    // 550..900, covers 594..972 over the same rows. Blue was drawn before the record and is not
    // repeated, so its probes also show damage the record did.
    for (const QPoint& p : {QPoint(200, 100), QPoint(450, 620), QPoint(300, 361)})
        QVERIFY2(Near(canvas.pixel(p), Red),
            qPrintable(QStringLiteral("(%1,%2) should be red").arg(p.x()).arg(p.y())));
    for (const QPoint& p : {QPoint(650, 100), QPoint(940, 620), QPoint(800, 361)})
        QVERIFY2(Near(canvas.pixel(p), Blue),
            qPrintable(QStringLiteral("(%1,%2) should be blue").arg(p.x()).arg(p.y())));
}

void TestMetafile::wmfBitmapsHoldTheirPixels_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // empty: loads

    // Same record, same place; only the size the bitmap claims differs from row to row.
    const auto bitmap = [](QSize declared) {
        return s::WmfRecords().windowExt(1000, 500).stretchDib(100, 100, 900, 400, Red, declared).plain();
    };
    QTest::newRow("2 x 2") << bitmap(QSize(2, 2)) << QString();
    QTest::newRow("claims 2000 x 2000") << bitmap(QSize(2000, 2000)) << WmfInvalid;
    // 60000 x 60000 is 3.6 billion, which no longer fits in a signed 32-bit integer. A check that
    // multiplied in one could wrap round and let the claim through.
    QTest::newRow("claims 60000 x 60000") << bitmap(QSize(60000, 60000)) << WmfInvalid;
    // No pixels are needed for a width of zero, so comparing needed with available bytes would
    // accept it. The empty size has to be refused by itself.
    QTest::newRow("claims 0 x 2") << bitmap(QSize(0, 2)) << WmfInvalid;
    QFile finding(QFINDTESTDATA("fuzz-findings/wmf-pattern-brush-bitmap-without-header.wmf"));
    QTest::newRow("pattern brush without a bitmap header")
        << (finding.open(QIODevice::ReadOnly) ? finding.readAll() : QByteArray()) << WmfInvalid;
}

void TestMetafile::wmfBitmapsHoldTheirPixels()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // A sample file that could not be opened comes through as an empty array. Empty input might
    // well be refused with the very message the row expects, so it is stopped here.
    QVERIFY(!bytes.isEmpty());

    QElapsedTimer clock;
    clock.start();
    QString error;
    const Picture picture = load(QStringLiteral("b.wmf"), bytes, &error);
    QCOMPARE(error, message);
    // Covers writing the file and loading it, not painting. The refused rows must come back as
    // quickly as the good one, which means the claim is checked before any decoding starts.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    // The canvas's centre is also the centre of the bitmap's box, so the accepted bitmap is shown
    // to be drawn and not merely let through.
    if (message.isEmpty())
        QVERIFY(Near(OnCanvas(picture).pixel(540, 361), Red));
}

// The GUI application is needed here because painting the text goes through Qt's fonts.
QTEST_MAIN(TestMetafile)
#include "tst_metafile.moc"
