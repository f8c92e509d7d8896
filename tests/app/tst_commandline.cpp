// Runs the built program with command lines, as a user at a terminal would.
#include "BackgroundView.h"
#include "PaintPapyrus.h"
#include "PapyrusExport.h"
#include "PapyrusWindow.h"
#include "Picture.h"
#include "PictureSamples.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// No display at all: help, version, errors and pictures must not need one.
// No runtime folder either, as in scripts, containers and cron jobs, where
// Qt has something to say about it; and no debug log.
QProcessEnvironment WithoutDisplay()
{
    // Everything else in the caller's environment, such as PATH, stays, because the program and
    // the sh of systemReasons() still need it. The copy goes to child processes, so this test's
    // own display settings are untouched.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
        {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "NERUMBO_DEBUG"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    // QFile::write returns -1 on failure and may write fewer bytes than asked, so comparing with
    // the full size catches both. Truncate drops what an earlier file of the same name held.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A picture of one colour in the format Qt's writer names.
QByteArray Filled(QColor colour, const char* format)
{
    // RGB32 has no transparency, so the sample is one solid colour. The 16 x 12 size has no
    // bearing on the size of the papyrus, as the rows that use these pictures as a background
    // show.
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes, which must therefore outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray Png(QColor colour)
{
    return Filled(colour, "PNG");
}

// A good PNG with a text chunk whose keyword starts with a blank, which
// libpng warns about while Qt reads the picture well.
QByteArray PngWithBadKeyword()
{
    const QByteArray png = Png(Qt::green);
    // QByteArrayLiteral takes its length from the literal, so the zero byte between keyword and
    // value is kept. A plain const char* would stop there. The chunk holds 4 bytes of type and 11
    // of data.
    const QByteArray chunk = QByteArrayLiteral("tEXt") + QByteArrayLiteral(" lead\0value");
    nerumbo::samples::Bytes bytes;
    // Signature (8) and header chunk (25), then the text chunk.
    bytes.raw(png.left(33)).be32(std::uint32_t(chunk.size() - 4)).raw(chunk);
    // PNG counts only the data in a chunk's length, here 15 - 4 = 11, but its checksum covers type
    // and data together. Hence the subtraction above and the whole chunk here. With a wrong
    // checksum the picture would be damaged rather than merely odd. The original's remaining
    // chunks follow from byte 33.
    bytes.be32(nerumbo::samples::Crc32(chunk)).raw(png.mid(33));
    return bytes.data();
}

QStringList Entries(const QString& folder)
{
    // Folders are listed as well as files, so a folder created by mistake shows up in the
    // comparison. Sorting by name keeps the result independent of the file system's own order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// The signs of C, i, a, o, R, m for the rows below.
const QString C = QStringLiteral("\U0001303B");
// These code points lie above U+FFFF, so each sign takes two QChars in a QString and four bytes in
// the program's UTF-8 output. Joining and repeating whole strings keeps the pairs intact; cutting
// one by index could split a sign.
const QString I = QStringLiteral("\U000131CB");
const QString A = QStringLiteral("\U0001309D");
const QString O = QStringLiteral("\U0001336F");
const QString R = QStringLiteral("\U00013080");
const QString M = QStringLiteral("\U00013153");

} // namespace

// Each test starts the real executable as a child process and judges it by its streams, its exit
// code and the files it leaves. QtTest runs initTestCase() first, then calls each _data function
// once to fill its table before running the test for its rows. Folders made in a _data function
// therefore exist before the first of its rows runs.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void outcome_data();
    void outcome();
    void pictureIsWhatTheWindowShows_data();
    void pictureIsWhatTheWindowShows();
    void qtOptionReachesQt();
    void noDisplay_data();
    void noDisplay();
    void systemReasons_data();
    void systemReasons();

private:
    // Only builds the path and checks nothing, so rows can also name files that are deliberately
    // absent, such as nessuno.png.
    QString input(const QString& name) const { return m_dir.filePath(QStringLiteral("in/") + name); }
    // A new empty folder for one row's output.
    QString outputFolder();
    // The returned process belongs to m_process and is valid until the next run or the end of the
    // test object. The call does not wait for the program, so callers must do so before they look
    // at the exit code.
    QProcess* run(const QStringList& arguments, const QByteArray& input = {});

    // The folder and everything in it are deleted with this object. m_process is declared later
    // and so destroyed earlier, which ends a child still running before its files go.
    QTemporaryDir m_dir;
    // Shared by all the test functions and never reset, so no two rows get the same output folder.
    int m_outputs = 0;
    std::unique_ptr<QProcess> m_process;
};

// A failed check here makes QtTest skip the test functions, so they can rely on these files. The
// contents are chosen so that a row fails for one reason at a time.
void TestCommandLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("in")));
    QVERIFY(WriteFile(input("ciao.txt"), "Ciao Roma\n"));
    QVERIFY(WriteFile(input("lungo.txt"), QByteArray(371, 'a')));
    // 184 + 2 + 184: the limit exactly; the file's final line break is not text.
    QVERIFY(WriteFile(input("limite.txt"), QByteArray(184, 'a') + "\n" + QByteArray(184, 'a') + "\n"));
    // Latin-1, whose last letter is a UTF-8 sequence cut short.
    QVERIFY(WriteFile(input("latin1.txt"), "citt\xe0"));
    QVERIFY(WriteFile(input("rosso.png"), Png(QColor(200, 20, 30))));
    // The file starts with the two letters that mark a bitmap, but no valid header follows, so the
    // refusal must come from decoding and not from the extension.
    QVERIFY(WriteFile(input("rotto.bmp"), "BM not really a bitmap"));
    // The bytes are a good PNG under a name with another extension. The row that uses it expects
    // the refusal to name .webp, so the extension decides and not the content.
    QVERIFY(WriteFile(input("foto.webp"), Png(Qt::blue)));
    QVERIFY(WriteFile(input("foto.jpg"), Filled(QColor(30, 90, 200), "JPG")));
    QVERIFY(WriteFile(input("parola.png"), PngWithBadKeyword()));
    // A record type that libUEMF's checker does not know, and text in a font
    // of no size: both decoders comment on it, and the picture is fine.
    QVERIFY(WriteFile(input("parole.emf"),
        nerumbo::samples::EmfWith({},
            nerumbo::samples::EmfRecord(69, {}) + nerumbo::samples::EmfFont(0, qRgb(0, 0, 0))
                + nerumbo::samples::EmfTextA(20, 20, "Ra"))));
    // One folder carries an extension that the program can save and the other has none. Both must
    // be reported as folders, so the second shows that this check comes before the complaint about
    // an unknown extension.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("in/cartella.png")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("in/cartella")));
    // Headers over the limits: more pixels than 2^28, and a side over 65535.
    QVERIFY(WriteFile(input("enorme.png"), nerumbo::samples::PngHeaderOnly(QSize(20000, 20000))));
    // 70000 x 10 is just 700,000 pixels, so this file breaks the side limit alone. The one above
    // has 400,000,000 pixels with both sides under 65535, so it breaks the pixel limit alone.
    QVERIFY(WriteFile(input("lunga.png"), nerumbo::samples::PngHeaderOnly(QSize(70000, 10))));
}

