#include "Application.h"

#include "NerumboVersion.h"

#include <QMessageBox>
#include <QWidget>

#include <exception>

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

QString Application::Title()
{
    return QStringLiteral("Valtrisco Nerumbo");
}

QString Application::ErrorReportText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void Application::ShowErrorReport(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, Title(), ErrorReportText(message), QMessageBox::Ok,
        QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorReport"));
    // Messages carry file names, which must show as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

namespace {

QString MessageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Errore sconosciuto");
    }
}

} // namespace

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowErrorReport(MessageOf(std::current_exception()));
    }
    return false;
}

void RunCommand(const std::function<void()>& command)
{
    // Caught here rather than left to notify(): the exception then never
    // unwinds through Qt's own menu and signal code.
    try {
        command();
    } catch (...) {
        Application::ShowErrorReport(MessageOf(std::current_exception()));
    }
}

} // namespace nerumbo
