#pragma once

#include <QString>

#include <functional>

namespace nerumbo {

/// Caption of the program's own message boxes.
QString ProgramTitle();

/// Show the error report: a critical message box over the active window.
void ShowErrorReport(const QString& message);

/// Run a command, turning any exception it throws into the error report.
void RunCommand(const std::function<void()>& command);

} // namespace nerumbo
