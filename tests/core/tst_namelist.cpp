/*
 * Feeds byte strings to ReadNameList as plain text or as CSV and checks what comes back: names
 * with their line numbers, or a problem with its Italian reason. One table holds accepted input,
 * another refused input, for which no names are handed out. The last test takes accepted names and
 * checks the notice about characters that have no glyph. Line numbers start at 1 and also count
 * blank lines and a CSV heading.
 */
#include "NameList.h"

#include <QTest>

using nerumbo::NameList;
using nerumbo::NameListKind;
using nerumbo::NameListProblem;
using nerumbo::ReadNameList;

// Both enums are columns of the tables below and travel through them as metatypes.
Q_DECLARE_METATYPE(NameListKind)
Q_DECLARE_METATYPE(NameListProblem)

namespace {

QString Q(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QString Q(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Builds count different names, one to a line and each ended by LF. Every digit of the running
// number has its own letter, from 0 as a to 9 as j, so number 12 gives Nomebc and no two names
// coincide.
QByteArray Lines(int count, const char* pattern = "Nome%1")
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromLatin1(pattern).arg(i);
        // Digits have no glyph: keep the names apart with letters.
        for (QChar& ch : name)
            if (ch.isDigit())
                ch = QChar(u'a' + (ch.unicode() - u'0'));
        bytes += name.toUtf8() + '\n';
    }
    return bytes;
}

} // namespace

class TestNameList : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void problems_data();
    void problems();
    void droppedNotice();
};

void TestNameList::names_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<NameListKind>("kind");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("LF, blank lines skipped") << QByteArray("Giulia\n\n  \nMarco\n") << NameListKind::Text
                                             << QStringList {"Giulia", "Marco"} << QList<int> {1, 4};
    QTest::newRow("CR LF and a lone CR") << QByteArray("Anna\r\nBea\rCarlo") << NameListKind::Text
                                         << QStringList {"Anna", "Bea", "Carlo"} << QList<int> {1, 2, 3};
    // The three bytes of the mark do not become part of the first name, and blanks and tabs around
    // a name are removed.
    QTest::newRow("byte-order mark, ends trimmed")
        << QByteArray("\xEF\xBB\xBF  Zoë \t\nNiccolò\n") << NameListKind::Text
        << QStringList {"Zoë", "Niccolò"} << QList<int> {1, 2};
    QTest::newRow("text keeps commas as characters")
        << QByteArray("Rossi, Anna\n") << NameListKind::Text << QStringList {"Rossi, Anna"} << QList<int> {1};
    QTest::newRow("CSV heading, quotes, trailing separator")
        << QByteArray("Nome\n\"Rossi, Anna\"\n\"Lo \"\"Zio\"\"\"\nMarco;\n") << NameListKind::Csv
        << QStringList {"Rossi, Anna", "Lo \"Zio\"", "Marco"} << QList<int> {2, 3, 4};
    QTest::newRow("heading only in CSV") << QByteArray("nomi\nUgo\n") << NameListKind::Text
                                         << QStringList {"nomi", "Ugo"} << QList<int> {1, 2};
    // The empty lists tell names() to check the count alone. 200 is the largest number accepted.
    QTest::newRow("exactly 200") << Lines(200) << NameListKind::Text << QStringList() << QList<int>();
}

void TestNameList::names()
{
    QFETCH(QByteArray, bytes);
    QFETCH(NameListKind, kind);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, lines);
    // Pointer and length are passed together, so the input does not depend on a terminating zero.
    const NameList list = ReadNameList({bytes.constData(), std::size_t(bytes.size())}, kind);
    QCOMPARE(list.Problem, NameListProblem::None);
    if (names.isEmpty()) {
        QCOMPARE(list.Names.size(), nerumbo::MaxClassNames);
        return;
    }
    QStringList read;
    QList<int> readLines;
    for (const auto& name : list.Names) {
        read << Q(name.Name);
        readLines << int(name.Line);
    }
    QCOMPARE(read, names);
    QCOMPARE(readLines, lines);
}

