#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace nerumbo {

/// A command that failed; what() is the message the window's error report
/// shows. Where the window keeps words of its own (a picture's English
/// messages), the command line prints Italian ones, carried alongside.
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
    Error(const QString& windowMessage, QString commandLineMessage);

    /// What the window shows.
    QString message() const;
    /// What the command line prints: the Italian words, the window's where
    /// they are the same.
    QString commandLineMessage() const;

private:
    QString m_commandLine;
};

} // namespace nerumbo
