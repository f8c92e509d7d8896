#include "ErrorReport.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace nerumbo {

QString ProgramTitle()
{
    return QStringLiteral("Valtrisco Nerumbo");
}

QString ErrorReportText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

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

void ShowErrorReport(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, ProgramTitle(), ErrorReportText(message), QMessageBox::Ok,
        QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorReport"));
    // Messages carry file names, which must show as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void RunCommand(const std::function<void()>& command)
{
    // Caught here rather than left to the application's notify(): the
    // exception then never unwinds through Qt's own menu and signal code.
    try {
        command();
    } catch (...) {
        ShowErrorReport(MessageOf(std::current_exception()));
    }
}

} // namespace nerumbo
