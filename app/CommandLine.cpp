#include "CommandLine.h"

#include "CoreText.h"
#include "FileErrors.h"
#include "NerumboVersion.h"
#include "Texts.h"
#include "Wording.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace nerumbo {

namespace {

// One option the command line knows: its names (a letter, a word or both),
// and the name of its value, empty for an option that takes none.
struct Option {
    QStringList names;
    QString description;
    QString valueName;

    QString key() const { return names.constLast(); }
};

struct Options {
    Option help {{QStringLiteral("h"), QStringLiteral("help")}, Say(Text::OptionHelp), {}};
    Option version {{QStringLiteral("v"), QStringLiteral("version")}, Say(Text::OptionVersion), {}};
    Option text {{QStringLiteral("text")}, Say(Text::OptionText, QString::number(MaxTextLength)),
        Say(Text::ValueText)};
    Option textFile {{QStringLiteral("text-file")}, Say(Text::OptionTextFile), Say(Text::ValueFile)};
    Option output {{QStringLiteral("output")}, Say(Text::OptionOutput), Say(Text::ValueFile)};
    Option scale {{QStringLiteral("scale")},
        Say(Text::OptionScale, QString::number(MaxPngScale), QString::number(DefaultPngScale)),
        Say(Text::ValueNumber)};
    Option papyrus {{QStringLiteral("papyrus")}, Say(Text::OptionPapyrus), Say(Text::ValuePapyrus)};
    Option unicode {{QStringLiteral("unicode")}, Say(Text::OptionUnicode), {}};
    Option cartouche {{QStringLiteral("cartouche")},
        Say(Text::OptionCartouche, QString::number(MaxCartoucheCharacters)), {}};
    Option horizontal {{QStringLiteral("horizontal")}, Say(Text::OptionHorizontal), {}};
    Option glyphMm {{QStringLiteral("glyph-mm")},
        Say(Text::OptionGlyphMm, QString::number(MinGlyphMm), QString::number(MaxGlyphMm),
            QString::number(DefaultGlyphMm)),
        Say(Text::ValueNumber)};
    Option dpi {{QStringLiteral("dpi")},
        Say(Text::OptionDpi, QString::number(MinCartoucheDpi), QString::number(MaxCartoucheDpi),
            QString::number(DefaultCartoucheDpi)),
        Say(Text::ValueNumber)};
    Option sheets {{QStringLiteral("sheets")}, Say(Text::OptionSheets), Say(Text::ValueFile)};
    Option paper {{QStringLiteral("paper")}, Say(Text::OptionPaper), Say(Text::ValuePaper)};

    /// The program's own options, in the order the help lists them.
    QList<Option> Own() const
    {
        return {help, version, text, textFile, output, scale, papyrus, unicode, cartouche, horizontal,
            glyphMm, dpi, sheets, paper};
    }
    /// The options that ask for something without the window.
    QList<Option> Papyrus() const
    {
        return {text, textFile, output, scale, papyrus, unicode, cartouche, horizontal, glyphMm, dpi, sheets,
            paper};
    }
};

// Options that QApplication reads and takes out of argv itself: accepted
// here so that the usual ways of starting a Qt program keep working.
QList<Option> QtOptions()
{
    QList<Option> options;
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb"})
        options.append({{QString::fromLatin1(name)}, {}, {}});
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
             "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display", "geometry"})
        options.append({{QString::fromLatin1(name)}, {}, Say(Text::ValueQt)});
    return options;
}

// The arguments read against the options: which were given, with their
// values, or the first mistake. Options are "--name", "--name=value" or
// "--name value"; a single dash works as two ("-platform", "-h"), as Qt's
// own options are written; "--" ends the options. Each of the program's own
// options may be given once: a second --text would silently win otherwise.
struct ParsedArguments {
    QHash<QString, QString> values; ///< by the option's key; empty for an option without a value
    QString error; ///< the one line for the user; empty when all is well

