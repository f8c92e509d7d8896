/*
 * Checks the printed set for a class: a page for each name, then the pages of the key, then one
 * page with the alphabet. LayoutClassSheets builds it all at once, and the tests read it back
 * through the pages' texts, glyphs, boxes and cartouches and through the list of exercises. They
 * rely on that order: page i belongs to name i, the key starts at the index equal to the number of
 * names, and the alphabet is last. Glyphs and boxes of an exercise share their index as well.
 */
#include "ClassSheets.h"
#include "SignTable.h"

#include <QTest>

#include <set>

using nerumbo::ClassSheets;
using nerumbo::LayoutClassSheets;
using nerumbo::MmRect;
using nerumbo::Paper;
using nerumbo::SheetPage;

// Needed for the Paper columns, which Qt Test stores by metatype.
Q_DECLARE_METATYPE(Paper)

namespace {

std::u16string U16(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

QString Q(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// The order is kept and nothing is merged, so an index into the list is also the index of the
// name's page and exercise.
std::vector<std::u16string> Names(const QStringList& names)
{
    std::vector<std::u16string> out;
    for (const QString& name : names)
        out.push_back(U16(name));
    return out;
}

// The texts come in the order the page holds them; pages() depends on this when it takes the first
// one for the pupil's name.
QStringList Texts(const SheetPage& page)
{
    QStringList texts;
    for (const auto& text : page.Texts)
        texts << Q(text.Text);
    return texts;
}

// Edges that merely touch are no overlap, and the tolerance absorbs rounding.
bool Overlap(const MmRect& a, const MmRect& b)
{
    constexpr double e = 1e-9;
    return a.X < b.Right() - e && b.X < a.Right() - e && a.Y < b.Bottom() - e && b.Y < a.Bottom() - e;
}

// A class of the longest names: two-column cartouches and 24-cell exercises.
QStringList LongestNames()
{
    // Three names of 24 characters, blanks included, and a short one. "Ugo" stands last, so its
    // exercise wraps round to the first name: a small cartouche meets the longest word on one
    // page.
    return {"Mariaclementinafrancesca", "Massimilianogiovannibatt", "Maria Teresa Brambillaaa", "Ugo"};
}

} // namespace

// The slots ending in _data supply the rows for the slots they are named after; alphabet() runs
// once without rows.
class TestClassSheets : public QObject {
    Q_OBJECT
private slots:
    void pages_data();
    void pages();
    void everythingInsideThePrintableArea_data();
    void everythingInsideThePrintableArea();
    void exercises_data();
    void exercises();
    void alphabet();
};

void TestClassSheets::pages_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<Paper>("paper");
    QTest::addColumn<int>("keyPages");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");

    QTest::newRow("one, A4") << 1 << Paper::A4 << 1 << 210.0 << 297.0;
    QTest::newRow("thirty, A4: one key page") << 30 << Paper::A4 << 1 << 210.0 << 297.0;
    QTest::newRow("thirty, letter") << 30 << Paper::Letter << 1 << 215.9 << 279.4;
    // 200 pages for the names, 6 for the key and 1 for the alphabet make 207; the thirty names
    // above make 30 + 1 + 1 = 32.
    QTest::newRow("two hundred, A4") << 200 << Paper::A4 << 6 << 210.0 << 297.0;
}

void TestClassSheets::pages()
{
    QFETCH(int, names);
    QFETCH(Paper, paper);
    QFETCH(int, keyPages);
    QFETCH(double, width);
    QFETCH(double, height);
    QStringList list;
    // The letter is i % 26 and the number of z's after it is i / 26, so the names stay distinct: 1
    // gives "Alunno b", 27 gives "Alunno bz". Letters are used since digits get no glyph in a
    // cartouche.
    for (int i = 0; i < names; ++i)
        list << QStringLiteral("Alunno %1").arg(QChar(u'a' + i % 26)) + QString(i / 26, u'z');
    const ClassSheets sheets = LayoutClassSheets(Names(list), paper);
    QCOMPARE(sheets.Size.Width, width);
    QCOMPARE(sheets.Size.Height, height);
    QCOMPARE(int(sheets.Pages.size()), names + keyPages + 1);
    QCOMPARE(int(sheets.Exercises.size()), names);
    // Each pupil's page starts with the name, and numbers itself.
    for (int i = 0; i < names; ++i) {
        const QStringList texts = Texts(sheets.Pages[std::size_t(i)]);
        // The page shows the name as it was entered, not the form reduced to what has a glyph.
        QCOMPARE(texts.first(), list[i]);
        // The total counts the key and the alphabet too: with thirty names the first page says
        // "pagina 1 di 32".
        QVERIFY(texts.contains(QStringLiteral("pagina %1 di %2").arg(i + 1).arg(sheets.Pages.size())));
    }
    // The key names every pupil once.
    QStringList key;
    for (int p = names; p < names + keyPages; ++p)
        key += Texts(sheets.Pages[std::size_t(p)]);
    // The count compares whole entries, so "Pagina 1 · …" is not also found in the entry of page
    // 11.
    for (int i = 0; i < names; ++i)
        QCOMPARE(key.count(QStringLiteral("Pagina %1 · %2").arg(i + 1).arg(list[i])), 1);
}

void TestClassSheets::everythingInsideThePrintableArea_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Paper>("paper");
    for (const Paper paper : {Paper::A4, Paper::Letter}) {
        const char* p = paper == Paper::A4 ? "A4" : "letter";
        QTest::addRow("%s longest names", p) << LongestNames() << paper;
        QTest::addRow("%s short names", p) << QStringList {"Al", "Bo", "Ci"} << paper;
        // The first pupil has a cartouche of a single full line of twelve, but a word of 24
        // letters to read.
        QTest::addRow("%s twelve letters, long classmate", p)
            << QStringList {"Massimiliano", "Mariaclementinafrancesca"} << paper;
        // With one name there is no classmate to read, so this row lays out a page with a
        // substitute word, as exercises_data() shows.
        QTest::addRow("%s one name", p) << QStringList {"Giulia"} << paper;
    }
}