void TestNameList::problems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<NameListKind>("kind");
    QTest::addColumn<NameListProblem>("problem");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty file") << QByteArray() << NameListKind::Text << NameListProblem::Empty
                                << "non contiene nessun nome";
    QTest::newRow("blank lines only") << QByteArray("\n \r\n\t\n") << NameListKind::Text
                                      << NameListProblem::Empty << "non contiene nessun nome";
    QTest::newRow("CSV heading only")
        << QByteArray("Nome\n") << NameListKind::Csv << NameListProblem::Empty << "non contiene nessun nome";
    // One name past the limit. The reason gives the full count, so counting does not stop at 200.
    QTest::newRow("201 names") << Lines(201) << NameListKind::Text << NameListProblem::TooManyNames
                               << "contiene 201 nomi, al massimo 200";
    // Read as CSV, the first line Nomea is not mistaken for a heading: all 250 lines count as
    // names.
    QTest::newRow("250 names") << Lines(250) << NameListKind::Csv << NameListProblem::TooManyNames
                               << "contiene 250 nomi, al massimo 200";
    // 15 letters, a blank and 9 letters make 25, so the blank inside a name counts as well.
    QTest::newRow("25 characters")
        << QByteArray("Ugo\nMariaclementina francesca\n") << NameListKind::Text
        << NameListProblem::NameTooLong
        << "il nome «Mariaclementina francesca» (riga 2) ha più di 24 caratteri da "
           "scrivere";
    // The reason quotes only the first 40 characters of an overlong name.
    QTest::newRow("a huge line") << QByteArray(5000, 'a') << NameListKind::Text
                                 << NameListProblem::NameTooLong
                                 << "il nome «" + QString(40, u'a')
            + "» (riga 1) ha più di 24 caratteri da scrivere";
    // 0xF2 is ò in Latin-1, but in UTF-8 it opens a longer sequence, which the line feed breaks
    // off.
    QTest::newRow("Latin-1") << QByteArray("Ugo\nNiccol\xF2\n") << NameListKind::Text
                             << NameListProblem::NotUtf8 << "non è UTF-8 valido (riga 2)";
    // 0xC3 announces one more byte, and the input ends before it.
    QTest::newRow("cut sequence at the end") << QByteArray("Ugo\nZo\xC3") << NameListKind::Text
                                             << NameListProblem::NotUtf8 << "non è UTF-8 valido (riga 2)";
    // Two bytes for the slash, which UTF-8 allows only as the single byte 0x2F.
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << NameListKind::Text << NameListProblem::NotUtf8
                              << "non è UTF-8 valido (riga 1)";
    // The three bytes would decode to U+D800, a surrogate, which UTF-8 must not encode.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << NameListKind::Text
                                       << NameListProblem::NotUtf8 << "non è UTF-8 valido (riga 1)";
    // The length 8 is spelled out because the array would otherwise end at the first zero byte,
    // after three bytes.
    QTest::newRow("UTF-16 file") << QByteArray("\xFF\xFEU\0g\0o\0", 8) << NameListKind::Text
                                 << NameListProblem::NotUtf8 << "non è UTF-8 valido (riga 1)";
    QTest::newRow("nothing to write")
        << QByteArray("Ugo\n1234\n") << NameListKind::Text << NameListProblem::NothingToWrite
        << "il nome «1234» (riga 2) non ha lettere da scrivere in geroglifici";
    QTest::newRow("two CSV columns") << QByteArray("Anna,Rossi\n") << NameListKind::Csv
                                     << NameListProblem::NotOneColumn
                                     << "la riga 1 ha più di una colonna: il file CSV deve averne una sola";
    // An open quote is reported with the same problem and the same reason as a second column.
    QTest::newRow("quote never closed")
        << QByteArray("\"Anna\n") << NameListKind::Csv << NameListProblem::NotOneColumn
        << "la riga 1 ha più di una colonna: il file CSV deve averne una sola";
}

void TestNameList::problems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(NameListKind, kind);
    QFETCH(NameListProblem, problem);
    QFETCH(QString, reason);
    const NameList list = ReadNameList({bytes.constData(), std::size_t(bytes.size())}, kind);
    QCOMPARE(list.Problem, problem);
    QCOMPARE(Q(nerumbo::NameListReason(list)), reason);
    // One bad line refuses the whole list: Ugo, which stands before the bad line in several rows,
    // is not kept either.
    QVERIFY(list.Names.empty());
}

void TestNameList::droppedNotice()
{
    const QByteArray bytes("Zoë\nUgo\nD'Amico-Bo\n");
    const NameList list = ReadNameList({bytes.constData(), std::size_t(bytes.size())}, NameListKind::Text);
    QCOMPARE(list.Problem, NameListProblem::None);
    // A failed QCOMPARE leaves the test, so Names[1] below is read only when there are three
    // names.
    QCOMPARE(list.Names.size(), std::size_t(3));
    // Each name is followed by its dropped characters in the order they occur. Ugo loses nothing
    // and is left out.
    QCOMPARE(Q(nerumbo::DroppedNotice(list.Names)),
        QString::fromUtf8("Tralasciati i caratteri senza geroglifico: «Zoë» (ë), «D'Amico-Bo» ('-)"));
    // Ugo alone has nothing to report, so there is no notice, not even its opening words.
    QVERIFY(nerumbo::DroppedNotice({list.Names[1]}).empty());
}

QTEST_APPLESS_MAIN(TestNameList)
#include "tst_namelist.moc"