QString TestCommandLine::outputFolder()
{
    // The counter rises before use, so the first folder is out/1. mkpath also creates the parent
    // "out" on the first call. If the folder cannot be made the result is an empty string.
    const QString folder = m_dir.filePath(QStringLiteral("out/%1").arg(++m_outputs));
    return QDir().mkpath(folder) ? folder : QString();
}

// Replaces the process of the previous run; destroying a QProcess kills it if it is still running.
QProcess* TestCommandLine::run(const QStringList& arguments, const QByteArray& input)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(WithoutDisplay());
    m_process->start(QStringLiteral(NERUMBO_EXECUTABLE), arguments);
    m_process->write(input);
    // Closing the channel sends end of file once the input has been written. Without it a program
    // reading "--text-file -" would wait for more text until the test's time ran out.
    m_process->closeWriteChannel();
    return m_process.get();
}

// Builds one table for successes, refusals and warnings alike. A row without a folder is judged by
// its streams and exit code alone. A row with a folder but an empty "written" demands that the
// folder stay empty.
void TestCommandLine::outcome_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input"); // standard input
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // pattern the whole of stdout must match
    QTest::addColumn<QString>("err"); // pattern the whole of stderr must match
    QTest::addColumn<QString>("folder"); // where the output goes; empty for none
    QTest::addColumn<QString>("written"); // the one file in it afterwards, and what it is; empty for none

    // [\s\S]* stands for any text including line breaks, which a plain dot would not match. The
    // three options must appear in this order, but the wording of the help between them may change
    // freely.
    const QString usage = QStringLiteral(
        "Uso: nerumbo \\[opzioni\\]\n[\\s\\S]*--version[\\s\\S]*--text-file[\\s\\S]*--unicode[\\s\\S]*");
    // Escaped because the dots of a version number would otherwise match any character.
    const QString version
        = QStringLiteral("nerumbo %1\n").arg(QRegularExpression::escape(NERUMBO_VERSION_TEXT));
    // A mistake in the options: one line, which points to the help.
    const auto error = [&](const QString& message) {
        // The message is filled in first and the whole line escaped afterwards, so the full stops
        // and quotes in the fixed part are taken literally too.
        return QRegularExpression::escape(
            QStringLiteral("nerumbo: %1 Usare \"nerumbo --help\" per ulteriori informazioni.\n")
                .arg(message));
    };
    // Anything else that goes wrong: one line.
    const auto line = [](const QString& message) {
        // Here only the message is escaped, since the prefix and the line break hold nothing
        // special to a pattern.
        return QStringLiteral("nerumbo: %1\n").arg(QRegularExpression::escape(message));
    };
    const auto exactly = [](const QString& text) { return QRegularExpression::escape(text); };
    const auto row = [](const char* name, const QStringList& arguments, int status, const QString& out,
                         const QString& err, const QString& folder = {}, const QString& written = {},
                         const QByteArray& input = {}) {
        // The values must follow the order of the addColumn calls above, which differs from the
        // order of the lambda's parameters: input comes second here but last there, so that most
        // rows can leave it out.
        QTest::newRow(name) << arguments << input << status << out << err << folder << written;
    };

    // An empty pattern is a real demand: outcome() anchors it, so "" matches nothing but an empty
    // stream. Help and version must therefore keep stderr silent and end with status 0.
    row("--help", {"--help"}, 0, usage, "");
    row("-h", {"-h"}, 0, usage, "");
    row("--version", {"--version"}, 0, version, "");
    row("-v", {"-v"}, 0, version, "");
    row("Qt's option with its value before --version", {"-style", "fusion", "--version"}, 0, version, "");

    row("unknown long option", {"--frobnicate"}, 2, "", error("Opzione sconosciuta: --frobnicate."));
    row("unknown short option", {"-x"}, 2, "", error("Opzione sconosciuta: -x."));
    // The message names the option alone, without "=red".
    row("unknown option with a value", {"--colour=red"}, 2, "", error("Opzione sconosciuta: --colour."));
    // "-two" counts as one unknown option, not as the letters t, w and o. The plural message lists
    // both in the order typed.
    row("two unknown options", {"--one", "-two"}, 2, "", error("Opzioni sconosciute: --one, -two."));
    row("a wrong option is not passed over for --version", {"--version", "--verison"}, 2, "",
        error("Opzione sconosciuta: --verison."));
    row("value given to a plain option", {"--version=2"}, 2, "", error("--version non vuole un valore."));
    row("Qt's option without its value", {"-style"}, 2, "", error("Manca il valore di -style."));
    row("stray argument", {"testo.txt"}, 2, "", error("Argomento inatteso: testo.txt."));
    // After "--" nothing is an option any more, so even --help is a stray argument and no help is
    // shown.
    row("argument after --", {"--", "--help"}, 2, "", error("Argomento inatteso: --help."));
    row("--text without its value", {"--unicode", "--text"}, 2, "", error("Manca il valore di --text."));
    row("an option given twice", {"--unicode", "--text", "Ciao", "--text", "Roma"}, 2, "",
        error("--text è data più di una volta."));
    row("an option given twice, once with =", {"--text=Ciao", "--unicode", "--unicode"}, 2, "",
        error("--unicode è data più di una volta."));
    // Both spellings count as the same option, and the message uses the long one.
    row("a letter and its word", {"-h", "--help"}, 2, "", error("--help è data più di una volta."));

    // Pictures.
    QString out = outputFolder();
    // The window is 1080 x 722 and the default scale is 2, which gives 2 * 1080 = 2160 by 2 * 722
    // = 1444. outcome() splits the last string at its first space into file name and expected
    // size.
    row("PNG, twice the window by default", {"--text", "Ciao Roma", "--output", out + "/papiro.png"}, 0, "",
        "", out, "papiro.png 2160x1444");
    out = outputFolder();
    row("PNG at scale 1", {"--text", "Ciao Roma", "--scale", "1", "--output", out + "/papiro.png"}, 0, "", "",
        out, "papiro.png 1080x722");
    out = outputFolder();
    // 3 * 1080 = 3240 and 3 * 722 = 2166.
    row("PNG at scale 3", {"--text", "Ciao", "--scale", "3", "--output", out + "/papiro.png"}, 0, "", "", out,
        "papiro.png 3240x2166");
    out = outputFolder();
    row("SVG", {"--text", "Ciao Roma", "--output", out + "/papiro.svg"}, 0, "", "", out, "papiro.svg svg");
    out = outputFolder();
    // The extension is recognised whatever its case, and the file keeps the name exactly as typed.
    row("PDF, the extension in capitals", {"--text", "Ciao Roma", "--output", out + "/PAPIRO.PDF"}, 0, "", "",
        out, "PAPIRO.PDF pdf");
    out = outputFolder();
    row("text from a file", {"--text-file", input("ciao.txt"), "--output", out + "/ciao.svg"}, 0, "", "", out,
        "ciao.svg svg");
    out = outputFolder();
    row("no background", {"--text", "Ciao", "--papyrus", "off", "--output", out + "/bianco.pdf"}, 0, "", "",
        out, "bianco.pdf pdf");
    out = outputFolder();
    // The background is 16 x 12 pixels, yet the result has the usual size: the papyrus sets the
    // measure, not the picture.
    row("a picture as background",
        {"--text", "Ciao", "--papyrus", input("rosso.png"), "--output", out + "/r.png"}, 0, "", "", out,
        "r.png 2160x1444");
    out = outputFolder();
    row("a photo as background",
        {"--text", "Ciao", "--papyrus", input("foto.jpg"), "--output", out + "/f.pdf"}, 0, "", "", out,
        "f.pdf pdf");
    out = outputFolder();
    // The two outputs do not exclude each other: the signs go to stdout while the picture goes to
    // the file.
    row("picture and hieroglyphs at once", {"--unicode", "--text", "Ra", "--output", out + "/ra.svg"}, 0,
        exactly(R + A + "\n"), "", out, "ra.svg svg");

    // Hieroglyphs.
    row("hieroglyphs", {"--unicode", "--text", "Ciao Roma"}, 0,
        exactly(C + I + A + O + " " + R + O + M + A + "\n"), "");
    // The comma, the 2 and the exclamation mark vanish, but the blank before the 2 stays. That is
    // why a space stands before the last line break.
    row("line breaks kept, marks and digits dropped", {"--unicode", "--text", "Ciao,\nRoma 2!"}, 0,
        exactly(C + I + A + O + "\n" + R + O + M + A + " \n"), "");
    // The four breaks separate five words, and each comes out as "\n", with one more at the end.
    // "\r\n" must count as one break, or an empty line would appear after the first word.
    row("every kind of line break as the output's own",
        {"--unicode", "--text", QStringLiteral("Ra\r\nRa\rRa\u2028Ra\u2029Ra")}, 0,
        exactly((R + A + "\n").repeated(5)), "");
    // The final "\r\n" is not part of the text. If it were, the output would end with two line
    // breaks instead of one.
    row("from standard input", {"--unicode", "--text-file", "-"}, 0, exactly(R + O + M + A + "\n"), "", {},
        {}, "Roma\r\n");
    row("the limit exactly, from a file", {"--unicode", "--text-file", input("limite.txt")}, 0,
        exactly(A.repeated(184) + "\n" + A.repeated(184) + "\n"), "");

    // Refused, with nothing written.
    out = outputFolder();
    row("one character too many", {"--text", QString(371, 'a'), "--output", out + "/p.png"}, 2, "",
        line("Testo troppo lungo: 371 caratteri, al massimo 370 (un a capo conta due)."), out);
    // 368 letters, 2 for the line break and 1 more letter make 371, one over the limit, although
    // the string itself holds only 370 characters.
    row("a line break counts two", {"--unicode", "--text", QString(368, 'a') + "\na"}, 2, "",
        line("Testo troppo lungo: 371 caratteri, al massimo 370 (un a capo conta due)."));
    out = outputFolder();
    row("too long in a file", {"--text-file", input("lungo.txt"), "--output", out + "/p.png"}, 2, "",
        line("Testo troppo lungo: 371 caratteri, al massimo 370 (un a capo conta due)."), out);
    out = outputFolder();
    row("unknown output extension", {"--text", "Ciao", "--output", out + "/papiro.jpg"}, 2, "",
        line(QStringLiteral("Tipo di file sconosciuto: \"%1/papiro.jpg\" (si salva come .png, .svg o .pdf).")
                 .arg(out)),
        out);
    out = outputFolder();
    // The program does not create missing folders. The check that follows would find "nessuna" in
    // the output folder if it did.
    row("output folder missing", {"--text", "Ciao", "--output", out + "/nessuna/papiro.png"}, 2, "",
        line(QStringLiteral(
            "Impossibile salvare l'immagine in \"%1/nessuna/papiro.png\": la cartella non esiste.")
                 .arg(out)),
        out);
    out = outputFolder();
    row("unreadable background",
        {"--text", "Ciao", "--papyrus", input("rotto.bmp"), "--output", out + "/p.png"}, 2, "",
        line("Il file non è un'immagine BMP valida."), out);
    out = outputFolder();
    row("background of an unknown type",
        {"--text", "Ciao", "--papyrus", input("foto.webp"), "--output", out + "/p.png"}, 2, "",
        line("Tipo di immagine sconosciuto (.webp): si aprono .gif, .png, .bmp, .tif, .tiff, .ico, .emf, "
             ".wmf, .jpg, .jpeg."),
        out);
    out = outputFolder();
    // Numbers in messages are grouped with dots, as Italian writes them. 20.000 × 20.000 is
    // 400.000.000, over the 268.435.456 allowed.
    row("background over the pixel limit",
        {"--text", "Ciao", "--papyrus", input("enorme.png"), "--output", out + "/p.png"}, 2, "",
        line("Immagine troppo grande: 20.000 × 20.000 pixel, al massimo 268.435.456 pixel in tutto."), out);
    out = outputFolder();
    row("background over the side limit",
        {"--text", "Ciao", "--papyrus", input("lunga.png"), "--output", out + "/p.png"}, 2, "",
        line("Immagine troppo grande: 70.000 × 10 pixel, al massimo 65.535 pixel per lato."), out);
    out = outputFolder();
    row("background missing",
        {"--text", "Ciao", "--papyrus", input("nessuno.png"), "--output", out + "/p.png"}, 2, "",
        line(QStringLiteral("Impossibile aprire l'immagine \"%1\": il file non esiste.")
                 .arg(input("nessuno.png"))),
        out);
    row("text file missing", {"--unicode", "--text-file", input("nessuno.txt")}, 2, "",
        line(QStringLiteral("Impossibile leggere il testo da \"%1\": il file non esiste.")
                 .arg(input("nessuno.txt"))));
    row("text file is a folder", {"--unicode", "--text-file", input("cartella.png")}, 2, "",
        line(QStringLiteral("Impossibile leggere il testo da \"%1\": è una cartella.")
                 .arg(input("cartella.png"))));
    row("output is a folder", {"--text", "Ciao", "--output", input("cartella.png")}, 2, "",
        line(QStringLiteral("Impossibile salvare l'immagine in \"%1\": è una cartella.")
                 .arg(input("cartella.png"))));
    row("output is a folder without an extension", {"--text", "Ciao", "--output", input("cartella")}, 2, "",
        line(QStringLiteral("Impossibile salvare l'immagine in \"%1\": è una cartella.")
                 .arg(input("cartella"))));
    // The path is echoed with its slash, just as it was typed.
    row("output is a folder written with its slash", {"--text", "Ciao", "--output", input("cartella/")}, 2,
        "",
        line(QStringLiteral("Impossibile salvare l'immagine in \"%1\": è una cartella.")
                 .arg(input("cartella/"))));
    row("text file not UTF-8", {"--unicode", "--text-file", input("latin1.txt")}, 2, "",
        line(QStringLiteral("Il testo di \"%1\" non è UTF-8 valido.").arg(input("latin1.txt"))));
    // From here on some rows name a bare p.png. They pass no folder, so outcome() stops after the
    // exit code and does not look for a file.
    row("scale too large", {"--text", "a", "--scale", "9", "--output", "p.png"}, 2, "",
        line("--scale vuole un numero intero da 1 a 8, non \"9\"."));
    row("scale not whole", {"--text", "a", "--scale", "1.5", "--output", "p.png"}, 2, "",
        line("--scale vuole un numero intero da 1 a 8, non \"1.5\"."));
    // The expected text comes from error() when options do not fit together, and from line() when
    // a value is bad. Only the first kind sends the user to --help.
    row("scale for a vector file", {"--text", "a", "--scale", "2", "--output", "p.svg"}, 2, "",
        error("--scale vale solo per le immagini PNG."));
    row("both kinds of text", {"--text", "a", "--text-file", "-", "--unicode"}, 2, "",
        error("--text e --text-file non vanno insieme."));
    row("no text", {"--output", "p.png"}, 2, "", error("Manca il testo: --text o --text-file."));
    row("text with nothing to make of it", {"--text", "Ciao"}, 2, "",
        error("Il testo va con --output o con --unicode."));
    row("background without a picture file", {"--unicode", "--text", "a", "--papyrus", "off"}, 2, "",
        error("--papyrus vale solo con --output."));

    // What the user typed is echoed on one line, whatever it holds.
    row("a value with a line break", {"--text", "a", "--scale", "1\n2", "--output", "p.png"}, 2, "",
        line("--scale vuole un numero intero da 1 a 8, non \"1\\n2\"."));
    out = outputFolder();
    row("an output path with a line break", {"--text", "a", "--output", out + "/a\r\nb/p.png"}, 2, "",
        line(
            QStringLiteral("Impossibile salvare l'immagine in \"%1/a\\r\\nb/p.png\": la cartella non esiste.")
                .arg(out)),
        out);
    // The argument holds a real tab and line break, while the expected path is built from the same
    // name with both spelled out as backslash sequences.
    row("a background path with a tab and a line break",
        {"--text", "a", "--papyrus", input("no\tne\n.png"), "--output", "p.png"}, 2, "",
        line(QStringLiteral("Impossibile aprire l'immagine \"%1\": il file non esiste.")
                 .arg(input("no\\tne\\n.png"))));
    // The escape character must come out as the visible text \x1b, since sent raw it would colour
    // the user's terminal. The line separator U+2028 is spelled out in the same way.
    row("an option with a terminal escape and a line separator", {QStringLiteral("--\x1b[31mrosso\u2028")}, 2,
        "", error("Opzione sconosciuta: --\\x1b[31mrosso\\u2028."));
    row("a stray argument over two lines", {"uno\ndue"}, 2, "", error("Argomento inatteso: uno\\ndue."));

    // Nothing to write is said, and done.
    out = outputFolder();
    // Empty text is no error: the papyrus is still written in full size and the status is 0, with
    // a note on stderr.
    row("empty text", {"--text", "", "--output", out + "/vuoto.png"}, 0, "",
        line("Il testo è vuoto: non c'è nulla da scrivere."), out, "vuoto.png 2160x1444");
    // Digits and the plus sign are dropped and the two blanks stay. Since blanks count as content,
    // no note appears on stderr.
    row("blanks are writing too", {"--unicode", "--text", "2 + 2"}, 0, exactly("  \n"), "");
    // Only the line break between the two lines survives, and the usual final one follows, hence
    // two. The note differs from the one for empty text, because here text was given.
    row("no character with a glyph", {"--unicode", "--text", "42!\n?"}, 0, exactly("\n\n"),
        line("Il testo non ha lettere, vocali accentate né spazi: non c'è nulla da scrivere."));

    // What Qt and the decoders say about a picture stays out of the terminal.
    out = outputFolder();
    // The empty pattern for stderr is the point of this row and the next: the picture loads and
    // the decoder's remarks must not show.
    row("a PNG background libpng warns about",
        {"--text", "Ra", "--papyrus", input("parola.png"), "--output", out + "/p.svg"}, 0, "", "", out,
        "p.svg svg");
    out = outputFolder();
    row("an EMF background the converter warns about",
        {"--unicode", "--text", "Ra", "--papyrus", input("parole.emf"), "--output", out + "/p.png"}, 0,
        exactly(R + A + "\n"), "", out, "p.png 2160x1444");
}

