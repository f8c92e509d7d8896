#pragma once

#include <QString>

#include <exception>

namespace nerumbo {

/// A message as the user reads it: a full stop added when its last character
/// sorts after ".", so "(.jpg)" and "fine." stay as they are.
QString WithFullStop(const QString& message);

/// The text with each control character written as an escape: \n, \r, \t,
/// \xHH below U+0100, \uHHHH above (the line and paragraph separators).
QString EscapedControls(const QString& text);

/// A line for standard error: the program's name, then the message with its
/// full stop, every control character (a line break in a file name, say)
/// escaped, so that the message stays on one line.
QString ErrorLine(const QString& program, const QString& message);

/// A file name for a message: in quotes, with the platform's separators.
QString QuotedFileName(const QString& fileName);

/// What an escaped exception says to the user in the window.
QString MessageOf(std::exception_ptr error);

/// What it says on the command line (Italian throughout).
QString CommandLineMessageOf(std::exception_ptr error);

} // namespace nerumbo
