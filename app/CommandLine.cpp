#include "CommandLine.h"

#include "ErrorReport.h"
#include "FileErrors.h"
#include "NerumboVersion.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>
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
    QCommandLineOption text {QStringLiteral("text"),
        QStringLiteral("Il testo da scrivere (al massimo %1 caratteri, un a capo conta due).")
            .arg(MaxTextLength),
        QStringLiteral("testo")};
    QCommandLineOption textFile {QStringLiteral("text-file"),
        QStringLiteral("Legge il testo da un file UTF-8; - per lo standard input."), QStringLiteral("file")};
    QCommandLineOption output {QStringLiteral("output"),
        QStringLiteral("Salva il papiro in un file senza aprire la finestra: .png, .svg o .pdf."),
        QStringLiteral("file")};
    QCommandLineOption scale {QStringLiteral("scale"),
        QStringLiteral("Scala dell'immagine PNG, da 1 a %1 (predefinita: %2).")
            .arg(MaxPngScale)
            .arg(DefaultPngScale),
        QStringLiteral("N")};
    QCommandLineOption papyrus {QStringLiteral("papyrus"),
        QStringLiteral(
            "Sfondo del papiro salvato: off per nessuno, o un'immagine come in \"Cambia Papiro\"."),
        QStringLiteral("off|file")};
    QCommandLineOption unicode {QStringLiteral("unicode"),
        QStringLiteral("Scrive il testo in geroglifici Unicode sullo standard output.")};
    QCommandLineOption cartouche {QStringLiteral("cartouche"),
        QStringLiteral("Scrive il testo come un nome in un cartiglio (al massimo %1 caratteri), in --output.")
            .arg(MaxCartoucheCharacters)};
    QCommandLineOption horizontal {
        QStringLiteral("horizontal"), QStringLiteral("Cartiglio orizzontale, da sinistra a destra.")};
    QCommandLineOption glyphMm {QStringLiteral("glyph-mm"),
        QStringLiteral("Altezza dei segni del cartiglio in millimetri, da %1 a %2 (predefinita: %3).")
            .arg(MinGlyphMm)
            .arg(MaxGlyphMm)
            .arg(DefaultGlyphMm),
        QStringLiteral("N")};
    QCommandLineOption dpi {QStringLiteral("dpi"),
        QStringLiteral("Punti per pollice del cartiglio PNG, da %1 a %2 (predefiniti: %3).")
            .arg(MinCartoucheDpi)
            .arg(MaxCartoucheDpi)
            .arg(DefaultCartoucheDpi),
        QStringLiteral("N")};
    QCommandLineOption sheets {QStringLiteral("sheets"),
        QStringLiteral(
            "Schede per la classe da un elenco di nomi (.txt o .csv, UTF-8, uno per riga; - per lo "
            "standard input), in un --output PDF."),
        QStringLiteral("file")};
    QCommandLineOption paper {QStringLiteral("paper"),
        QStringLiteral("Formato delle schede: a4 (predefinito) o letter."), QStringLiteral("a4|letter")};

    /// The program's own options, in the order the help lists them.
    QList<QCommandLineOption> Own() const
    {
        return {help, version, text, textFile, output, scale, papyrus, unicode, cartouche, horizontal,
            glyphMm, dpi, sheets, paper};
    }
    /// The options that ask for something without the window.
    QList<QCommandLineOption> Papyrus() const
    {
        return {text, textFile, output, scale, papyrus, unicode, cartouche, horizontal, glyphMm, dpi, sheets,
            paper};
    }
};

// A command line that names its options rightly but asks for something that
// cannot be done; the message is the one line the user sees. A usage mistake
// (options that do not go together) points to the help as well.
struct BadRequest {
    QString message;
    bool usage = false;
};