void TestCommandLine::outcome()
{
    QFETCH(QStringList, arguments);
    // Hides the member function input() in this test; here the name means the bytes for standard
    // input.
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, folder);
    QFETCH(QString, written);

    QProcess* program = run(arguments, input);
    // A command line that wrongly opened the window would run on until someone closed it, so the
    // time limit turns that mistake into a failure.
    QVERIFY2(program->waitForFinished(30000), "still running: it did not stop after the command line");

    const QString stdOut = QString::fromUtf8(program->readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(program->readAllStandardError());
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    // anchoredPattern makes the pattern cover the whole stream, so one extra line or a missing
    // final line break fails. The streams are compared before the exit code because their text
    // tells more about what went wrong.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(out)).match(stdOut).hasMatch(),
        qPrintable("stdout: " + stdOut));
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(err)).match(stdErr).hasMatch(),
        qPrintable("stderr: " + stdErr));
    QCOMPARE(program->exitCode(), status);

    if (folder.isEmpty())
        return;
    const QString name = written.section(QLatin1Char(' '), 0, 0);
    // Everything after the first space: "svg", "pdf" or a size such as "2160x1444".
    const QString kind = written.section(QLatin1Char(' '), 1);
    // Comparing the full listing also catches leftovers beside the wanted file, and any file at
    // all after a refusal.
    QCOMPARE(Entries(folder), name.isEmpty() ? QStringList() : QStringList {name});
    if (name.isEmpty())
        return;
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(64);
    if (kind == QLatin1String("svg")) {
        QVERIFY(head.startsWith("<?xml"));
    } else if (kind == QLatin1String("pdf")) {
        QVERIFY(head.startsWith("%PDF"));
    } else {
        // A file that cannot be read gives a null image of 0x0, which fails the comparison below
        // without a check of its own.
        const QImage image(path, "PNG");
        QCOMPARE(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()), kind);
    }
}

