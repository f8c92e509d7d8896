// Runs the built program to make cartouches and class sheets, as a teacher at a terminal would.
#include "PdfCheck.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Copies the environment of the test run and takes out four variables, so the result doesn't
// depend on the desktop session or shell the tests are started from. The rest, PATH included, goes
// on to the program.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "NERUMBO_DEBUG"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// True only when the file opens and takes every byte: a failed write returns -1 and a short one a
// smaller number, and neither equals the size. Without QIODevice::Text the bytes go out untouched,
// which the CRLF list and the Latin-1 list rely on.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Thirty pupils, some with characters that have no glyph.
QByteArray Class()
{
    // The order matters: classSheets() expects page i to belong to name i, and the key to give
    // Marco as the answer for Giulia. The last name has exactly 24 letters, the most a cartouche
    // takes.
    QByteArray list;
    const char* names[] = {"Giulia", "Marco", "Zoë", "D'Amico", "Maria Teresa", "Niccolò", "Anna", "Luca",
        "Sofia", "Leonardo", "Aurora", "Francesco", "Ginevra", "Alessandro", "Alice", "Lorenzo", "Beatrice",
        "Mattia", "Emma", "Tommaso", "Giorgia", "Riccardo", "Vittoria", "Edoardo", "Martina", "Gabriele",
        "Chiara", "Andrea", "Greta", "Mariaclementinafrancesca"};
    for (const char* name : names)
        list += QByteArray(name) + "\r\n";
    // Each name ends in CRLF, the last one too. classSheets() splits this same text at CRLF to get
    // the names it expects.
    return list;
}

// The "-" sends the text to standard output, where pdftotext ends each page with a form feed;
// classSheets() splits on it. A tool that cannot be started or takes over 30 seconds gives a null
// string, which fails the callers' comparisons.
QString PdfText(const QString& pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    return text.waitForFinished(30000) ? QString::fromUtf8(text.readAllStandardOutput()) : QString();
}

// The lines of pdfimages -list after its two heading lines: one per picture in the file.
QStringList PdfImages(const QString& pdf)
{
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    // A failure returns one made-up line, not an empty list: callers take an empty list as proof
    // that the PDF holds no pictures, so a missing tool would otherwise pass the test.
    if (!images.waitForFinished(30000) || images.exitCode() != 0)
        return {QStringLiteral("pdfimages failed")};
    QStringList lines = QString::fromUtf8(images.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return lines.mid(2);
}

// Picks one value out of the pdfinfo text, with ^ and $ matching at each line: from "Page size:
// 595 x 842 pts (A4)" the field "Page size" gives "595 x 842 pts (A4)". The field goes into the
// pattern unescaped, so it must hold no regular expression characters. A field that isn't there
// gives a null string.
QString PdfField(const QString& pdf, const QString& field)
{
    const auto match
        = QRegularExpression(QStringLiteral("^%1:\\s+(.*)$").arg(field), QRegularExpression::MultilineOption)
              .match(pdfcheck::PdfInfo(pdf));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace

// The tests share one temporary folder: in/ holds the lists written once by initTestCase(), out/ a
// numbered folder for each call of outputFolder(). m_process is declared after m_dir and so is
// destroyed first, which ends a program still running before its folder is deleted.
class TestCartoucheCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void outcome_data();
    void outcome();
    void classSheets_data();
    void classSheets();
    void cartoucheFiles();

private:
    QString input(const char* name) const
    {
        return m_dir.filePath(QStringLiteral("in/") + QLatin1String(name));
    }
    QString outputFolder();
    QProcess* run(const QStringList& arguments, const QByteArray& input = {});

    QTemporaryDir m_dir;
    int m_outputs = 0;
    std::unique_ptr<QProcess> m_process;
};

// QTest calls this once before the other tests, and a failure here keeps them from running. Each
// list below serves a row of outcome_data(), and classe.txt serves classSheets() as well.
void TestCartoucheCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("in")));
    QVERIFY(WriteFile(input("classe.txt"), Class()));
    // The quotes keep the comma inside one field, so the file has a single column and the comma
    // shows up as a character without a glyph. In due.csv the bare comma makes a second column,
    // which is refused.
    QVERIFY(WriteFile(input("classe.csv"), "Nome\n\"Rossi, Anna\"\nUgo\n"));
    QVERIFY(WriteFile(input("due.csv"), "Anna,Rossi\n"));
    QVERIFY(WriteFile(input("vuoto.txt"), "\n  \n"));
    QVERIFY(WriteFile(input("latin1.txt"), "Ugo\nNiccol\xF2\n"));
    QByteArray many;
    // Makes 201 names, one over the limit, with no two alike: the letter repeats every 26 names
    // and each round adds a z. So 0 gives "Alunno a", 26 "Alunno az" and 200 "Alunno szzzzzzz",
    // all short enough that only their number is at fault.
    for (int i = 0; i < 201; ++i)
        many += "Alunno " + QByteArray(1, char('a' + i % 26)) + QByteArray(i / 26, 'z') + '\n';
    QVERIFY(WriteFile(input("troppi.txt"), many));
    // 15 letters, a space and 9 letters: the space counts, which makes 25, one too many. The same
    // letters without the space fit, as the last name in Class() shows.
    QVERIFY(WriteFile(input("lungo.txt"), "Ugo\nMariaclementina francesca\n"));
}