    bool isSet(const Option& option) const { return values.contains(option.key()); }
    QString value(const Option& option) const { return values.value(option.key()); }
};

ParsedArguments ParseArguments(
    const QStringList& arguments, const QList<Option>& own, const QList<Option>& qt)
{
    ParsedArguments parsed;
    QStringList unknown;
    QString mistake; // the first mistake in a known option
    QString stray; // the first argument that is no option
    const auto find = [&](const QString& name) -> std::optional<std::pair<Option, bool>> {
        for (const Option& option : own) {
            if (option.names.contains(name))
                return std::pair {option, true};
        }
        for (const Option& option : qt) {
            if (option.names.contains(name))
                return std::pair {option, false};
        }
        return std::nullopt;
    };
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (optionsEnded || argument.size() < 2 || !argument.startsWith(QLatin1Char('-'))) {
            if (stray.isEmpty())
                stray = argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString typed = equals < 0 ? argument : argument.left(equals);
        const QString name = typed.mid(typed.startsWith(QLatin1String("--")) ? 2 : 1);
        const auto found = find(name);
        if (!found) {
            unknown << typed;
            continue;
        }
        const auto& [option, ownOption] = *found;
        QString value;
        if (option.valueName.isEmpty()) {
            if (equals >= 0 && mistake.isEmpty())
                mistake = Say(Text::UnexpectedValue, typed);
        } else if (equals >= 0) {
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments.at(++i);
        } else if (mistake.isEmpty()) {
            mistake = Say(Text::MissingValue, typed);
            continue;
        }
        if (ownOption && parsed.values.contains(option.key()) && mistake.isEmpty())
            mistake = Say(Text::RepeatedOption, typed);
        parsed.values.insert(option.key(), value);
    }
    if (!unknown.isEmpty())
        parsed.error = Say(unknown.size() == 1 ? Text::UnknownOption : Text::UnknownOptions,
            unknown.join(QStringLiteral(", ")));
    else if (!mistake.isEmpty())
        parsed.error = mistake;
    else if (!stray.isEmpty())
        parsed.error = Say(Text::UnexpectedArgument, stray);
    return parsed;
}

// A command line that names its options rightly but asks for something that
// cannot be done; the message is the one line the user sees. A usage mistake
// (options that do not go together) points to the help as well.
struct BadRequest {
    QString message;
    bool usage = false;
};

// Nothing longer can hold a text within the limit, whatever its characters.
constexpr qint64 MaxTextFileBytes = qint64 {64} * 1024;

QString ProgramName(const QStringList& arguments)
{
    const QString name = QFileInfo(arguments.value(0)).fileName();
    return name.isEmpty() ? QStringLiteral("nerumbo") : name;
}

QString OptionSyntax(const Option& option)
{
    QStringList names;
    for (const QString& name : option.names)
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString syntax = names.join(QStringLiteral(", "));
    if (!option.valueName.isEmpty())
        syntax += QStringLiteral(" <%1>").arg(option.valueName);
    return syntax;
}

QString HelpText(const QString& program, const QList<Option>& options)
{
    QString text = Say(Text::HelpUsage, program) + Say(Text::HelpAbout) + Say(Text::HelpOptions);
    qsizetype width = 0;
    for (const Option& option : options)
        width = std::max(width, OptionSyntax(option).size());
    for (const Option& option : options)
        text += QStringLiteral("  %1  %2\n")
                    .arg(OptionSyntax(option).leftJustified(width), option.description);
    text += Say(Text::HelpExamples, program);
    text += Say(Text::HelpQtOptions);
    return text;
}

// Points from a usage mistake to the list of options.
QString HelpHint(const QString& program)
{
    return Say(Text::HelpHint, program);
}

