// The cartouche's SVG: each glyph written once and used per cell, and drawn
// by Qt Svg and librsvg as the PNG export draws it.
#include "CartoucheExport.h"
#include "CartoucheSvg.h"
#include "GlyphArt.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <set>

namespace {

constexpr int Dpi = 192;

QImage Rgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// At `Dpi`, not stretched to the PNG's whole pixels, on white.
QImage RenderWithQtSvg(const QByteArray& svg, QSize size)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(), renderer.viewBoxF().size() * Dpi / 96));
    return image;
}

// At `Dpi`: the size in millimetres in whole pixels, rounded up as the PNG is.
QImage RenderWithLibrsvg(const QByteArray& svg)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("c.svg")));
    if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size())
        return {};
    file.close();
    const QString out = dir.filePath(QStringLiteral("c.png"));
    QProcess render;
    render.start(QStringLiteral("rsvg-convert"),
        {"-d", QString::number(Dpi), "-p", QString::number(Dpi), "-b", "white", "-o", out, file.fileName()});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return {};
    return Rgb(QImage(out));
}

double MeanDifference(const QImage& a, const QImage& b, const QRect& area)
{
    qint64 total = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            total += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return double(total) / (double(area.width()) * area.height());
}

} // namespace

class TestCartoucheSvg : public QObject {
    Q_OBJECT

private slots:
    void eachGlyphOnceAUsePerCell_data();
    void eachGlyphOnceAUsePerCell();
};

void TestCartoucheSvg::eachGlyphOnceAUsePerCell_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<nerumbo::CartoucheOrientation>("orientation");
    QTest::addColumn<double>("glyphMm");
    const auto vertical = nerumbo::CartoucheOrientation::Vertical;
    const auto horizontal = nerumbo::CartoucheOrientation::Horizontal;
    QTest::newRow("one column, a letter twice") << "Giulia" << vertical << 15.0;
    QTest::newRow("one row, repeated letters, a gap") << "Anna Nanni" << horizontal << 10.0;
    QTest::newRow("two columns") << "Mariaclementinafrancesca" << vertical << 8.0;
    QTest::newRow("a title to escape") << "D'Amico & Zoë" << horizontal << 15.0;
}

void TestCartoucheSvg::eachGlyphOnceAUsePerCell()
{
    QFETCH(QString, name);
    QFETCH(nerumbo::CartoucheOrientation, orientation);
    QFETCH(double, glyphMm);
    const nerumbo::CartoucheResult result
        = nerumbo::LayoutCartouche(name.toStdU16String(), glyphMm, orientation);
    QCOMPARE(result.Problem, nerumbo::CartoucheProblem::None);
    const nerumbo::CartoucheLayout& cartouche = result.Layout;
    const QByteArray svg = nerumbo::CartoucheSvg(cartouche, name);
    const QString text = QString::fromUtf8(svg);

    QCOMPARE(
        text.count(QStringLiteral("<title>") + nerumbo::EscapedXml(name) + QStringLiteral("</title>")), 1);
    QVERIFY(!text.contains(QStringLiteral("<image")));
    // Every glyph the name uses defined once, and nothing else defined.
    std::set<nerumbo::GlyphId> glyphs;
    for (const nerumbo::CartoucheCell& cell : cartouche.Cells)
        glyphs.insert(cell.Glyph);
    for (const nerumbo::GlyphId glyph : glyphs)
        QCOMPARE(text.count(QStringLiteral("id=\"%1\"").arg(nerumbo::GlyphSvgId(glyph))), 1);
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("<g id="))), int(glyphs.size()));
    // A use per cell, in reading order, each with the letter it stands for.
    static const QRegularExpression use(
        QStringLiteral("<use xlink:href=\"#([^\"]+)\"[^>]*><title>([^<]*)</title>"));
    auto uses = use.globalMatch(text);
    for (const nerumbo::CartoucheCell& cell : cartouche.Cells) {
        QVERIFY(uses.hasNext());
        const QRegularExpressionMatch match = uses.next();
        QCOMPARE(match.captured(1), nerumbo::GlyphSvgId(cell.Glyph));
        QCOMPARE(match.captured(2), nerumbo::EscapedXml(QString(QChar(cell.Hint))));
    }
    QVERIFY(!uses.hasNext());

    // Qt Svg and librsvg draw the ring, the bar and every glyph where the PNG has them.
    const QImage png = Rgb(nerumbo::CartoucheImage(cartouche, Dpi));
    const qreal k = Dpi / 25.4;
    const struct {
        const char* renderer;
        QImage image;
    } renderings[] = {{"Qt Svg", RenderWithQtSvg(svg, png.size())}, {"librsvg", RenderWithLibrsvg(svg)}};
    for (const auto& rendering : renderings) {
        QVERIFY2(rendering.image.size() == png.size(), rendering.renderer);
        const double overall = MeanDifference(rendering.image, png, png.rect());
        QVERIFY2(overall < 2, qPrintable(QStringLiteral("%1: %2").arg(rendering.renderer).arg(overall)));
        for (const nerumbo::CartoucheCell& cell : cartouche.Cells) {
            const QRect box = QRectF((nerumbo::CartoucheMarginMm + cell.Box.X) * k,
                (nerumbo::CartoucheMarginMm + cell.Box.Y) * k, cell.Box.Width * k, cell.Box.Height * k)
                                  .toAlignedRect()
                                  .intersected(png.rect());
            const double difference = MeanDifference(rendering.image, png, box);
            QVERIFY2(difference < 8,
                qPrintable(QStringLiteral("%1, %2: %3")
                               .arg(rendering.renderer, QString(QChar(cell.Hint)))
                               .arg(difference)));
        }
    }
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestCartoucheSvg test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cartouchesvg.moc"
