// Runs the built program with command lines, as a user at a terminal would.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

namespace {

// No display at all: help, version and errors must not need one, and a
// program that tried to open a window here would abort instead.
QProcessEnvironment WithoutDisplay()
{
    // Starts from the test's own environment, so whatever else the program needs to run, such as
    // library paths, is kept.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void outcome_data();
    void outcome();
    void qtOptionReachesQt();
};

void TestCommandLine::outcome_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // pattern the whole of stdout must match
    QTest::addColumn<QString>("err"); // pattern the whole of stderr must match

    // The square brackets are escaped to match as text, and [\s\S] is used because a plain dot
    // stops at line ends. The text must open with the usage line and mention --version somewhere
    // after it.
    const QString usage = QStringLiteral("Uso: nerumbo \\[opzioni\\]\n[\\s\\S]*--version[\\s\\S]*");
    const QString version
        = QStringLiteral("nerumbo %1\n").arg(QRegularExpression::escape(NERUMBO_VERSION_TEXT));
    // Builds the pattern for all of stderr: the message, an empty line, then the usage. For -x
    // that is "nerumbo: opzione sconosciuta: -x", an empty line and "Uso: nerumbo [opzioni]" with
    // what follows. Only the message is escaped, since usage is already a pattern.
    const auto error = [&](const QString& message) {
        return QStringLiteral("nerumbo: %1\n\n").arg(QRegularExpression::escape(message)) + usage;
    };

    QTest::newRow("--help") << QStringList {"--help"} << 0 << usage << "";
    QTest::newRow("-h") << QStringList {"-h"} << 0 << usage << "";
    QTest::newRow("--version") << QStringList {"--version"} << 0 << version << "";
    QTest::newRow("-v") << QStringList {"-v"} << 0 << version << "";
    // "fusion" must be taken as the value of -style; otherwise it would be reported as a stray
    // argument.
    QTest::newRow("Qt's option with its value before --version")
        << QStringList {"-style", "fusion", "--version"} << 0 << version << "";

    QTest::newRow("unknown long option")
        << QStringList {"--frobnicate"} << 2 << "" << error("opzione sconosciuta: --frobnicate");
    QTest::newRow("unknown short option")
        << QStringList {"-x"} << 2 << "" << error("opzione sconosciuta: -x");
    // The report names the option without its value.
    QTest::newRow("unknown option with a value")
        << QStringList {"--colour=red"} << 2 << "" << error("opzione sconosciuta: --colour");
    QTest::newRow("two unknown options")
        << QStringList {"--one", "-two"} << 2 << "" << error("opzioni sconosciute: --one, -two");
    QTest::newRow("a wrong option is not passed over for --version")
        << QStringList {"--version", "--verison"} << 2 << "" << error("opzione sconosciuta: --verison");
    QTest::newRow("value given to a plain option")
        << QStringList {"--version=2"} << 2 << "" << error("--version non vuole un valore");
    QTest::newRow("Qt's option without its value")
        << QStringList {"-style"} << 2 << "" << error("manca il valore di -style");
    QTest::newRow("stray argument") << QStringList {"testo.txt"} << 2 << ""
                                    << error("argomento inatteso: testo.txt");
    // After "--" even "--help" is a plain argument, so it is refused instead of printing the help.
    QTest::newRow("argument after --")
        << QStringList {"--", "--help"} << 2 << "" << error("argomento inatteso: --help");
}

void TestCommandLine::outcome()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess program;
    program.setProcessEnvironment(WithoutDisplay());
    program.start(QStringLiteral(NERUMBO_EXECUTABLE), arguments);
    QVERIFY2(program.waitForFinished(20000), "still running: it did not stop after the command line");

    const QString stdOut = QString::fromUtf8(program.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(program.readAllStandardError());
    // Comes before the exit code, which means nothing after a crash. The streams are compared
    // before the code as well, so that a failure shows what the program printed.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // Anchoring makes the pattern cover the whole stream. Without it, the empty pattern in the
    // tables would match any output instead of demanding none.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(out)).match(stdOut).hasMatch(),
        qPrintable("stdout: " + stdOut));
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(err)).match(stdErr).hasMatch(),
        qPrintable("stderr: " + stdErr));
    QCOMPARE(program.exitCode(), status);
}

void TestCommandLine::qtOptionReachesQt()
{
    // With no display, only "-platform offscreen" handed on to Qt lets the
    // program start; it then keeps running until closed.
    QProcess program;
    program.setProcessEnvironment(WithoutDisplay());
    program.start(
        QStringLiteral(NERUMBO_EXECUTABLE), {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    QVERIFY(program.waitForStarted());
    // Running out of time is the result wanted here, so a passing run takes the full three
    // seconds.
    const bool ended = program.waitForFinished(3000);
    const QString stdErr = QString::fromUtf8(program.readAllStandardError());
    // The program is stopped and waited for before the check, because a failing QVERIFY2 returns
    // at once and would leave it running.
    program.kill();
    program.waitForFinished();
    QVERIFY2(!ended, qPrintable("the program ended at once: " + stdErr));
}

// The test itself creates no GUI application, so it too can run without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
