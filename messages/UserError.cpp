#include "UserError.h"

#include <utility>

namespace nerumbo {

Error::Error(const QString& windowMessage, QString commandLineMessage)
    : std::runtime_error(windowMessage.toStdString())
    , m_commandLine(std::move(commandLineMessage))
{
}

QString Error::message() const
{
    return QString::fromUtf8(what());
}

QString Error::commandLineMessage() const
{
    return m_commandLine.isEmpty() ? message() : m_commandLine;
}

} // namespace nerumbo
