#include "Wording.h"

#include "Texts.h"
#include "UserError.h"

#include <QDir>

#include <utility>

namespace nerumbo {

QString WithFullStop(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString EscapedControls(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit == u'\n')
            escaped += QLatin1String("\\n");
        else if (unit == u'\r')
            escaped += QLatin1String("\\r");
        else if (unit == u'\t')
            escaped += QLatin1String("\\t");
        else if (ch.category() == QChar::Other_Control)
            escaped += QStringLiteral("\\x%1").arg(unit, 2, 16, QLatin1Char('0'));
        else if (ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
            escaped += QStringLiteral("\\u%1").arg(unit, 4, 16, QLatin1Char('0'));
        else
            escaped += ch;
    }
    return escaped;
}

QString ErrorLine(const QString& program, const QString& message)
{
    return EscapedControls(program + QStringLiteral(": ") + WithFullStop(message)) + QLatin1Char('\n');
}

QString QuotedFileName(const QString& fileName)
{
    return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(fileName));
}

namespace {

QString Described(std::exception_ptr error, bool commandLine)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const Error& e) {
        return commandLine ? e.commandLineMessage() : e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return Say(Text::UnknownError);
    }
}

} // namespace

QString MessageOf(std::exception_ptr error)
{
    return Described(std::move(error), false);
}

QString CommandLineMessageOf(std::exception_ptr error)
{
    return Described(std::move(error), true);
}

} // namespace nerumbo
