#pragma once

#include <QString>

#include <memory>

namespace nerumbo {

class Application;

/// Exit status of a run that wanted the window and found no display.
inline constexpr int NoDisplayStatus = 1;

/// Sends every message of Qt, and of the libraries that report through it,
/// to one handler of ours: they are dropped, so that the user sees only the
/// program's own lines; with NERUMBO_DEBUG set in the environment they are
/// written to standard error instead. `program` is the name our lines start with.
void RouteMessages(const QString& program);

/// The application object, made on the platform Qt chooses or was told. When
/// that platform cannot start (no display to open a window on), one line says
/// so on standard error and the process ends with NoDisplayStatus, instead of
/// Qt's abort.
std::unique_ptr<Application> StartApplication(int& argc, char** argv);

/// The line that says no display was found, as printed.
QString NoDisplayMessage();

} // namespace nerumbo