// Nothing longer can hold a text within the limit, whatever its characters.
constexpr qint64 MaxTextFileBytes = 64 * 1024;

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
    text += QStringLiteral("\nEsempi:\n"
                           "  %1 --text \"Ciao Roma\" --output papiro.png\n"
                           "  %1 --text-file lettera.txt --papyrus off --output lettera.pdf\n"
                           "  %1 --unicode --text \"Ciao\"\n"
                           "  %1 --text \"Giulia\" --cartouche --output giulia.pdf\n"
                           "  %1 --sheets nomi.txt --output classe.pdf\n")
                .arg(program);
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
        return (unknown.size() == 1 ? QStringLiteral("Opzione sconosciuta: ")
                                    : QStringLiteral("Opzioni sconosciute: "))
            + typed.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    const QString error = parser.errorText();
    if (const QRegularExpressionMatch match = missing.match(error); match.hasMatch())
        return QStringLiteral("Manca il valore di %1.").arg(match.captured(1));
    if (const QRegularExpressionMatch match = unexpected.match(error); match.hasMatch())
        return QStringLiteral("%1 non vuole un valore.").arg(match.captured(1));
    return error;
}

// Points from a usage mistake to the list of options.
QString HelpHint(const QString& program)
{
    return QStringLiteral(" Usare \"%1 --help\" per ulteriori informazioni.").arg(program);
}

// All of a text file, or of standard input for "-", as UTF-8.
QString ReadTextFile(const QString& name)
{
    const bool standardInput = name == QLatin1String("-");
    const QString source = standardInput ? QStringLiteral("dallo standard input")
                                         : QStringLiteral("da ") + QuotedFileName(name);
    QFile file;
    const auto cannotRead = [&] {
        const QString reason = standardInput ? file.errorString() : ReadFailureReason(name, &file);
        return BadRequest {QStringLiteral("Impossibile leggere il testo %1: %2.").arg(source, reason)};
    };
    if (standardInput) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            throw cannotRead();
    } else {
        const QFileInfo info(name);
        // A folder opens for reading on some systems and then reads nothing.
        if (!info.exists() || info.isDir())
            throw cannotRead();
        file.setFileName(name);
        if (!file.open(QIODevice::ReadOnly))
            throw cannotRead();
    }
    // Pipes hand their bytes over in pieces.
    QByteArray bytes;
    while (bytes.size() <= MaxTextFileBytes) {
        const QByteArray piece = file.read(MaxTextFileBytes + 1 - bytes.size());
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError)
        throw cannotRead();
    if (bytes.size() > MaxTextFileBytes)
        throw BadRequest {QStringLiteral("Testo troppo lungo: più di %1 caratteri (un a capo conta due).")
                              .arg(MaxTextLength)};
    // Stateless, so that a sequence cut off at the end is an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw BadRequest {QStringLiteral("Il testo %1 non è UTF-8 valido.")
                              .arg(standardInput ? QStringLiteral("dello standard input")
                                                 : QStringLiteral("di ") + QuotedFileName(name))};
    // The line break that ends the last line of a text file is not part of
    // the text.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

// Nothing longer can be a list of 200 names.
constexpr qint64 MaxListFileBytes = 1024 * 1024;

// All of a file, or of standard input for "-", at most `limit` bytes; more is an error.
QByteArray ReadBytes(const QString& name, qint64 limit, const QString& what)
{
    const bool standardInput = name == QLatin1String("-");
    const QString source = standardInput ? QStringLiteral("dallo standard input")
                                         : QStringLiteral("da ") + QuotedFileName(name);
    QFile file;
    const auto cannotRead = [&] {
        const QString reason = standardInput ? file.errorString() : ReadFailureReason(name, &file);
        return BadRequest {QStringLiteral("Impossibile leggere %1 %2: %3.").arg(what, source, reason)};
    };
    if (standardInput) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            throw cannotRead();
    } else {
        const QFileInfo info(name);
        if (!info.exists() || info.isDir())
            throw cannotRead();
        file.setFileName(name);
        if (!file.open(QIODevice::ReadOnly))
            throw cannotRead();
    }
    QByteArray bytes;
    while (bytes.size() <= limit) {
        const QByteArray piece = file.read(limit + 1 - bytes.size());
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError)
        throw cannotRead();
    if (bytes.size() > limit)
        throw BadRequest {
            QStringLiteral("Il file %1 è troppo grande per essere %2.")
                .arg(standardInput ? QStringLiteral("dello standard input") : QuotedFileName(name), what)};
    return bytes;
}