// All of a file, or of standard input for "-", at most `limit` bytes. A
// failure throws the line `cannotRead` makes of its source ("da «file»") and
// reason; more than `limit` bytes throw `tooLarge`.
QByteArray ReadBytes(const QString& name, qint64 limit,
    const std::function<QString(const QString& source, const QString& reason)>& cannotRead,
    const QString& tooLarge)
{
    const bool standardInput = name == QLatin1String("-");
    const QString source
        = standardInput ? Say(Text::FromStandardInput) : Say(Text::FromFile, QuotedFileName(name));
    QFile file;
    // Called right after the call that failed, while errno still tells why.
    const auto failed = [&] {
        const FileFailure failure = FileFailure::Of(file);
        const QString reason = standardInput ? ReasonForCode(failure.code) : ReadFailureReason(name, failure);
        return BadRequest {cannotRead(
            source, reason.isEmpty() ? Say(Text::ReasonSystem, QString::number(failure.code)) : reason)};
    };
    if (standardInput) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            throw failed();
    } else {
        const QFileInfo info(name);
        // A folder opens for reading on some systems and then reads nothing.
        if (!info.exists() || info.isDir())
            throw failed();
        file.setFileName(name);
        if (!file.open(QIODevice::ReadOnly))
            throw failed();
    }
    // Pipes hand their bytes over in pieces.
    QByteArray bytes;
    while (bytes.size() <= limit) {
        const QByteArray piece = file.read(limit + 1 - bytes.size());
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError)
        throw failed();
    if (bytes.size() > limit)
        throw BadRequest {tooLarge};
    return bytes;
}

// All of a text file, or of standard input for "-", as UTF-8.
QString ReadTextFile(const QString& name)
{
    const bool standardInput = name == QLatin1String("-");
    const QByteArray bytes = ReadBytes(
        name, MaxTextFileBytes,
        [](const QString& source, const QString& reason) {
            return Say(Text::CannotReadText, source, reason);
        },
        Say(Text::TextFileTooLong, QString::number(MaxTextLength)));
    // Stateless, so that a sequence cut off at the end is an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw BadRequest {Say(Text::TextNotUtf8,
            standardInput ? Say(Text::OfStandardInput) : Say(Text::OfFile, QuotedFileName(name)))};
    // The line break that ends the last line of a text file is not part of
    // the text.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

// Nothing longer can be a list of 200 names.
constexpr qint64 MaxListFileBytes = qint64 {1024} * 1024;

// The options that belong to one kind of run only, with the option that they need.
void RequireWith(const ParsedArguments& parser, const QList<const Option*>& options, const Option& needed)
{
    for (const Option* option : options) {
        if (parser.isSet(*option) && !parser.isSet(needed))
            throw BadRequest {Say(Text::OnlyWithOption, option->key(), needed.key()), true};
    }
}

void RefuseWith(const ParsedArguments& parser, const QList<const Option*>& options, const Option& main)
{
    for (const Option* option : options) {
        if (parser.isSet(*option))
            throw BadRequest {Say(Text::NotWithOption, option->key(), main.key()), true};
    }
}

