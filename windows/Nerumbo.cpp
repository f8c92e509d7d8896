#include "Nerumbo.h"

#include "Application.h"
#include "CommandLine.h"
#include "Fonts.h"
#include "PapyrusWindow.h"
#include "ScreenPlacement.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>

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
// format is named, so no image plugin is asked whether it knows the files.
QIcon ProgramIcon()
{
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), {QStringLiteral("nerumbo-*.png")}, QDir::Files);
    while (sizes.hasNext()) {
        QImageReader reader(sizes.next(), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

std::unique_ptr<PapyrusWindow> CreateWindows()
{
    auto papyrus = std::make_unique<PapyrusWindow>();
    papyrus->chart();
    papyrus->textWindow();
    return papyrus;
}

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
    if (const auto status = ParseCommandLine(argc, argv).exitStatus)
        return *status;
    Application app(argc, argv);
    const auto papyrus = ShowPapyrus(app);
    return QApplication::exec();
}

} // namespace nerumbo