std::u16string U16(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

// The options that belong to one kind of run only, with the option that they need.
void RequireWith(const QCommandLineParser& parser, const QList<const QCommandLineOption*>& options,
    const QCommandLineOption& needed)
{
    for (const QCommandLineOption* option : options) {
        if (parser.isSet(*option) && !parser.isSet(needed))
            throw BadRequest {QStringLiteral("--%1 vale solo con --%2.")
                                  .arg(option->names().constFirst(), needed.names().constFirst()),
                true};
    }
}

void RefuseWith(const QCommandLineParser& parser, const QList<const QCommandLineOption*>& options,
    const QCommandLineOption& main)
{
    for (const QCommandLineOption* option : options) {
        if (parser.isSet(*option))
            throw BadRequest {QStringLiteral("--%1 non va con --%2.")
                                  .arg(option->names().constFirst(), main.names().constFirst()),
                true};
    }
}

SheetsRequest ReadSheetsRequest(const QCommandLineParser& parser, const Options& options)
{
    RefuseWith(parser,
        {&options.text, &options.textFile, &options.cartouche, &options.unicode, &options.scale,
            &options.papyrus, &options.horizontal, &options.glyphMm, &options.dpi},
        options.sheets);
    if (!parser.isSet(options.output))
        throw BadRequest {QStringLiteral("Le schede vanno con --output, un file .pdf."), true};
    SheetsRequest request;
    request.output = parser.value(options.output);
    if (ImageFormatForFile(request.output) != ImageFormat::Pdf)
        throw BadRequest {
            QStringLiteral("Le schede si salvano in PDF, non in %1.").arg(QuotedFileName(request.output))};
    if (parser.isSet(options.paper)) {
        const QString value = parser.value(options.paper).toLower();
        if (value == QLatin1String("a4"))
            request.paper = Paper::A4;
        else if (value == QLatin1String("letter"))
            request.paper = Paper::Letter;
        else
            throw BadRequest {
                QStringLiteral("--paper vuole a4 o letter, non \"%1\".").arg(parser.value(options.paper))};
    }
    const QString file = parser.value(options.sheets);
    const QByteArray bytes = ReadBytes(file, MaxListFileBytes, QStringLiteral("l'elenco dei nomi"));
    const bool csv = QFileInfo(file).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    NameList list = ReadNameList(
        {bytes.constData(), std::size_t(bytes.size())}, csv ? NameListKind::Csv : NameListKind::Text);
    if (list.Problem != NameListProblem::None) {
        const std::string reason = NameListReason(list);
        throw BadRequest {QStringLiteral("Elenco dei nomi %1: %2.")
                              .arg(file == QLatin1String("-") ? QStringLiteral("dallo standard input")
                                                              : QuotedFileName(file),
                                  QString::fromUtf8(reason.data(), qsizetype(reason.size())))};
    }
    request.names = std::move(list.Names);
    return request;
}

CartoucheRequest ReadCartoucheRequest(const QCommandLineParser& parser, const Options& options)
{
    RefuseWith(
        parser, {&options.unicode, &options.scale, &options.papyrus, &options.paper}, options.cartouche);
    const bool hasText = parser.isSet(options.text);
    const bool hasTextFile = parser.isSet(options.textFile);
    if (hasText && hasTextFile)
        throw BadRequest {QStringLiteral("--text e --text-file non vanno insieme."), true};
    if (!hasText && !hasTextFile)
        throw BadRequest {QStringLiteral("Manca il nome del cartiglio: --text o --text-file."), true};
    if (!parser.isSet(options.output))
        throw BadRequest {QStringLiteral("Il cartiglio va con --output: un file .png, .svg o .pdf."), true};
    CartoucheRequest request;
    request.output = parser.value(options.output);
    const auto format = ImageFormatForFile(request.output);
    if (!format)
        throw BadRequest {QStringLiteral("Tipo di file sconosciuto: %1 (si salva come .png, .svg o .pdf).")
                              .arg(QuotedFileName(request.output))};
    request.format = *format;
    double glyphMm = DefaultGlyphMm;
    if (parser.isSet(options.glyphMm)) {
        const QString value = parser.value(options.glyphMm);
        bool number = false;
        // Italian writes a decimal comma.
        glyphMm = QString(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
        if (!number || !(glyphMm >= MinGlyphMm && glyphMm <= MaxGlyphMm))
            throw BadRequest {QStringLiteral("--glyph-mm vuole un numero da %1 a %2, non \"%3\".")
                                  .arg(MinGlyphMm)
                                  .arg(MaxGlyphMm)
                                  .arg(value)};
    }
    if (parser.isSet(options.dpi)) {
        if (request.format != ImageFormat::Png)
            throw BadRequest {QStringLiteral("--dpi vale solo per le immagini PNG."), true};
        bool number = false;
        const QString value = parser.value(options.dpi);
        request.dpi = value.toInt(&number);
        if (!number || request.dpi < MinCartoucheDpi || request.dpi > MaxCartoucheDpi)
            throw BadRequest {QStringLiteral("--dpi vuole un numero intero da %1 a %2, non \"%3\".")
                                  .arg(MinCartoucheDpi)
                                  .arg(MaxCartoucheDpi)
                                  .arg(value)};
    }
    request.name = hasText ? parser.value(options.text) : ReadTextFile(parser.value(options.textFile));
    const CartoucheResult result = LayoutCartouche(U16(request.name), glyphMm,
        parser.isSet(options.horizontal) ? CartoucheOrientation::Horizontal : CartoucheOrientation::Vertical);
    switch (result.Problem) {
    case CartoucheProblem::None: break;
    case CartoucheProblem::NothingToWrite:
        throw BadRequest {QStringLiteral("Il nome non ha lettere da scrivere in geroglifici.")};
    case CartoucheProblem::TooLong:
        throw BadRequest {
            QStringLiteral("Nome troppo lungo per un cartiglio: %1 caratteri da scrivere, al massimo %2.")
                .arg(result.AcceptedCount)
                .arg(MaxCartoucheCharacters)};
    case CartoucheProblem::GlyphSizeOutOfRange:
        throw BadRequest {
            QStringLiteral("--glyph-mm vuole un numero da %1 a %2.").arg(MinGlyphMm).arg(MaxGlyphMm)};
    }
    request.layout = result.Layout;
    return request;
}

PapyrusRequest ReadRequest(const QCommandLineParser& parser, const Options& options)
{
    RequireWith(parser, {&options.horizontal, &options.glyphMm, &options.dpi}, options.cartouche);
    RequireWith(parser, {&options.paper}, options.sheets);
    const bool hasText = parser.isSet(options.text);
    const bool hasTextFile = parser.isSet(options.textFile);
    const bool hasOutput = parser.isSet(options.output);
    if (hasText && hasTextFile)
        throw BadRequest {QStringLiteral("--text e --text-file non vanno insieme."), true};
    if (!hasText && !hasTextFile)
        throw BadRequest {QStringLiteral("Manca il testo: --text o --text-file."), true};
    if (!hasOutput && !parser.isSet(options.unicode))
        throw BadRequest {QStringLiteral("Il testo va con --output o con --unicode."), true};
    for (const QCommandLineOption* option : {&options.scale, &options.papyrus}) {
        if (parser.isSet(*option) && !hasOutput)
            throw BadRequest {
                QStringLiteral("--%1 vale solo con --output.").arg(option->names().constFirst()), true};
    }

    PapyrusRequest request;
    request.unicode = parser.isSet(options.unicode);
    if (hasOutput) {
        request.output = parser.value(options.output);
        auto format = ImageFormatForFile(request.output);
        // A pipe or a device (--output /dev/stdout) has no extension to go
        // by: it gets a PNG, like a file saved without a type.
        if (!format && IsStreamTarget(request.output))
            format = ImageFormat::Png;
        if (!format)
            throw BadRequest {
                QStringLiteral("Tipo di file sconosciuto: %1 (si salva come .png, .svg o .pdf).")
                    .arg(QuotedFileName(request.output))};
        request.format = *format;
    }
    if (parser.isSet(options.scale)) {
        if (request.format != ImageFormat::Png)
            throw BadRequest {QStringLiteral("--scale vale solo per le immagini PNG."), true};
        bool number = false;
        const QString value = parser.value(options.scale);
        request.scale = value.toInt(&number);
        if (!number || request.scale < 1 || request.scale > MaxPngScale)
            throw BadRequest {QStringLiteral("--scale vuole un numero intero da 1 a %1, non \"%2\".")
                                  .arg(MaxPngScale)
                                  .arg(value)};
    }
    if (parser.isSet(options.papyrus)) {
        const QString value = parser.value(options.papyrus);
        if (value.isEmpty())
            throw BadRequest {QStringLiteral("--papyrus vuole off o il file di un'immagine.")};
        if (value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
            request.backgroundOff = true;
        else
            request.backgroundFile = value;
    }

    request.text = hasText ? parser.value(options.text) : ReadTextFile(parser.value(options.textFile));
    // Refused whole, never cut: a cut text would say something else.
    if (const qsizetype length = CountedTextLength(request.text); length > MaxTextLength)
        throw BadRequest {
            QStringLiteral("Testo troppo lungo: %1 caratteri, al massimo %2 (un a capo conta due).")
                .arg(length)
                .arg(MaxTextLength)};
    return request;
}

} // namespace

QString EscapedControls(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit == u'\n')
            escaped += QLatin1String("\\n");
        else if (unit == u'\r')
            escaped += QLatin1String("\\r");
        else if (unit == u'\t')
            escaped += QLatin1String("\\t");
        else if (ch.category() == QChar::Other_Control)
            escaped += QStringLiteral("\\x%1").arg(unit, 2, 16, QLatin1Char('0'));
        else if (ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
            escaped += QStringLiteral("\\u%1").arg(unit, 4, 16, QLatin1Char('0'));
        else
            escaped += ch;
    }
    return escaped;
}

QString ErrorLine(const QString& program, const QString& message)
{
    return EscapedControls(program + QStringLiteral(": ") + ErrorReportText(message)) + QLatin1Char('\n');
}

qsizetype CountedTextLength(const QString& text)
{
    return static_cast<qsizetype>(CountedLength(
        {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())}));
}