SheetsRequest ReadSheetsRequest(const ParsedArguments& parser, const Options& options)
{
    RefuseWith(parser,
        {&options.text, &options.textFile, &options.cartouche, &options.unicode, &options.scale,
            &options.papyrus, &options.horizontal, &options.glyphMm, &options.dpi},
        options.sheets);
    if (!parser.isSet(options.output))
        throw BadRequest {Say(Text::SheetsWithoutOutput), true};
    SheetsRequest request;
    request.output = parser.value(options.output);
    if (ImageFormatForFile(request.output) != ImageFormat::Pdf)
        throw BadRequest {Say(Text::SheetsOnlyPdf, QuotedFileName(request.output))};
    if (parser.isSet(options.paper)) {
        const QString value = parser.value(options.paper).toLower();
        if (value == QLatin1String("a4"))
            request.paper = Paper::A4;
        else if (value == QLatin1String("letter"))
            request.paper = Paper::Letter;
        else
            throw BadRequest {Say(Text::BadPaper, parser.value(options.paper))};
    }
    const QString file = parser.value(options.sheets);
    const bool standardInput = file == QLatin1String("-");
    const QByteArray bytes = ReadBytes(
        file, MaxListFileBytes,
        [](const QString& source, const QString& reason) {
            return Say(Text::CannotReadNameList, source, reason);
        },
        Say(Text::NameListFileTooLarge, standardInput ? Say(Text::OfStandardInput) : QuotedFileName(file)));
    const bool csv = QFileInfo(file).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    NameList list = ReadNameList(
        {bytes.constData(), std::size_t(bytes.size())}, csv ? NameListKind::Csv : NameListKind::Text);
    if (list.Problem != NameListProblem::None) {
        const std::string reason = NameListReason(list);
        throw BadRequest {
            Say(Text::BadNameList, standardInput ? Say(Text::FromStandardInput) : QuotedFileName(file),
                QString::fromUtf8(reason.data(), qsizetype(reason.size())))};
    }
    request.names = std::move(list.Names);
    return request;
}

