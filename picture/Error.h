#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace nerumbo {

/// A command that failed; the message is the one the user sees in the error
/// report. Thrown by picture loading and by printing.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message)
        : std::runtime_error(message)
    {
    }
    explicit Error(const char* message)
        : std::runtime_error(message)
    {
    }
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

} // namespace nerumbo
