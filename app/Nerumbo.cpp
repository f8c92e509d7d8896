#include "Nerumbo.h"

#include "Application.h"
#include "CartoucheExport.h"
#include "ClassSheets.h"
#include "CommandLine.h"
#include "CoreText.h"
#include "GlyphSet.h"
#include "MessageRouting.h"
#include "PapyrusExport.h"
#include "PapyrusGeometry.h"
#include "PapyrusScene.h"
#include "PapyrusWindow.h"
#include "Picture.h"
#include "PictureTypes.h"
#include "ScreenPlacement.h"
#include "StandInFonts.h"
#include "Texts.h"
#include "Wording.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <future>
#include <optional>

namespace nerumbo {

namespace {

// The interface is Italian whatever the system's language: Qt's own dialogs
// and buttons follow.
void InstallItalian(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Italian), QStringLiteral("qt"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

// Every drawn size, so that title bars and task bars need not scale one. The
// format is named, so no image plugin is asked whether it knows the files;
// the names are matched by hand, as a wildcard would start the regular
// expression engine for this alone.
QIcon ProgramIcon()
{
    QIcon icon;
    const QDir folder(QStringLiteral(":/icons"));
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (!name.startsWith(QLatin1String("nerumbo-")) || !name.endsWith(QLatin1String(".png")))
            continue;
        QImageReader reader(folder.filePath(name), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

void WriteError(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void PrintHieroglyphs(const QString& text)
{
    const QByteArray bytes = HieroglyphText(text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// A papyrus picture being decoded, and the size it is decoded for.
struct PictureLoad {
    QSize drawn;
    std::future<Picture> picture;
};

// On the command line a large picture takes as long to decode as Qt takes
// to start, so it is decoded meanwhile on a thread of its own. Only the
// types whose decoders use no more of Qt than files and QImage: the others
// load plugins or draw text, which belong to the application's thread.
std::optional<PictureLoad> StartLoading(const PapyrusRequest& request)
{
    if (request.backgroundOff || request.backgroundFile.isEmpty())
        return std::nullopt;
    if (!DecodesBeforeApplication(request.backgroundFile))
        return std::nullopt;
    PictureLoad load;
    load.drawn = DrawnSize(QSize(PapyrusWidth, PapyrusHeight), request.format, request.scale);
    load.picture = std::async(std::launch::async,
        [file = request.backgroundFile, drawn = load.drawn] { return LoadPicture(file, drawn); });
    return load;
}

// The papyrus the window would show for the text, written to a file.
int WritePapyrus(const PapyrusRequest& request, const QString& program, std::optional<PictureLoad>& load)
{
    try {
        PapyrusScene scene = StandardPapyrus(request.text);
        const QSize drawn = DrawnSize(scene.client, request.format, request.scale);
        if (request.backgroundOff)
            scene.background = PapyrusBackground();
        else if (load && load->drawn == drawn)
            scene.background = PapyrusBackground::FromPicture(load->picture.get());
        else if (!request.backgroundFile.isEmpty())
            scene.background = PapyrusBackground::FromPicture(LoadPicture(request.backgroundFile, drawn));
        SavePapyrus(scene, request.output, request.format, request.scale);
    } catch (const std::exception&) {
        WriteError(ErrorLine(program, CommandLineMessageOf(std::current_exception())));
        return UsageErrorStatus;
    }
    return 0;
}

// A blank papyrus is a fair wish, but more often a slip: an empty variable,
// a text in another script. Said, not refused.
QString NothingToWrite(const QString& text)
{
    if (text.isEmpty())
        return Say(Text::EmptyText);
    const bool writable = std::any_of(
        text.cbegin(), text.cend(), [](QChar ch) { return MapCharToGlyph(ch.unicode()).has_value(); });
    if (!writable)
        return Say(Text::NothingWritable);
    return {};
}

int RunRequest(const CommandLine& commandLine, int argc, char** argv)
{
    const PapyrusRequest& request = *commandLine.request;
    if (!request.output.isEmpty()) {
        // No window opens, so no display is needed: Qt's offscreen platform,
        // unless the user named another.
        if (!commandLine.platformChosen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        std::optional<PictureLoad> load = StartLoading(request);
        const auto app = StartApplication(argc, argv);
        if (const int status = WritePapyrus(request, commandLine.program, load); status != 0)
            return status;
    }
    if (request.unicode)
        PrintHieroglyphs(request.text);
    if (const QString notice = NothingToWrite(request.text); !notice.isEmpty())
        WriteError(ErrorLine(commandLine.program, notice));
    return 0;
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// No window opens, so no display is needed: Qt's offscreen platform, unless
// the user named another.
void ChooseOffscreen(const CommandLine& commandLine)
{
    if (!commandLine.platformChosen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int RunCartouche(const CommandLine& commandLine, int argc, char** argv)
{
    const CartoucheRequest& request = *commandLine.cartouche;
    ChooseOffscreen(commandLine);
    const auto app = StartApplication(argc, argv);
    RegisterStandInFonts();
    try {
        SaveCartouche(request.layout, request.name, request.output, request.format, request.dpi);
    } catch (const std::exception& error) {
        WriteError(ErrorLine(commandLine.program, QString::fromUtf8(error.what())));
        return UsageErrorStatus;
    }
    if (!request.layout.Dropped.empty())
        WriteError(ErrorLine(
            commandLine.program, Say(Text::DroppedCharacters, FromCoreText(request.layout.Dropped))));
    return 0;
}

int RunSheets(const CommandLine& commandLine, int argc, char** argv)
{
    const SheetsRequest& request = *commandLine.sheets;
    ChooseOffscreen(commandLine);
    const auto app = StartApplication(argc, argv);
    RegisterStandInFonts();
    std::vector<std::u16string> names;
    for (const ListedName& name : request.names)
        names.push_back(name.Name);
    try {
        SaveClassSheets(LayoutClassSheets(names, request.paper), request.output);
    } catch (const std::exception& error) {
        WriteError(ErrorLine(commandLine.program, QString::fromUtf8(error.what())));
        return UsageErrorStatus;
    }
    if (const std::string notice = DroppedNotice(request.names); !notice.empty())
        WriteError(ErrorLine(commandLine.program, FromUtf8(notice) + QLatin1Char('.')));
    return 0;
}

} // namespace

std::unique_ptr<PapyrusWindow> ShowPapyrus(Application& app)
{
    QApplication::setWindowIcon(ProgramIcon());
    auto papyrus = std::make_unique<PapyrusWindow>();
    QObject::connect(
        papyrus.get(), &PapyrusWindow::firstPainted, &app,
        [&app, window = papyrus.get()] {
            InstallItalian(app);
            RegisterStandInFonts();
            window->chart();
            window->textWindow();
        },
        Qt::QueuedConnection);
    CentreOnScreen(*papyrus);
    papyrus->show();
    return papyrus;
}

int RunNerumbo(int argc, char** argv)
{
    // Help, version and a wrong option need no window and no display.
    const CommandLine commandLine = ParseCommandLine(argc, argv);
    if (commandLine.exitStatus)
        return *commandLine.exitStatus;
    // From here on Qt and the libraries may talk; the user hears only us.
    RouteMessages(commandLine.program);
    if (commandLine.request)
        return RunRequest(commandLine, argc, argv);
    if (commandLine.cartouche)
        return RunCartouche(commandLine, argc, argv);
    if (commandLine.sheets)
        return RunSheets(commandLine, argc, argv);
    const auto app = StartApplication(argc, argv);
    const auto papyrus = ShowPapyrus(*app);
    return QApplication::exec();
}

} // namespace nerumbo
