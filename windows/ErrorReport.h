#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace nerumbo {

/// Caption of the program's own message boxes.
QString ProgramTitle();

/// The report's text: the message, with a full stop added when its last
/// character sorts after ".", so "(.jpg)" and "fine." stay as they are.
QString ErrorReportText(const QString& message);

/// What an escaped exception says to the user.
QString MessageOf(std::exception_ptr error);

/// Show the error report: a critical message box over the active window.
void ShowErrorReport(const QString& message);

/// Run a command, turning any exception it throws into the error report.
void RunCommand(const std::function<void()>& command);

} // namespace nerumbo