void TestCommandLine::pictureIsWhatTheWindowShows_data()
{
    QTest::addColumn<QString>("background"); // empty for the papyrus texture, "off", or a file
    QTest::addColumn<int>("scale");
    QTest::newRow("on the papyrus") << "" << 1;
    QTest::newRow("without background") << "off" << 1;
    QTest::newRow("a picture of one's own") << input("rosso.png") << 1;
    QTest::newRow("a photo of one's own") << input("foto.jpg") << 1;
    // At this scale a grab of the window is no measure, so the test compares with PapyrusImage()
    // instead.
    QTest::newRow("twice, from the vectors") << "" << 2;
}

// Makes the same papyrus twice, once in the child process and once in a window of this process,
// and compares them pixel by pixel. The file must not depend on the child having no display.
void TestCommandLine::pictureIsWhatTheWindowShows()
{
    QFETCH(QString, background);
    QFETCH(int, scale);
    // Accented letters in both cases, an apostrophe, punctuation and a Windows line break, so that
    // the command line and the window must treat each of them alike.
    const QString text = QStringLiteral("Perché no?\r\nÈ così: l'ho scritto io.");

    const QString file = outputFolder() + QStringLiteral("/papiro.png");
    // The scale is always passed, because the program's default of 2 would not match the grab of
    // the window at scale 1.
    QStringList arguments {"--text", text, "--scale", QString::number(scale), "--output", file};
    if (!background.isEmpty())
        arguments << "--papyrus" << background;
    QProcess* program = run(arguments);
    QVERIFY(program->waitForFinished(30000));
    QCOMPARE(program->exitCode(), 0);

    // The same papyrus in this process, shown on screen.
    nerumbo::PapyrusWindow window;
    // These branches mirror what --papyrus does in the child. With an empty background the window
    // keeps what it starts with, as the program does without the option.
    if (background == QLatin1String("off"))
        window.hidePapyrus();
    else if (!background.isEmpty())
        window.background()->setPicture(nerumbo::LoadPicture(background));
    window.show();
    // Waits until the window is really on screen, so that the grab below is taken from a window
    // that has been laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.translate(text);
    QImage expected = scale == 1 ? window.grab().toImage() : nerumbo::PapyrusImage(window.scene(), scale);
    // Both images are brought to the same format, as a grab and a loaded file may store equal
    // colours differently.
    expected = expected.convertToFormat(QImage::Format_RGB32);
    expected.setDevicePixelRatio(1); // a file has pixels only
    QCOMPARE(QImage(file).convertToFormat(QImage::Format_RGB32), expected);
}