// The counter goes up before use, giving out/1, out/2 and so on. A folder is never handed out
// twice, so outcome() can compare everything in it with what one run should have written.
QString TestCartoucheCommand::outputFolder()
{
    const QString folder = m_dir.filePath(QStringLiteral("out/%1").arg(++m_outputs));
    return QDir().mkpath(folder) ? folder : QString();
}

// Starts the program and returns without waiting; the caller waits and reads the results. The
// process stays owned by m_process, and the next call destroys it, so a returned pointer must not
// be used after another run().
QProcess* TestCartoucheCommand::run(const QStringList& arguments, const QByteArray& input)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(WithoutDisplay());
    m_process->start(QStringLiteral(NERUMBO_EXECUTABLE), arguments);
    m_process->write(input);
    // Closes standard input once the bytes are written. A program reading "-" would otherwise wait
    // for more until the test times out; with no bytes it meets the end at once, as in the "empty
    // standard input" row.
    m_process->closeWriteChannel();
    return m_process.get();
}

void TestCartoucheCommand::outcome_data()
{
    QTest::addColumn<QStringList>("arguments"); // IN/ is the inputs' folder, OUT/ a new empty one
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err"); // a regular expression for all of standard error
    QTest::addColumn<QString>("written"); // the one file the output folder then holds, or nothing

    const QString none;
    // Ends the messages about options that don't go together or are missing; those about a bad
    // value or list do without it. In the rows + binds tighter than <<, so it joins the err cell
    // and doesn't start a new one.
    const QString help = QStringLiteral(" Usare \"nerumbo --help\" per ulteriori informazioni\\.\\n");
    QTest::newRow("cartouche PDF") << QStringList {"--text", "Giulia", "--cartouche", "--output", "OUT/g.pdf"}
                                   << QByteArray() << 0 << ""
                                   << "g.pdf";
    // Dropped characters are only a notice: the status stays 0 and the file is written. The space
    // is not among those reported.
    QTest::newRow("cartouche with dropped characters")
        << QStringList {"--text", "Zoë 2", "--cartouche", "--output", "OUT/z.svg"} << QByteArray() << 0
        << "nerumbo: Tralasciati i caratteri senza geroglifico: ë2\\.\\n"
        << "z.svg";
    QTest::newRow("cartouche from standard input") << QStringList {"--text-file", "-", "--cartouche",
        "--horizontal", "--glyph-mm", "7,5", "--output", "OUT/u.png"}
                                                   << QByteArray("Ugo\n") << 0 << ""
                                                   << "u.png";
    QTest::newRow("cartouche too long")
        << QStringList {"--text", "Mariaclementina francesca", "--cartouche", "--output", "OUT/m.pdf"}
        << QByteArray() << 2
        << "nerumbo: Nome troppo lungo per un cartiglio: 25 caratteri da scrivere, al massimo 24\\.\\n"
        << none;
    // All three characters are dropped here and nothing is left to draw, so unlike "Zoë 2" this is
    // an error.
    QTest::newRow("cartouche with nothing to write")
        << QStringList {"--text", "123", "--cartouche", "--output", "OUT/n.pdf"} << QByteArray() << 2
        << "nerumbo: Il nome non ha lettere da scrivere in geroglifici\\.\\n"
        << none;
    QTest::newRow("glyph size out of range")
        << QStringList {"--text", "Ugo", "--cartouche", "--glyph-mm", "61", "--output", "OUT/n.pdf"}
        << QByteArray() << 2 << "nerumbo: --glyph-mm vuole un numero da 5 a 60, non \"61\"\\.\\n"
        << none;
    QTest::newRow("dpi for a PDF") << QStringList {"--text", "Ugo", "--cartouche", "--dpi", "600", "--output",
        "OUT/n.pdf"} << QByteArray()
                                   << 2 << "nerumbo: --dpi vale solo per le immagini PNG\\." + help << none;
    QTest::newRow("dpi out of range")
        << QStringList {"--text", "Ugo", "--cartouche", "--dpi", "2400", "--output", "OUT/n.png"}
        << QByteArray() << 2 << "nerumbo: --dpi vuole un numero intero da 72 a 1200, non \"2400\"\\.\\n"
        << none;
    // Size and resolution are each at the top of their allowed range, so only the resulting
    // picture can be refused. One 60 mm glyph at 1200 dpi is about 2835 pixels, and the name has
    // 24 letters side by side.
    QTest::newRow("PNG too large to make") << QStringList {"--text", "Mariaclementinafrancesca",
        "--cartouche", "--horizontal", "--glyph-mm", "60", "--dpi", "1200", "--output", "OUT/n.png"}
                                           << QByteArray() << 2
                                           << "nerumbo: Impossibile salvare l'immagine in \".*n\\.png\": "
                                              "l'immagine sarebbe di \\d+ × \\d+ pixel.*\\n"
                                           << none;
    QTest::newRow("horizontal without cartouche")
        << QStringList {"--text", "Ugo", "--horizontal", "--output", "OUT/n.png"} << QByteArray() << 2
        << "nerumbo: --horizontal vale solo con --cartouche\\." + help << none;
    QTest::newRow("cartouche without output")
        << QStringList {"--text", "Ugo", "--cartouche"} << QByteArray() << 2
        << "nerumbo: Il cartiglio va con --output: un file \\.png, \\.svg o "
           "\\.pdf\\."
            + help
        << none;

    // Names are reported in list order, each with its own dropped characters. "Niccolò" and "Maria
    // Teresa" must not appear, so ò and the space count as writable.
    QTest::newRow("sheets") << QStringList {"--sheets", "IN/classe.txt", "--output", "OUT/c.pdf"}
                            << QByteArray() << 0
                            << "nerumbo: Tralasciati i caratteri senza geroglifico: «Zoë» \\(ë\\), «D'Amico» "
                               "\\('\\)\\.\\n"
                            << "c.pdf";
    QTest::newRow("sheets from a CSV, letter")
        << QStringList {"--sheets", "IN/classe.csv", "--paper", "letter", "--output", "OUT/c.pdf"}
        << QByteArray() << 0
        << "nerumbo: Tralasciati i caratteri senza "
           "geroglifico: «Rossi, Anna» \\(,\\)\\.\\n"
        << "c.pdf";
    QTest::newRow("sheets from standard input")
        << QStringList {"--sheets", "-", "--output", "OUT/c.pdf"} << QByteArray("Ugo\nBea\n") << 0 << ""
        << "c.pdf";
    QTest::newRow("empty list")
        << QStringList {"--sheets", "IN/vuoto.txt", "--output", "OUT/c.pdf"} << QByteArray() << 2
        << "nerumbo: Elenco dei nomi \".*vuoto\\.txt\": non contiene nessun nome\\.\\n"
        << none;
    QTest::newRow("empty standard input")
        << QStringList {"--sheets", "-", "--output", "OUT/c.pdf"} << QByteArray() << 2
        << "nerumbo: Elenco dei nomi dallo standard input: non contiene nessun "
           "nome\\.\\n"
        << none;
    QTest::newRow("more than 200")
        << QStringList {"--sheets", "IN/troppi.txt", "--output", "OUT/c.pdf"} << QByteArray() << 2
        << "nerumbo: Elenco dei nomi \".*troppi\\.txt\": contiene 201 nomi, al massimo "
           "200\\.\\n"
        << none;
    QTest::newRow("a name too long")
        << QStringList {"--sheets", "IN/lungo.txt", "--output", "OUT/c.pdf"} << QByteArray() << 2
        << "nerumbo: Elenco dei nomi \".*lungo\\.txt\": il nome «Mariaclementina "
           "francesca» \\(riga 2\\) ha più di 24 caratteri da scrivere\\.\\n"
        << none;
    QTest::newRow("not UTF-8")
        << QStringList {"--sheets", "IN/latin1.txt", "--output", "OUT/c.pdf"} << QByteArray() << 2
        << "nerumbo: Elenco dei nomi \".*latin1\\.txt\": non è UTF-8 valido \\(riga 2\\)\\.\\n"
        << none;
    QTest::newRow("two CSV columns")
        << QStringList {"--sheets", "IN/due.csv", "--output", "OUT/c.pdf"} << QByteArray() << 2
        << "nerumbo: Elenco dei nomi \".*due\\.csv\": la riga 1 ha più di una colonna: il "
           "file CSV deve averne una sola\\.\\n"
        << none;
    // The reason after the path is left open, as its wording may differ between systems.
    QTest::newRow("missing list")
        << QStringList {"--sheets", "IN/nessuno.txt", "--output", "OUT/c.pdf"} << QByteArray() << 2
        << "nerumbo: Impossibile leggere l'elenco dei nomi da \".*nessuno\\.txt\": .*\\.\\n"
        << none;
    QTest::newRow("sheets as PNG") << QStringList {"--sheets", "IN/classe.txt", "--output", "OUT/c.png"}
                                   << QByteArray() << 2
                                   << "nerumbo: Le schede si salvano in PDF, non in \".*c\\.png\"\\.\\n"
                                   << none;
    QTest::newRow("unknown paper") << QStringList {"--sheets", "IN/classe.txt", "--paper", "a3", "--output",
        "OUT/c.pdf"} << QByteArray()
                                   << 2 << "nerumbo: --paper vuole a4 o letter, non \"a3\"\\.\\n"
                                   << none;
    QTest::newRow("sheets with a text")
        << QStringList {"--sheets", "IN/classe.txt", "--text", "Ugo", "--output", "OUT/c.pdf"} << QByteArray()
        << 2 << "nerumbo: --text non va con --sheets\\." + help << none;
    QTest::newRow("paper without sheets")
        << QStringList {"--text", "Ugo", "--paper", "a4", "--output", "OUT/c.pdf"} << QByteArray() << 2
        << "nerumbo: --paper vale solo con --sheets\\." + help << none;
}

