// The drawing room: glyph drawings read from the artwork as Qt Svg draws
// them, their SVG definitions reusable at any size, and a papyrus painted
// the same on any thread.

#include "GlyphArt.h"
#include "GlyphCheck.h"
#include "GlyphDrawing.h"
#include "PaintPapyrus.h"
#include "PapyrusScene.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

#include <future>
#include <string>

using nerumbo::GlyphDrawing;
using nerumbo::GlyphId;

Q_DECLARE_METATYPE(GlyphId)

class TestDrawing : public QObject {
    Q_OBJECT
private slots:
    void glyphsDrawAsTheirArtwork_data();
    void glyphsDrawAsTheirArtwork();
    void pathData_data();
    void pathData();
    void svgUseAtAnySize_data();
    void svgUseAtAnySize();
    void sameOnAWorkerThread();
};

void TestDrawing::glyphsDrawAsTheirArtwork_data()
{
    QTest::addColumn<GlyphId>("id");
    for (std::size_t i = 0; i < nerumbo::GlyphCount; ++i) {
        const auto id = static_cast<GlyphId>(i);
        if (id != GlyphId::spazio)
            QTest::newRow(std::string(nerumbo::GlyphName(id)).c_str()) << id;
    }
}

// Our reader of the artwork paints what Qt Svg paints from the same file.
void TestDrawing::glyphsDrawAsTheirArtwork()
{
    QFETCH(GlyphId, id);
    QVERIFY(!nerumbo::GlyphVector(id).isNull());
    QImage ours(80, 80, QImage::Format_RGB32);
    ours.fill(Qt::white);
    QPainter painter(&ours);
    nerumbo::PaintGlyph(painter, id, QRectF(0, 0, 80, 80));
    painter.end();
    const QImage reference = glyphcheck::VectorOnWhite(id, 80);
    QImage white(80, 80, QImage::Format_RGB32);
    white.fill(Qt::white);
    QVERIFY(glyphcheck::MaxDifference(reference, white) > 200);
    QVERIFY2(glyphcheck::MaxDifference(ours, reference) <= 24,
        qPrintable(QString::number(glyphcheck::MaxDifference(ours, reference))));
}

void TestDrawing::pathData_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QPoint>("inside"); // a pixel the filled path covers whole
    QTest::newRow("absolute") << "M 2 3 L 10 3 L 10 8 L 2 8 Z" << true << QPoint(8, 6);
    QTest::newRow("relative, pairs after a move are lines")
        << "m 2 3 8 0 l 0 5 -8 0 z" << true << QPoint(8, 6);
    QTest::newRow("horizontal and vertical") << "M1,1H9V4h-2v2H1z" << true << QPoint(5, 4);
    QTest::newRow("curve") << "M 0 0 C 0 10 10 10 10 0" << true << QPoint(5, 3);
    QTest::newRow("exponent") << "M 1e1 0 L 2E1 0 L 2e1 1e1 Z" << true << QPoint(18, 3);
    QTest::newRow("arc refused") << "M 0 0 A 5 5 0 0 1 10 0" << false << QPoint();
    QTest::newRow("number without a command") << "0 0 L 1 1" << false << QPoint();
    QTest::newRow("missing coordinate") << "M 0 0 L 1" << false << QPoint();
}

void TestDrawing::pathData()
{
    QFETCH(QString, path);
    QFETCH(bool, read);
    QFETCH(QPoint, inside);
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 40"><path d=")"
        + path.toUtf8() + R"("/></svg>)";
    const GlyphDrawing drawing(svg);
    QCOMPARE(drawing.isNull(), !read);
    if (!read)
        return;
    // Filled black, by SVG's default; nothing beyond the path.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawing.paint(painter, QRectF(0, 0, 40, 40));
    painter.end();
    QCOMPARE(image.pixelColor(inside), QColor(Qt::black));
    QCOMPARE(image.pixelColor(39, 39), QColor(Qt::white));
}

void TestDrawing::svgUseAtAnySize_data()
{
    QTest::addColumn<QRectF>("target");
    QTest::newRow("a cell") << QRectF(20, 10, 40, 40);
    QTest::newRow("twice a cell") << QRectF(20, 10, 80, 80);
    QTest::newRow("stretched") << QRectF(5, 30, 60, 30);
}

// A glyph's definition and a <use> of it draw, in Qt Svg, what PaintGlyph
// draws over the same rectangle.
void TestDrawing::svgUseAtAnySize()
{
    QFETCH(QRectF, target);
    const GlyphId id = GlyphId::k;
    const QByteArray svg
        = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")"
          R"( width="120" height="100" viewBox="0 0 120 100"><defs>)"
        + nerumbo::GlyphSvgDefinition(id) + "</defs>"
        + nerumbo::GlyphSvgUse(id, target, QStringLiteral("k & <k>")) + "</svg>";
    QVERIFY(svg.contains("<title>k &amp; &lt;k&gt;</title>"));
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QImage drawn(120, 100, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    QImage expected(120, 100, QImage::Format_RGB32);
    expected.fill(Qt::white);
    painter.begin(&expected);
    nerumbo::PaintGlyph(painter, id, target);
    painter.end();
    QVERIFY(glyphcheck::Greys(expected) > 0);
    QVERIFY2(glyphcheck::MaxDifference(drawn, expected) <= 24,
        qPrintable(QString::number(glyphcheck::MaxDifference(drawn, expected))));
}

// Saving paints on a worker while the window paints: the glyph store, the
// rule drawing and the stock texture are shared, and give the same pixels.
void TestDrawing::sameOnAWorkerThread()
{
    const nerumbo::PapyrusScene scene = nerumbo::StandardPapyrus(QStringLiteral("Ciao Roma, àèìòù"));
    for (const qreal scale : {1.0, 2.0}) {
        auto worker = std::async(std::launch::async, [&] { return nerumbo::PapyrusImage(scene, scale); });
        const QImage here = nerumbo::PapyrusImage(scene, scale);
        QCOMPARE(worker.get(), here);
    }
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestDrawing test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drawing.moc"