void TestCommandLine::qtOptionReachesQt()
{
    // With no display, only "-platform offscreen" handed on to Qt lets the
    // program start; it then keeps running until closed.
    QProcess* program = run({QStringLiteral("-platform"), QStringLiteral("offscreen")});
    // Needed before the wait below, which also returns false for a process that never started and
    // would then pass for a program that keeps running.
    QVERIFY(program->waitForStarted());
    // Here running out of time is the success: the program should still be alive after three
    // seconds.
    const bool ended = program->waitForFinished(3000);
    const QString stdErr = QString::fromUtf8(program->readAllStandardError());
    // The program would not stop by itself. The second wait lets the killed process end before the
    // test goes on, and stderr is read beforehand for the failure message.
    program->kill();
    program->waitForFinished();
    QVERIFY2(!ended, qPrintable("the program ended at once: " + stdErr));
}

void TestCommandLine::noDisplay_data()
{
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; empty for none
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("Qt's own choice") << "" << QStringList();
    QTest::newRow("xcb named in the environment") << "xcb" << QStringList();
    QTest::newRow("xcb named on the command line") << "" << QStringList {"-platform", "xcb"};
    // Writing a file needs no display by itself, but a platform named outright is respected, so
    // this ends like the rows that want a window.
    QTest::newRow("a papyrus on xcb") << "xcb" << QStringList {"--text", "Ra", "--output", "p.png"};
}