CommandLine ParseCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const Options options;
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform, -style).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options.Own());
    parser.addOptions(QtOptions());

    CommandLine commandLine;
    const QString program = ProgramName(arguments);
    commandLine.program = program;
    QString error;
    if (!parser.parse(arguments))
        error = ErrorText(parser, arguments);
    else if (!parser.positionalArguments().isEmpty())
        error = QStringLiteral("Argomento inatteso: %1.").arg(parser.positionalArguments().constFirst());
    if (!error.isEmpty()) {
        // The one line, and where to look; the whole help would bury it.
        err << ErrorLine(program, error + HelpHint(program));
        err.flush();
        commandLine.exitStatus = UsageErrorStatus;
        return commandLine;
    }

    if (parser.isSet(options.help)) {
        out << HelpText(program, options.Own());
        out.flush();
        commandLine.exitStatus = 0;
        return commandLine;
    }
    if (parser.isSet(options.version)) {
        out << "nerumbo " << NERUMBO_VERSION << '\n';
        out.flush();
        commandLine.exitStatus = 0;
        return commandLine;
    }

    commandLine.platformChosen = parser.isSet(QStringLiteral("platform"));
    const auto papyrusOptions = options.Papyrus();
    if (std::none_of(papyrusOptions.begin(), papyrusOptions.end(),
            [&](const QCommandLineOption& option) { return parser.isSet(option); }))
        return commandLine;
    try {
        if (parser.isSet(options.sheets))
            commandLine.sheets = ReadSheetsRequest(parser, options);
        else if (parser.isSet(options.cartouche))
            commandLine.cartouche = ReadCartoucheRequest(parser, options);
        else
            commandLine.request = ReadRequest(parser, options);
    } catch (const BadRequest& bad) {
        err << ErrorLine(program, bad.usage ? bad.message + HelpHint(program) : bad.message);
        err.flush();
        commandLine.exitStatus = UsageErrorStatus;
    }
    return commandLine;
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
