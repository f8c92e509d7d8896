#include "BackgroundView.h"
#include "GlyphArt.h"
#include "GlyphChart.h"
#include "GlyphSet.h"
#include "GlyphView.h"

#include <QFile>
#include <QLabel>
#include <QtTest>

using nerumbo::GlyphView;

class TestGlyphChart : public QObject {
    Q_OBJECT
public:
    enum LetterKind { Italian, Foreign, Digraph };
    Q_ENUM(LetterKind)

private slots:
    void window();
    void backgroundFillsTheWindow();
    void labels_data();
    void labels();
    void nothingOverlaps();
    void pictures();
    void tooltipsNameTheSigns_data();
    void tooltipsNameTheSigns();

private:
    nerumbo::GlyphChart chart;
};

void TestGlyphChart::window()
{
    QCOMPARE(chart.objectName(), QStringLiteral("Lettere"));
    QCOMPARE(chart.windowTitle(), QStringLiteral("Ideogrammi"));
    QCOMPARE(chart.size(), QSize(325, 447));
    QVERIFY(!chart.isVisible());
    // An ordinary resizable frame, not a fixed-size one.
    QVERIFY(chart.minimumSize().width() < 325 && chart.minimumSize().height() < 447);
    QVERIFY(chart.maximumSize().width() > 325 && chart.maximumSize().height() > 447);
    chart.ensurePolished();
    QCOMPARE(chart.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(chart.font().pixelSize(), 11);
    QCOMPARE(chart.palette().color(QPalette::Window), QColor(Qt::white));
}

void TestGlyphChart::backgroundFillsTheWindow()
{
    auto* sfondo = chart.findChild<nerumbo::BackgroundView*>(QStringLiteral("sfondo"));
    QVERIFY(sfondo);
    QCOMPARE(sfondo->source(), QStringLiteral(":/papyrus/chart.png"));
    QCOMPARE(sfondo->picture().size(), QSize(1080, 718));

    chart.show();
    QCOMPARE(sfondo->geometry(), chart.rect());
    chart.resize(500, 600);
    QCOMPARE(sfondo->geometry(), QRect(0, 0, 500, 600));
    chart.resize(200, 150);
    QCOMPARE(sfondo->geometry(), QRect(0, 0, 200, 150));
    chart.resize(325, 447);

    // Everything else lies in front of the background.
    QCOMPARE(chart.childAt(45, 34), chart.findChild<QWidget*>(QStringLiteral("a")));
    QCOMPARE(chart.childAt(293, 226), chart.findChild<QWidget*>(QStringLiteral("spazio")));
    QCOMPARE(chart.childAt(12, 33), chart.findChild<QWidget*>(QStringLiteral("Label1")));
    QCOMPARE(chart.childAt(300, 440), sfondo);
    chart.hide();
}

void TestGlyphChart::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<LetterKind>("kind");
    QTest::newRow("Label1") << "Label1"
                            << "A"
                            << "a" << Italian;
    QTest::newRow("Label2") << "Label2"
                            << "B"
                            << "b" << Italian;
    QTest::newRow("Label3") << "Label3"
                            << "C"
                            << "c" << Italian;
    QTest::newRow("Label6") << "Label6"
                            << "D"
                            << "d" << Italian;
    QTest::newRow("Label5") << "Label5"
                            << "E"
                            << "e" << Italian;
    QTest::newRow("Label4") << "Label4"
                            << "F"
                            << "f" << Italian;
    QTest::newRow("Label9") << "Label9"
                            << "G"
                            << "g" << Italian;
    QTest::newRow("Label8") << "Label8"
                            << "H"
                            << "h" << Italian;
    QTest::newRow("Label7") << "Label7"
                            << "I"
                            << "i" << Italian;
    QTest::newRow("Label10") << "Label10"
                             << "L"
                             << "l" << Italian;
    QTest::newRow("Label11") << "Label11"
                             << "M"
                             << "m" << Italian;
    QTest::newRow("Label12") << "Label12"
                             << "N"
                             << "n" << Italian;
    QTest::newRow("Label15") << "Label15"
                             << "O"
                             << "o" << Italian;
    QTest::newRow("Label14") << "Label14"
                             << "P"
                             << "p" << Italian;
    QTest::newRow("Label13") << "Label13"
                             << "Q"
                             << "q" << Italian;
    QTest::newRow("Label18") << "Label18"
                             << "R"
                             << "r" << Italian;
    QTest::newRow("Label17") << "Label17"
                             << "S"
                             << "s" << Italian;
    QTest::newRow("Label16") << "Label16"
                             << "T"
                             << "t" << Italian;
    QTest::newRow("Label19") << "Label19"
                             << "U"
                             << "u" << Italian;
    QTest::newRow("Label20") << "Label20"
                             << "V"
                             << "v" << Italian;
    QTest::newRow("Label21") << "Label21"
                             << "Z"
                             << "z" << Italian;
    QTest::newRow("Label23") << "Label23"
                             << "J"
                             << "j" << Foreign;
    QTest::newRow("Label22") << "Label22"
                             << "K"
                             << "k" << Foreign;
    QTest::newRow("Label27") << "Label27"
                             << "W"
                             << "w" << Foreign;
    QTest::newRow("Label26") << "Label26"
                             << "X"
                             << "x" << Foreign;
    QTest::newRow("Label25") << "Label25"
                             << "Y"
                             << "y" << Foreign;
    QTest::newRow("Label24") << "Label24"
                             << "GH"
                             << "gh" << Digraph;
    QTest::newRow("Label28") << "Label28"
                             << "GL"
                             << "gl" << Digraph;
    QTest::newRow("Label29") << "Label29"
                             << "GN"
                             << "gn" << Digraph;
}