// Starts the process itself instead of through run(), because it needs its own environment and
// working folder.
void TestCommandLine::noDisplay()
{
    QFETCH(QString, platform);
    QFETCH(QStringList, arguments);
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment environment = WithoutDisplay();
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    m_process->setProcessEnvironment(environment);
    // The relative p.png of the last row would land here, where the final check can see it.
    m_process->setWorkingDirectory(outputFolder());
    m_process->start(QStringLiteral(NERUMBO_EXECUTABLE), arguments);
    QVERIFY(m_process->waitForFinished(30000));
    // An exact comparison, so what Qt itself prints when it finds no platform must not appear
    // beside the program's own line.
    QCOMPARE(QString::fromUtf8(m_process->readAllStandardError()),
        QStringLiteral("nerumbo: Nessuno schermo trovato: la finestra non può aprirsi. Senza schermo il "
                       "papiro si salva in un file con --output.\n"));
    QCOMPARE(m_process->readAllStandardOutput(), QByteArray());
    // Qt aborts the process when it cannot load a platform. A normal exit shows that the program
    // reports the problem before that happens.
    QCOMPARE(m_process->exitStatus(), QProcess::NormalExit);
    // Status 1 means the surroundings are at fault, unlike the 2 given for a refused command line.
    QCOMPARE(m_process->exitCode(), 1);
    QCOMPARE(Entries(m_process->workingDirectory()), QStringList());
}

