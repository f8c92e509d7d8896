#include "Application.h"

#include "ErrorReport.h"
#include "NerumboVersion.h"
#include "Wording.h"

namespace nerumbo {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // No display name: it would be appended to every window caption.
    setApplicationName(QStringLiteral("nerumbo"));
    setOrganizationName(QStringLiteral("Valtrisco"));
    setApplicationVersion(QStringLiteral(NERUMBO_VERSION));
    // Lets the desktop match the windows to the installed launcher and icon.
    setDesktopFileName(QStringLiteral("it.valtrisco.Nerumbo"));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowErrorReport(MessageOf(std::current_exception()));
    }
    return false;
}

} // namespace nerumbo
