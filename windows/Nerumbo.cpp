#include "Nerumbo.h"

#include "Application.h"
#include "CommandLine.h"
#include "Fonts.h"
#include "Letter.h"
#include "MenuGEN.h"
#include "Test.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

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

void CentreOnScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace

void CreateWindows()
{
    Papiro = new TPapiro;
    // The other two are transient for the papyrus and die with it.
    Lettere = new TLettere(Papiro);
    MTesto = new TMTesto(Papiro);
}

int RunNerumbo(int argc, char** argv)
{
    // Help, version and a wrong option need no window and no display.
    if (const auto status = nerumbo::ParseCommandLine(argc, argv).exitStatus)
        return *status;
    nerumbo::Application app(argc, argv);
    // Every drawn size, so that title bars and task bars need not scale one.
    QIcon icon;
    for (const int size : {16, 32, 48, 128})
        icon.addFile(QStringLiteral(":/icons/nerumbo-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    InstallItalian(app);
    nerumbo::RegisterStandInFonts();

    CreateWindows();
    CentreOnScreen(*Papiro);
    Papiro->show();
    const int result = QApplication::exec();

    delete Papiro;
    Papiro = nullptr;
    Lettere = nullptr;
    MTesto = nullptr;
    return result;
}