void TestCommandLine::systemReasons_data()
{
    // Run through `sh -c`: $1 is the output folder, the program and its
    // arguments follow. Each makes the folder fail in its own way.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("reason");
    // A user namespace lets the test mount a file system of its own.
    const QString mount = QStringLiteral("unshare -rm sh -c '%1 && shift && exec \"$@\"' sh \"$@\"");
    // unshare -r makes the caller root inside a new user namespace and -m gives it private mounts,
    // so no real privilege is needed and the mount disappears with the process. The inserted
    // command sits inside single quotes and so may use double quotes only. After mounting, shift
    // drops the folder and exec runs the rest. The 8 KiB file system is too small for the picture.
    QTest::newRow("disk full") << mount.arg(QStringLiteral("mount -t tmpfs -o size=8k tmpfs \"$1\""))
                               << "il disco è pieno";
    // The same wrapper with an empty file system mounted read-only, so that creating the file
    // fails at once.
    QTest::newRow("read-only") << mount.arg(QStringLiteral("mount -t tmpfs -o ro tmpfs \"$1\""))
                               << "il disco è di sola lettura";
    // Root may write anywhere: the program then runs as nobody.
    QTest::newRow("permission denied")
        << QStringLiteral("chmod 555 \"$1\" && shift && if [ \"$(id -u)\" = 0 ]; then exec setpriv "
                          "--reuid=65534 --regid=65534 --clear-groups \"$@\"; else exec \"$@\"; fi")
        << "permesso negato";
}