CartoucheRequest ReadCartoucheRequest(const ParsedArguments& parser, const Options& options)
{
    RefuseWith(
        parser, {&options.unicode, &options.scale, &options.papyrus, &options.paper}, options.cartouche);
    const bool hasText = parser.isSet(options.text);
    const bool hasTextFile = parser.isSet(options.textFile);
    if (hasText && hasTextFile)
        throw BadRequest {Say(Text::TextAndTextFile), true};
    if (!hasText && !hasTextFile)
        throw BadRequest {Say(Text::CartoucheNoName), true};
    if (!parser.isSet(options.output))
        throw BadRequest {Say(Text::CartoucheWithoutOutput), true};
    CartoucheRequest request;
    request.output = parser.value(options.output);
    const auto format = ImageFormatForFile(request.output);
    if (!format)
        throw BadRequest {Say(Text::UnknownOutputType, QuotedFileName(request.output))};
    request.format = *format;
    double glyphMm = DefaultGlyphMm;
    if (parser.isSet(options.glyphMm)) {
        const QString value = parser.value(options.glyphMm);
        bool number = false;
        // Italian writes a decimal comma.
        glyphMm = QString(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
        if (!number || !(glyphMm >= MinGlyphMm && glyphMm <= MaxGlyphMm))
            throw BadRequest {
                Say(Text::BadGlyphMm, QString::number(MinGlyphMm), QString::number(MaxGlyphMm), value)};
    }
    if (parser.isSet(options.dpi)) {
        if (request.format != ImageFormat::Png)
            throw BadRequest {Say(Text::DpiOnlyPng), true};
        bool number = false;
        const QString value = parser.value(options.dpi);
        request.dpi = value.toInt(&number);
        if (!number || request.dpi < MinCartoucheDpi || request.dpi > MaxCartoucheDpi)
            throw BadRequest {
                Say(Text::BadDpi, QString::number(MinCartoucheDpi), QString::number(MaxCartoucheDpi), value)};
    }
    request.name = hasText ? parser.value(options.text) : ReadTextFile(parser.value(options.textFile));
    const CartoucheResult result = LayoutCartouche(CoreText(request.name), glyphMm,
        parser.isSet(options.horizontal) ? CartoucheOrientation::Horizontal : CartoucheOrientation::Vertical);
    switch (result.Problem) {
    case CartoucheProblem::None: break;
    case CartoucheProblem::NothingToWrite: throw BadRequest {Say(Text::CartoucheNothingToWrite)};
    case CartoucheProblem::TooLong:
        throw BadRequest {Say(Text::CartoucheTooLong, QString::number(result.AcceptedCount),
            QString::number(MaxCartoucheCharacters))};
    case CartoucheProblem::GlyphSizeOutOfRange:
        throw BadRequest {
            Say(Text::GlyphMmOutOfRange, QString::number(MinGlyphMm), QString::number(MaxGlyphMm))};
    }
    request.layout = result.Layout;
    return request;
}

PapyrusRequest ReadRequest(const ParsedArguments& parser, const Options& options)
{
    RequireWith(parser, {&options.horizontal, &options.glyphMm, &options.dpi}, options.cartouche);
    RequireWith(parser, {&options.paper}, options.sheets);
    const bool hasText = parser.isSet(options.text);
    const bool hasTextFile = parser.isSet(options.textFile);
    const bool hasOutput = parser.isSet(options.output);
    if (hasText && hasTextFile)
        throw BadRequest {Say(Text::TextAndTextFile), true};
    if (!hasText && !hasTextFile)
        throw BadRequest {Say(Text::NoText), true};
    if (!hasOutput && !parser.isSet(options.unicode))
        throw BadRequest {Say(Text::TextWithoutOutput), true};
    for (const Option* option : {&options.scale, &options.papyrus}) {
        if (parser.isSet(*option) && !hasOutput)
            throw BadRequest {Say(Text::OnlyWithOutput, option->key()), true};
    }

    PapyrusRequest request;
    request.unicode = parser.isSet(options.unicode);
    if (hasOutput) {
        request.output = parser.value(options.output);
        // A folder is named as one, whatever its name looks like.
        if (QFileInfo(request.output).isDir())
            throw BadRequest {
                Say(Text::CannotSaveImage, QuotedFileName(request.output), Say(Text::ReasonFolder))};
        auto format = ImageFormatForFile(request.output);
        // A pipe or a device (--output /dev/stdout) has no extension to go
        // by: it gets a PNG, like a file saved without a type.
        if (!format && IsStreamTarget(request.output))
            format = ImageFormat::Png;
        if (!format)
            throw BadRequest {Say(Text::UnknownOutputType, QuotedFileName(request.output))};
        request.format = *format;
    }
    if (parser.isSet(options.scale)) {
        if (request.format != ImageFormat::Png)
            throw BadRequest {Say(Text::ScaleOnlyPng), true};
        bool number = false;
        const QString value = parser.value(options.scale);
        request.scale = value.toInt(&number);
        if (!number || request.scale < 1 || request.scale > MaxPngScale)
            throw BadRequest {Say(Text::BadScale, QString::number(MaxPngScale), value)};
    }
    if (parser.isSet(options.papyrus)) {
        const QString value = parser.value(options.papyrus);
        if (value.isEmpty())
            throw BadRequest {Say(Text::BadPapyrus)};
        if (value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
            request.backgroundOff = true;
        else
            request.backgroundFile = value;
    }

    request.text = hasText ? parser.value(options.text) : ReadTextFile(parser.value(options.textFile));
    // Refused whole, never cut: a cut text would say something else.
    if (const qsizetype length = CountedTextLength(request.text); length > MaxTextLength)
        throw BadRequest {Say(Text::TextTooLong, QString::number(length), QString::number(MaxTextLength))};
    return request;
}

} // namespace

qsizetype CountedTextLength(const QString& text)
{
    return static_cast<qsizetype>(CountedLength(CoreText(text)));
}

CommandLine ParseCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const Options options;
    const ParsedArguments parser = ParseArguments(arguments, options.Own(), QtOptions());

    CommandLine commandLine;
    const QString program = ProgramName(arguments);
    commandLine.program = program;
    if (!parser.error.isEmpty()) {
        // The one line, and where to look; the whole help would bury it.
        err << ErrorLine(program, parser.error + HelpHint(program));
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

    commandLine.platformChosen = parser.values.contains(QStringLiteral("platform"));
    const auto papyrusOptions = options.Papyrus();
    if (std::none_of(papyrusOptions.begin(), papyrusOptions.end(),
            [&](const Option& option) { return parser.isSet(option); }))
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