void TestClassSheets::everythingInsideThePrintableArea()
{
    QFETCH(QStringList, names);
    QFETCH(Paper, paper);
    const ClassSheets sheets = LayoutClassSheets(Names(names), paper);
    const double m = nerumbo::PrinterMargin;
    // The margin is taken off on both sides, hence twice from width and height.
    const MmRect printable {m, m, sheets.Size.Width - 2 * m, sheets.Size.Height - 2 * m};
    for (std::size_t p = 0; p < sheets.Pages.size(); ++p) {
        const SheetPage& page = sheets.Pages[p];
        const MmRect extent = Extent(page);
        // These comparisons are exact, without the tolerance that Overlap has: a page may reach
        // the margin, but not pass it by even a rounding error.
        QVERIFY2(extent.X >= printable.X && extent.Y >= printable.Y && extent.Right() <= printable.Right()
                && extent.Bottom() <= printable.Bottom(),
            qPrintable(QStringLiteral("page %1: %2,%3 %4×%5")
                           .arg(p + 1)
                           .arg(extent.X)
                           .arg(extent.Y)
                           .arg(extent.Width)
                           .arg(extent.Height)));
        // Nothing drawn lies on anything else: cartouches, glyphs, boxes and texts.
        std::vector<MmRect> drawn;
        // A cartouche's layout has its own origin; the page gives its place in X and Y, and the
        // size comes from the layout.
        for (const auto& cartouche : page.Cartouches)
            drawn.push_back({cartouche.X, cartouche.Y, cartouche.Layout.Width, cartouche.Layout.Height});
        for (const auto& glyph : page.Glyphs)
            drawn.push_back(glyph.Box);
        drawn.insert(drawn.end(), page.Boxes.begin(), page.Boxes.end());
        for (const auto& text : page.Texts)
            drawn.push_back(text.Box);
        // The two numbers in a failure's message are places in this list, which holds the
        // cartouches first, then the glyphs, the boxes and the texts.
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (std::size_t k = i + 1; k < drawn.size(); ++k)
                QVERIFY2(!Overlap(drawn[i], drawn[k]),
                    qPrintable(QStringLiteral("page %1: %2 and %3").arg(p + 1).arg(i).arg(k)));
    }
}