void TestCartoucheCommand::outcome()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, err);
    QFETCH(QString, written);

    const QString folder = outputFolder();
    for (QString& argument : arguments) {
        // The replacement is case sensitive and works on this row's fetched copy of the arguments.
        argument.replace(QLatin1String("IN/"), m_dir.filePath(QStringLiteral("in/")));
        argument.replace(QLatin1String("OUT/"), folder + QLatin1Char('/'));
    }
    QProcess* program = run(arguments, input);
    QVERIFY(program->waitForFinished(60000));
    const QString stdErr = QString::fromUtf8(program->readAllStandardError());
    // Anchored at both ends, so any extra output fails the row and an empty pattern demands
    // silence. It comes before the exit code so that a failing run shows its message first.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(err)).match(stdErr).hasMatch(),
        qPrintable("stderr: " + stdErr));
    QCOMPARE(program->exitCode(), status);
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Refused runs are checked too: they must leave the folder empty, with no partial file behind.
    QCOMPARE(entries, written.isEmpty() ? QStringList() : QStringList {written});
    if (written.endsWith(QLatin1String(".pdf")))
        QVERIFY(pdfcheck::PageCount(folder + QLatin1Char('/') + written) > 0);
    if (written.endsWith(QLatin1String(".png")))
        QVERIFY(!QImage(folder + QLatin1Char('/') + written).isNull());
}