// Puts a shell between the test and the program to spoil the output folder first. The program must
// then give the system's reason in its own words.
void TestCommandLine::systemReasons()
{
    QFETCH(QString, script);
    QFETCH(QString, reason);
    const QString folder = outputFolder();
    const QString file = folder + QStringLiteral("/papiro.png");
    // Somewhere anyone may read and search, for the run as nobody.
    QVERIFY(QFile::setPermissions(
        m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther | QFile::ReadOther));
    // The temporary folder and "out" inside it both lie on the way to the output folder, and a
    // user must be able to search each folder on a path to reach its end.
    QVERIFY(QFile::setPermissions(folder + QStringLiteral("/.."),
        QFile::permissions(folder + QStringLiteral("/..")) | QFile::ExeOther | QFile::ReadOther));

    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(WithoutDisplay());
    // After the script, "sh" becomes $0 and the folder $1. The program and its options start at
    // $2, so one shift leaves exactly the command to run in "$@".
    m_process->start(QStringLiteral("sh"),
        {QStringLiteral("-c"), script, QStringLiteral("sh"), folder, QStringLiteral(NERUMBO_EXECUTABLE),
            QStringLiteral("--text"), QStringLiteral("Ciao Roma"), QStringLiteral("--output"), file});
    QVERIFY(m_process->waitForFinished(30000));
    const QString stdErr = QString::fromUtf8(m_process->readAllStandardError());
    // A system may forbid user namespaces or lack one of the tools. If the status is not 2 and
    // stderr does not begin with the program's name, the shell or a tool failed before the program
    // could speak, and the row is skipped. Either sign alone is enough to go on to the checks.
    if (m_process->exitCode() != 2 && !stdErr.startsWith(QLatin1String("nerumbo:")))
        QSKIP(qPrintable(QStringLiteral("this system cannot set the case up: ") + stdErr));
    // Both values go into one arg() call, which replaces them together, so a percent sign in the
    // path cannot be taken for a placeholder.
    QCOMPARE(
        stdErr, QStringLiteral("nerumbo: Impossibile salvare l'immagine in \"%1\": %2.\n").arg(file, reason));
    QCOMPARE(m_process->exitCode(), 2);
    // A failed save must not leave an empty or half-written picture under the name the user chose.
    QVERIFY(!QFileInfo::exists(file));
}

// Creates the application object that the PapyrusWindow in this process depends on. The moc file
// is included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
