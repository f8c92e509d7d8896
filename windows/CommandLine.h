#pragma once

#include <QStringList>

#include <optional>

class QTextStream;

namespace nerumbo {

/// Exit status of a command line that cannot be understood, as command-line tools use.
inline constexpr int UsageErrorStatus = 2;

/// What the command line asks of this run.
struct CommandLine {
    /// Set when the run ends here, its output already written: help or version
    /// shown (0), or a wrong command line reported (UsageErrorStatus).
    std::optional<int> exitStatus;
};

/// Reads the program's options from `arguments` (the program's own name
/// first). Runs before any application object exists, so that help, version
/// and errors need no display; they are written to `out` and `err` here.
/// Qt's own options (-platform, -style, ...) are accepted and left to Qt.
CommandLine ParseCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);

/// The same on the process's own arguments, writing to stdout and stderr.
CommandLine ParseCommandLine(int argc, char** argv);

} // namespace nerumbo