void TestCartoucheCommand::classSheets_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("pageSize");
    QTest::newRow("A4") << "a4"
                        << "595 x 842 pts (A4)";
    QTest::newRow("letter") << "letter"
                            << "612 x 792 pts (letter)";
}

void TestCartoucheCommand::classSheets()
{
    QFETCH(QString, paper);
    QFETCH(QString, pageSize);
    const QString pdf = outputFolder() + QStringLiteral("/classe.pdf");
    QProcess* program = run({"--sheets", input("classe.txt"), "--paper", paper, "--output", pdf});
    QVERIFY(program->waitForFinished(120000));
    QCOMPARE(program->exitCode(), 0);

    // Thirty pupils, one key page, the alphabet.
    QCOMPARE(pdfcheck::PageCount(pdf), 32);
    // Sections 0 to 2 of "595 x 842 pts (A4)" are "595 x 842", so the unit and the paper's name
    // are not compared.
    QVERIFY2(PdfField(pdf, QStringLiteral("Page size")).startsWith(pageSize.section(QLatin1Char(' '), 0, 2)),
        qPrintable(PdfField(pdf, QStringLiteral("Page size"))));
    QVERIFY(QFileInfo(pdf).size() <= 1024 * 1024);
    // Glyphs are drawn as vectors: no picture at all.
    QCOMPARE(PdfImages(pdf), QStringList());

    // Every pupil's name is text on their page, in the key and in the classmate's exercise.
    const QStringList pages = PdfText(pdf).split(u'\f');
    // Guards the indexes below. The form feed after the last page leaves one more piece when
    // split, so 32 pages may give 33.
    QVERIFY(pages.size() >= 32);
    const QStringList names = QString::fromUtf8(Class()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY2(pages[i].trimmed().startsWith(names[i]), qPrintable(pages[i].left(40)));
        // Page 30, counted from 0, is the key, after the thirty pupils. It numbers pages from 1: i
        // = 1 looks for "Pagina 2 · Marco".
        QVERIFY2(pages[30].contains(QStringLiteral("Pagina %1 · %2").arg(i + 1).arg(names[i])),
            qPrintable(names[i]));
    }
    // The key's answer for Giulia's page is her classmate Marco.
    QVERIFY(pages[30].contains(QStringLiteral("M A R C O (Marco)"))
        || pages[30].contains(QStringLiteral("M A R C O  (Marco)")));
    QVERIFY(pages[31].contains(QStringLiteral("L'alfabeto dei geroglifici")));
    QVERIFY(pages[31].contains(QStringLiteral("avambraccio")));
}

