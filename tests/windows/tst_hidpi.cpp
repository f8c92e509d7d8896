// The papyrus on a dense screen (pixel ratio 2): cells are drawn from their
// vectors rather than the bitmaps enlarged, and copying and saving at the
// screen's ratio give what the screen shows.

#include "Application.h"
#include "CreateWindows.h"
#include "GlyphArt.h"
#include "GlyphCheck.h"
#include "PaintPapyrus.h"
#include "PapyrusExport.h"
#include "PapyrusWindow.h"
#include "StandInFonts.h"
#include "TextWindow.h"

#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <memory>

using nerumbo::GlyphId;

namespace {

QImage Rgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// The glyph's bitmap over white, enlarged pixel by pixel as a plain scaled
// drawing would show it.
QImage BlockyOnWhite(GlyphId id, int size)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, nerumbo::GlyphPicture(id));
    painter.end();
    return image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

class TestHiDpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cellsDrawTheVectors_data();
    void cellsDrawTheVectors();
    void copyAndSaveAtTheScreenRatio();

private:
    std::unique_ptr<nerumbo::PapyrusWindow> m_papyrus;
};

void TestHiDpi::initTestCase()
{
    nerumbo::RegisterStandInFonts(); // as the program does at start
    m_papyrus = nerumbo::CreateWindows();
    m_papyrus->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_papyrus.get()));
    QCOMPARE(m_papyrus->devicePixelRatioF(), 2.0);
}

void TestHiDpi::cellsDrawTheVectors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<GlyphId>("glyph");
    QTest::newRow("a") << "a" << GlyphId::a;
    QTest::newRow("the faintest, g") << "g" << GlyphId::g;
    QTest::newRow("accented vowel") << QString::fromUtf8("è") << GlyphId::e;
    QTest::newRow("foreign letter") << "w" << GlyphId::w;
}

void TestHiDpi::cellsDrawTheVectors()
{
    QFETCH(QString, text);
    QFETCH(GlyphId, glyph);
    m_papyrus->hidePapyrus();
    m_papyrus->translate(text);

    const QImage shot = Rgb(m_papyrus->grab().toImage());
    QCOMPARE(shot.size(), QSize(2160, 1444));
    const QImage cell = shot.copy(2, 0, 80, 80);
    QVERIFY(glyphcheck::MaxDifference(cell, glyphcheck::VectorOnWhite(glyph, 80)) <= 2);
    // The bitmap enlarged has edges of whole 2 × 2 blocks; the drawing does not.
    QCOMPARE(glyphcheck::UnevenBlocks(BlockyOnWhite(glyph, 80)), 0);
    QVERIFY(glyphcheck::UnevenBlocks(cell) > 20);
    QVERIFY(glyphcheck::Greys(cell) > 20);
}

void TestHiDpi::copyAndSaveAtTheScreenRatio()
{
    m_papyrus->showPapyrus();
    m_papyrus->translate(m_papyrus->textWindow()->text());
    const QImage shown = Rgb(m_papyrus->grab().toImage());
    QCOMPARE(Rgb(nerumbo::PapyrusImage(m_papyrus->scene(), 2)), shown);

    m_papyrus->findChild<QAction*>(QStringLiteral("copia1"))->trigger();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasImage());
    QCOMPARE(Rgb(qvariant_cast<QImage>(data->imageData())), shown);
}

int main(int argc, char** argv)
{
    // Before the application object: Qt reads it when the screens are made.
    qputenv("QT_SCALE_FACTOR", "2");
    nerumbo::Application app(argc, argv);
    TestHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