void TestGlyphChart::labels()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, glyph);
    QFETCH(LetterKind, kind);

    auto* label = chart.findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->size(), label->sizeHint()); // sized to its text

    // The label stands just left of the glyph it names, level with it, and
    // no other label comes between them.
    auto* view = chart.findChild<GlyphView*>(glyph);
    QVERIFY(view);
    QCOMPARE(view->size(), QSize(40, 40));
    const QRect mark = label->geometry();
    const QRect picture = view->geometry();
    QVERIFY(mark.right() < picture.left());
    QVERIFY(picture.left() - mark.right() < 20);
    QVERIFY(mark.center().y() >= picture.top() && mark.center().y() <= picture.bottom());
    for (QLabel* other : chart.findChildren<QLabel*>()) {
        if (other != label
            && other->geometry().intersects(
                QRect(mark.right(), mark.top(), picture.left() - mark.right(), mark.height())))
            QFAIL(qPrintable(other->objectName() + QStringLiteral(" stands between")));
    }

    const QFont font = label->font();
    QCOMPARE(font.family(), QStringLiteral("Tahoma"));
    QCOMPARE(font.pixelSize(), 16);
    QVERIFY(font.bold());

    const QColor colours[] = {QColor(0, 64, 0), QColor(0, 64, 128), QColor(255, 128, 0)};
    QCOMPARE(label->palette().color(QPalette::WindowText), colours[kind]);
}

void TestGlyphChart::nothingOverlaps()
{
    QList<QWidget*> items;
    for (QWidget* child : chart.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->objectName() != QLatin1String("sfondo"))
            items << child;
    }
    QCOMPARE(items.size(), 59); // thirty glyphs and their twenty-nine letters
    for (qsizetype i = 0; i < items.size(); ++i) {
        QVERIFY2(chart.rect().contains(items[i]->geometry()), qPrintable(items[i]->objectName()));
        for (qsizetype j = i + 1; j < items.size(); ++j) {
            QVERIFY2(!items[i]->geometry().intersects(items[j]->geometry()),
                qPrintable(items[i]->objectName() + QLatin1Char('/') + items[j]->objectName()));
        }
    }
}

void TestGlyphChart::pictures()
{
    if (!QFile::exists(QStringLiteral(":/glyphs/a.bmp")))
        QSKIP("The glyph pictures are not built into this binary yet (:/glyphs/a.bmp missing)");

    for (std::size_t index = 0; index < nerumbo::GlyphCount; ++index) {
        const auto id = static_cast<nerumbo::GlyphId>(index);
        const QString name = QString::fromLatin1(nerumbo::GlyphName(id));
        auto* view = chart.findChild<GlyphView*>(name);
        QVERIFY2(view, qPrintable(name));
        if (id == nerumbo::GlyphId::spazio) {
            QVERIFY(view->picture().isNull());
            continue;
        }
        QVERIFY2(!view->picture().isNull(), qPrintable(name));
        QCOMPARE(view->picture().size(), QSize(40, 40));
        // The chart shows the shared copy, not one of its own.
        QCOMPARE(view->picture().cacheKey(), nerumbo::GlyphPicture(id).cacheKey());
    }
}

void TestGlyphChart::tooltipsNameTheSigns_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QString>("tip");
    QTest::newRow("first") << "a" << QString::fromUtf8("D36 · avambraccio");
    QTest::newRow("a seated man") << "c" << QString::fromUtf8("A50 · nobile seduto su un seggio");
    QTest::newRow("foreign letter") << "w" << QString::fromUtf8("Z7 · spirale");
    QTest::newRow("last digraph") << "gn" << QString::fromUtf8("V13 · corda per legare");
    QTest::newRow("blank: none") << "spazio" << QString();
}

void TestGlyphChart::tooltipsNameTheSigns()
{
    QFETCH(QString, glyph);
    QFETCH(QString, tip);
    auto* view = chart.findChild<GlyphView*>(glyph);
    QVERIFY(view);
    QCOMPARE(view->toolTip(), tip);

    // Every other glyph names a sign of its own.
    QSet<QString> tips;
    for (GlyphView* each : chart.findChildren<GlyphView*>()) {
        if (each->objectName() != QLatin1String("spazio"))
            tips.insert(each->toolTip());
    }
    tips.remove(QString());
    QCOMPARE(tips.size(), 29);
}

QTEST_MAIN(TestGlyphChart)
#include "tst_glyphchart.moc"
