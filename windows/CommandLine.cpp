#include "CommandLine.h"

#include "NerumboVersion.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace nerumbo {

namespace {

struct Options {
    QCommandLineOption help {
        {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Mostra questo aiuto ed esce.")};
    QCommandLineOption version {{QStringLiteral("v"), QStringLiteral("version")},
        QStringLiteral("Mostra la versione del programma ed esce.")};

    /// The program's own options, in the order the help lists them.
    QList<QCommandLineOption> Own() const { return {help, version}; }
};

// Options that QApplication reads and takes out of argv itself: accepted
// here so that the usual ways of starting a Qt program keep working.
QList<QCommandLineOption> QtOptions()
{
    QList<QCommandLineOption> options;
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb"})
        options.append(QCommandLineOption(QString::fromLatin1(name)));
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
             "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display", "geometry"})
        options.append(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("valore")));
    return options;
}

QString ProgramName(const QStringList& arguments)
{
    const QString name = QFileInfo(arguments.value(0)).fileName();
    return name.isEmpty() ? QStringLiteral("nerumbo") : name;
}

QString OptionSyntax(const QCommandLineOption& option)
{
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString syntax = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        syntax += QStringLiteral(" <%1>").arg(option.valueName());
    return syntax;
}

QString HelpText(const QString& program, const QList<QCommandLineOption>& options)
{
    QString text = QStringLiteral("Uso: %1 [opzioni]\n").arg(program);
    text += QStringLiteral("Scrive un testo italiano in geroglifici su un papiro. Senza opzioni apre il "
                           "papiro.\n\nOpzioni:\n");
    qsizetype width = 0;
    for (const QCommandLineOption& option : options)
        width = std::max(width, OptionSyntax(option).size());
    for (const QCommandLineOption& option : options)
        text += QStringLiteral("  %1  %2\n")
                    .arg(OptionSyntax(option).leftJustified(width), option.description());
    text += QStringLiteral(
        "\nAccetta anche le opzioni che Qt legge da sé, come -platform, -style e -reverse.\n");
    return text;
}

// An option as the user typed it (without any "=value"), for the error message.
QString AsTyped(const QString& name, const QStringList& arguments)
{
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.startsWith(QLatin1Char('-')))
            continue;
        const QString typed = argument.section(QLatin1Char('='), 0, 0);
        QString bare = typed;
        while (bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        if (bare == name)
            return typed;
    }
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// QCommandLineParser words its errors in English; the interface is Italian.
QString ErrorText(const QCommandLineParser& parser, const QStringList& arguments)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        QStringList typed;
        for (const QString& name : unknown)
            typed << AsTyped(name, arguments);
        return (unknown.size() == 1 ? QStringLiteral("opzione sconosciuta: ")
                                    : QStringLiteral("opzioni sconosciute: "))
            + typed.join(QStringLiteral(", "));
    }
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    const QString error = parser.errorText();
    if (const QRegularExpressionMatch match = missing.match(error); match.hasMatch())
        return QStringLiteral("manca il valore di %1").arg(match.captured(1));
    if (const QRegularExpressionMatch match = unexpected.match(error); match.hasMatch())
        return QStringLiteral("%1 non vuole un valore").arg(match.captured(1));
    return error;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const Options options;
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform, -style).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options.Own());
    parser.addOptions(QtOptions());

    const QString program = ProgramName(arguments);
    QString error;
    if (!parser.parse(arguments))
        error = ErrorText(parser, arguments);
    else if (!parser.positionalArguments().isEmpty())
        error = QStringLiteral("argomento inatteso: %1").arg(parser.positionalArguments().constFirst());
    if (!error.isEmpty()) {
        err << program << ": " << error << "\n\n" << HelpText(program, options.Own());
        err.flush();
        return {UsageErrorStatus};
    }

    if (parser.isSet(options.help)) {
        out << HelpText(program, options.Own());
        out.flush();
        return {0};
    }
    if (parser.isSet(options.version)) {
        out << "nerumbo " << NERUMBO_VERSION << '\n';
        out.flush();
        return {0};
    }
    return {};
}

CommandLine ParseCommandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return ParseCommandLine(arguments, out, err);
}

} // namespace nerumbo
