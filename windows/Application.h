#pragma once

#include <QApplication>
#include <QString>

#include <functional>

namespace nerumbo {

/// The application object. Any error that escapes a command is shown to the
/// user in the one error report and the program goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    /// Caption of the program's own message boxes.
    static QString Title();
    /// The report's text: the message, with a full stop added when its last
    /// character sorts after ".", so "(.jpg)" and "fine." stay as they are.
    static QString ErrorReportText(const QString& message);
    /// Show the error report: a critical message box over the active window.
    static void ShowErrorReport(const QString& message);

    bool notify(QObject* receiver, QEvent* event) override;
};

/// Run a command, turning any exception it throws into the error report.
void RunCommand(const std::function<void()>& command);

} // namespace nerumbo
