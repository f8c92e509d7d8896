// The shared table of texts through the desktop's core; the browser tests put
// the same table through the page's core.

#include "GlyphSet.h"
#include "TextFixture.h"
#include "TextRules.h"
#include "TranslationRun.h"

#include <QTest>

using nerumbo::PlacedCell;

Q_DECLARE_METATYPE(QJsonObject)

class TestTexts : public QObject {
    Q_OBJECT
private slots:
    void table_data();
    void table();
};

void TestTexts::table_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<int>("height");

    const fixture::Table table
        = fixture::Load(QStringLiteral(NERUMBO_TEXTS_FIXTURE), QStringLiteral(NERUMBO_SAMPLE_UI));
    QVERIFY2(!table.texts.isEmpty(), "the table of texts cannot be read");
    for (const fixture::Text& text : table.texts) {
        QVERIFY2(!text.text.isEmpty(), qPrintable(text.name));
        QTest::newRow(qPrintable(text.name)) << text.text << text.row << table.backgroundHeight;
    }
}

void TestTexts::table()
{
    QFETCH(QString, text);
    QFETCH(QJsonObject, row);
    QFETCH(int, height);

    const std::u16string units = fixture::Units(text);
    const std::vector<PlacedCell> cells = nerumbo::LayoutText(units, height);

    QCOMPARE(static_cast<int>(nerumbo::CountedLength(units)), row.value(u"counted").toInt());
    if (row.contains(u"fits"))
        QCOMPARE(static_cast<int>(nerumbo::FitInsertion({}, units).size()), row.value(u"fits").toInt());
    if (row.contains(u"cells"))
        QCOMPARE(static_cast<int>(cells.size()), row.value(u"cells").toInt());
    if (row.contains(u"glyphs")) {
        QStringList glyphs;
        QList<int> indices;
        for (const PlacedCell& cell : cells) {
            const std::string_view name = nerumbo::GlyphName(cell.Glyph);
            glyphs << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
            indices << static_cast<int>(cell.Index);
        }
        QCOMPARE(glyphs.join(u' '), row.value(u"glyphs").toString());
        QList<int> expected;
        for (const QJsonValue index : row.value(u"indices").toArray())
            expected << index.toInt();
        QCOMPARE(indices, expected);
    }
    for (const QJsonValue value : row.value(u"at").toArray()) {
        const QJsonObject at = value.toObject();
        const auto n = static_cast<std::size_t>(at.value(u"n").toInt());
        QVERIFY(n >= 1 && n <= cells.size());
        QCOMPARE(cells[n - 1].Position.Left, at.value(u"left").toInt());
        QCOMPARE(cells[n - 1].Position.Top, at.value(u"top").toInt());
    }
    // Each cell's hint is the character at its index, as typed.
    for (const PlacedCell& cell : cells)
        QCOMPARE(cell.Hint, units[cell.Index - 1]);
}

QTEST_APPLESS_MAIN(TestTexts)
#include "tst_texts.moc"