void TestClassSheets::exercises_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("solutions");

    // The word keeps its spelling, while the solution has only what gets a glyph: "Zoë" is solved
    // as "Z O". The last pupil reads the first name.
    QTest::newRow("the next name, the last the first")
        << QStringList {"Giulia", "Marco", "Zoë"} << QStringList {"Marco", "Zoë", "Giulia"}
        << QStringList {"M A R C O", "Z O", "G I U L I A"};
    // "Ugo" and "UGO" differ only in case and give the same glyphs, so the first pupil would read
    // the own name. Both go on to "Bea", and "Bea" wraps round to "Ugo".
    QTest::newRow("a name reading the same is skipped") << QStringList {"Ugo", "UGO",
        "Bea"} << QStringList {"Bea", "Bea", "Ugo"} << QStringList {"B E A", "B E A", "U G O"};
    QTest::newRow("one name: a word")
        << QStringList {"Giulia"} << QStringList {"sole"} << QStringList {"S O L E"};
    // "sole" would again be the pupil's own name, so the next word is taken.
    QTest::newRow("one name that is the word")
        << QStringList {"Sole"} << QStringList {"luna"} << QStringList {"L U N A"};
    QTest::newRow("all alike: a word")
        << QStringList {"Ugo", "ugo"} << QStringList {"sole", "sole"} << QStringList {"S O L E", "S O L E"};
    // Solutions are written here with a blank between all characters, so a blank in the name
    // becomes three: "Anna Maria" is "A N N A   M A R I A". Accented letters lose their accent, as
    // the glyphs do not show it.
    QTest::newRow("accents and blanks")
        << QStringList {"Niccolò Bo", "Anna Maria"} << QStringList {"Anna Maria", "Niccolò Bo"}
        << QStringList {"A N N A   M A R I A", "N I C C O L O   B O"};
}

