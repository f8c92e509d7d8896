#include "RowReducer.h"

#include <QtTest>

using namespace nerumbo::picture;

namespace {

// A picture of `width` columns from unpremultiplied ARGB values, row after row.
QImage Pixels(int width, const QList<QRgb>& values)
{
    QImage image(width, int(values.size()) / width, QImage::Format_ARGB32);
    for (int i = 0; i < values.size(); ++i)
        image.setPixel(i % width, i / width, values[i]);
    return image;
}

QList<QRgb> PremultipliedPixels(const QImage& image)
{
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QList<QRgb> values;
    for (int y = 0; y < premultiplied.height(); ++y)
        for (int x = 0; x < premultiplied.width(); ++x)
            values.append(reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y))[x]);
    return values;
}

} // namespace

class TestRowReducer : public QObject {
    Q_OBJECT
private slots:
    void decodeSize_data();
    void decodeSize();
    void averages_data();
    void averages();
    void rowsNeverFedStayTransparent();
    void longRowsDoNotOverflow();
};

void TestRowReducer::decodeSize_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("drawn");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("photo on the window") << QSize(6000, 4000) << QSize(1080, 722) << QSize(1080, 722);
    QTest::newRow("small picture never enlarged") << QSize(64, 48) << QSize(2160, 1444) << QSize(64, 48);
    QTest::newRow("each side on its own") << QSize(500, 3000) << QSize(1080, 722) << QSize(500, 722);
    QTest::newRow("huge drawing capped") << QSize(16000, 12000) << QSize(20000, 20000) << QSize(8192, 8192);
    QTest::newRow("nothing drawn asks the natural size") << QSize(300, 200) << QSize() << QSize(300, 200);
    QTest::newRow("natural size capped") << QSize(9000, 100) << QSize() << QSize(8192, 100);
    QTest::newRow("empty picture") << QSize(0, 10) << QSize(10, 10) << QSize();
    QTest::newRow("one pixel") << QSize(1, 1) << QSize(1080, 722) << QSize(1, 1);
}

void TestRowReducer::decodeSize()
{
    QFETCH(QSize, natural);
    QFETCH(QSize, drawn);
    QFETCH(QSize, expected);
    QCOMPARE(DecodeSize(natural, drawn), expected);
}

void TestRowReducer::averages_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QImage>("expected"); // unpremultiplied, compared premultiplied
    QTest::addColumn<bool>("opaque");

    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    QTest::newRow("two by two blocks") << Pixels(4, {red, red, white, black, red, red, black, white})
                                       << QSize(2, 1) << Pixels(2, {red, qRgb(128, 128, 128)}) << true;
    QTest::newRow("uneven share: three columns on two")
        << Pixels(3, {red, blue, white}) << QSize(2, 1) << Pixels(2, {qRgb(128, 0, 128), white}) << true;
    QTest::newRow("rows only") << Pixels(1, {black, white, red, red}) << QSize(1, 2)
                               << Pixels(1, {qRgb(128, 128, 128), red}) << true;
    QTest::newRow("transparent pixel lends no colour") << Pixels(2, {red, qRgba(0, 255, 0, 0)}) << QSize(1, 1)
                                                       << Pixels(1, {qRgba(255, 0, 0, 128)}) << false;
    QTest::newRow("translucent pixels weigh by their alpha")
        << Pixels(2, {qRgba(255, 0, 0, 64), qRgba(0, 0, 255, 192)}) << QSize(1, 1)
        << Pixels(1, {qRgba(64, 0, 191, 128)}) << false;
    QTest::newRow("target larger than the source is clamped")
        << Pixels(2, {red, blue}) << QSize(5, 5) << Pixels(2, {red, blue}) << true;
}

void TestRowReducer::averages()
{
    QFETCH(QImage, source);
    QFETCH(QSize, target);
    QFETCH(QImage, expected);
    QFETCH(bool, opaque);

    // Fed both ways: unpremultiplied rows and premultiplied rows give one result.
    for (const bool premultiplied : {false, true}) {
        const QImage rows = source.convertToFormat(
            premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
        RowReducer reducer(rows.size(), target);
        QVERIFY(reducer.isValid());
        QCOMPARE(reducer.targetSize(), expected.size());
        for (int y = 0; y < rows.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rows.constScanLine(y));
            if (premultiplied)
                reducer.addPremultipliedRow(line);
            else
                reducer.addRow(line);
        }
        QVERIFY(reducer.isComplete());
        const QImage result = reducer.take();
        QCOMPARE(result.format(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        const QList<QRgb> got = PremultipliedPixels(result);
        const QList<QRgb> want = PremultipliedPixels(expected);
        for (int i = 0; i < want.size(); ++i) {
            // Premultiplying rounds once on each side: a unit apart is the same colour.
            for (const int shift : {0, 8, 16, 24})
                QVERIFY2(std::abs(int((got[i] >> shift) & 0xff) - int((want[i] >> shift) & 0xff)) <= 1,
                    qPrintable(QStringLiteral("pixel %1: %2, expected %3")
                                   .arg(i)
                                   .arg(got[i], 8, 16, QLatin1Char('0'))
                                   .arg(want[i], 8, 16, QLatin1Char('0'))));
        }
    }
}

void TestRowReducer::rowsNeverFedStayTransparent()
{
    // A decoder that stops early leaves the rest unpainted, never garbage, and never claims opacity.
    RowReducer reducer(QSize(2, 4), QSize(2, 2));
    const QRgb row[2] = {qRgb(10, 20, 30), qRgb(10, 20, 30)};
    reducer.addRow(row);
    reducer.addRow(row);
    QVERIFY(!reducer.isComplete());
    const QImage result = reducer.take();
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(result.pixel(1, 0), qRgb(10, 20, 30));
    QCOMPARE(qAlpha(result.pixel(0, 1)), 0);
}

void TestRowReducer::longRowsDoNotOverflow()
{
    // 65535 columns by 300 rows of white on one pixel: sums far beyond 32 bits.
    const int width = 65535;
    RowReducer reducer(QSize(width, 300), QSize(1, 1));
    const std::vector<QRgb> row(std::size_t(width), qRgb(255, 255, 255));
    for (int y = 0; y < 300; ++y)
        reducer.addRow(row.data());
    QCOMPARE(reducer.take().pixel(0, 0), qRgb(255, 255, 255));
}

QTEST_APPLESS_MAIN(TestRowReducer)
#include "tst_rowreducer.moc"