void TestCartoucheCommand::cartoucheFiles()
{
    const QString folder = outputFolder();
    for (const char* extension : {"pdf", "svg", "png"}) {
        QProcess* program
            = run({"--text", "Giulia", "--cartouche", "--output", folder + "/giulia." + extension});
        QVERIFY(program->waitForFinished(60000));
        QCOMPARE(program->exitCode(), 0);
    }
    const QString pdf = folder + QStringLiteral("/giulia.pdf");
    QCOMPARE(pdfcheck::PageCount(pdf), 1);
    QCOMPARE(PdfText(pdf).trimmed(), QStringLiteral("Giulia"));
    QCOMPARE(PdfField(pdf, QStringLiteral("Title")), QStringLiteral("Giulia"));
    QCOMPARE(PdfImages(pdf), QStringList());

    QFile svg(folder + QStringLiteral("/giulia.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray svgText = svg.readAll();
    QVERIFY(svgText.contains("<title>Giulia</title>"));
    QVERIFY(!svgText.contains("<image"));

    // 300 dpi: six 15 mm glyphs, the ring and 5 mm of paper around them, in one column.
    const QImage png(folder + QStringLiteral("/giulia.png"));
    // PNG keeps its resolution in whole dots per metre: 300 / 0.0254 is 11811.02, rounded to
    // 11811.
    QCOMPARE(png.dotsPerMeterX(), qRound(300 / 0.0254));
    const double heightMm = png.height() * 25.4 / 300;
    // Between 100 and 130 mm, about 1181 to 1535 pixels: the glyphs and both margins are the least
    // it can be, with up to 30 mm more for the ring and gaps.
    QVERIFY2(heightMm > 6 * 15 + 10 && heightMm < 6 * 15 + 40, qPrintable(QString::number(heightMm)));
    QVERIFY(png.width() < png.height() / 3);
    // Black glyphs and ring on white paper.
    QCOMPARE(png.pixelColor(2, 2), QColor(Qt::white));
    int dark = 0;
    // Looks at every third pixel both ways, one in nine, and adds 1 for each dark one. Over 100
    // hits shows that something was drawn without tying the test to exact shapes.
    for (int y = 0; y < png.height(); y += 3)
        for (int x = 0; x < png.width(); x += 3)
            dark += qGray(png.pixel(x, y)) < 64;
    QVERIFY(dark > 100);
}

// No QGuiApplication is needed here: the drawing happens in the program's own process, and QImage
// reads files without one.
QTEST_GUILESS_MAIN(TestCartoucheCommand)
#include "tst_cartouchecommand.moc"