void TestClassSheets::exercises()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, words);
    QFETCH(QStringList, solutions);
    const ClassSheets sheets = LayoutClassSheets(Names(names), Paper::A4);
    QCOMPARE(int(sheets.Exercises.size()), names.size());
    QStringList key;
    // Starts after the pupils' pages and stops before the last page, the alphabet, so the number
    // of key pages need not be known here.
    for (std::size_t p = std::size_t(names.size()); p + 1 < sheets.Pages.size(); ++p)
        key += Texts(sheets.Pages[p]);
    for (int i = 0; i < names.size(); ++i) {
        const auto& exercise = sheets.Exercises[std::size_t(i)];
        const SheetPage& page = sheets.Pages[std::size_t(i)];
        // The exercise counts pages from 1, as they are printed, while Pages is indexed from 0.
        QCOMPARE(exercise.Page, std::size_t(i + 1));
        QCOMPARE(Q(exercise.Word), words[i]);
        QString spaced;
        // The separator goes before each character but the first, which brings the solution into
        // the form used in the table.
        for (const QChar letter : Q(exercise.Solution))
            spaced += (spaced.isEmpty() ? QString() : QStringLiteral(" ")) + letter;
        QCOMPARE(spaced, solutions[i]);
        // The glyphs on the page are the exercise's, each with its box right under it, large enough to write
        // in.
        QCOMPARE(page.Glyphs.size(), exercise.Glyphs.size());
        // A blank in the word has neither glyph nor box: "Anna Maria" has 9 of each.
        QCOMPARE(page.Boxes.size(), exercise.Glyphs.size());
        QString letters;
        for (std::size_t k = 0; k < page.Glyphs.size(); ++k) {
            QCOMPARE(page.Glyphs[k].Glyph, exercise.Glyphs[k]);
            const auto name = nerumbo::GlyphName(page.Glyphs[k].Glyph);
            // The glyphs' names in capitals, strung together, must spell the solution without its
            // blanks; this ties the signs drawn to the letters expected from the pupil.
            letters += QString::fromLatin1(name.data(), qsizetype(name.size())).toUpper();
            const MmRect& glyph = page.Glyphs[k].Box;
            const MmRect& box = page.Boxes[k];
            QVERIFY(box.Width >= 12 && box.Height >= 12);
            // The box starts below its glyph, less than 5 away, and at the same left edge, so it
            // is clear which sign it answers.
            QVERIFY(box.Y > glyph.Bottom() && box.Y - glyph.Bottom() < 5);
            QCOMPARE(box.X, glyph.X);
        }
        QCOMPARE(letters, Q(exercise.Solution).remove(QLatin1Char(' ')));
        // Both cartouches are the pupil's own name.
        QCOMPARE(page.Cartouches.size(), std::size_t(2));
        // The order is fixed: first the cartouche in ink, then the one in outline.
        QCOMPARE(page.Cartouches[0].Style, nerumbo::InkStyle::Ink);
        QCOMPARE(page.Cartouches[1].Style, nerumbo::InkStyle::Outline);
        QCOMPARE(Q(page.Cartouches[1].Layout.Accepted), Q(nerumbo::MapName(U16(names[i])).Accepted));
        // The key gives the same answer for the same page.
        QString answer = solutions[i];
        // Between words the key prints a blank, an en space and a blank where the table has three
        // blanks, so the expected answer is changed before the search.
        answer.replace(QStringLiteral("   "), QStringLiteral(" \u2002 "));
        // An entry is the spaced answer, two blanks and the word in brackets, for example "M A R C
        // O  (Marco)".
        QVERIFY2(
            key.contains(answer + QStringLiteral("  (") + words[i] + QLatin1Char(')')), qPrintable(answer));
    }
}

void TestClassSheets::alphabet()
{
    // The alphabet does not depend on the class, so a single name is enough to get the page, which
    // is the last.
    const ClassSheets sheets = LayoutClassSheets(Names({"Ugo"}), Paper::A4);
    const SheetPage& page = sheets.Pages.back();
    std::set<nerumbo::GlyphId> glyphs;
    for (const auto& glyph : page.Glyphs)
        glyphs.insert(glyph.Glyph);
    QCOMPARE(page.Glyphs.size(), std::size_t(29));
    // As many different glyphs as drawn ones means that none is drawn twice.
    QCOMPARE(glyphs.size(), std::size_t(29));
    QVERIFY(!glyphs.count(nerumbo::GlyphId::spazio));
    const QStringList texts = Texts(page);
    // The loop leaves out the last glyph id. For the others the page must show three texts: the
    // sign's code, its description and the glyph's name in capitals.
    for (std::size_t i = 0; i + 1 < nerumbo::GlyphCount; ++i) {
        const auto id = nerumbo::GlyphId(i);
        const auto& sign = nerumbo::SignOf(id);
        QVERIFY(texts.contains(QString::fromLatin1(sign.gardiner.data(), qsizetype(sign.gardiner.size()))));
        const QString description
            = QString::fromUtf8(sign.description.data(), qsizetype(sign.description.size()));
        // section() from field 1 drops what stands before the first " · " and keeps the rest,
        // later separators included: "a · b · c" gives "b · c".
        QVERIFY2(texts.contains(description.section(QStringLiteral(" · "), 1)), qPrintable(description));
        const auto name = nerumbo::GlyphName(id);
        QVERIFY(texts.contains(QString::fromLatin1(name.data(), qsizetype(name.size())).toUpper()));
    }
    // Exactly three entries bear this note, which says that the sign is found in the table only
    // and not in names.
    QCOMPARE(texts.count(QStringLiteral("solo nella tabella, mai nei nomi")), 3);
}

QTEST_APPLESS_MAIN(TestClassSheets)
#include "tst_classsheets.moc"
