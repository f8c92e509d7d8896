#include "ErrorReport.h"

#include "Texts.h"
#include "Wording.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace nerumbo {

QString ProgramTitle()
{
    return Say(Text::ProgramTitle);
}

void ShowErrorReport(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, ProgramTitle(), WithFullStop(message), QMessageBox::Ok,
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
