#include "MessageRouting.h"

#include "Application.h"
#include "Texts.h"

#include <QByteArray>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace nerumbo {

namespace {

// Set once before any application object exists, read by the handler only;
// the flags atomic because a picture may be decoded on another thread while
// the platform starts. The name is made when first asked for, not at load.
QString& Program()
{
    static QString program = QStringLiteral("nerumbo");
    return program;
}
std::atomic<bool> DebugLog = false;
std::atomic<bool> StartingPlatform = false;

void WriteLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt gives up when no platform plugin starts, which on a desktop system
    // means there is no display.
    if (type == QtFatalMsg && StartingPlatform) {
        WriteLine(Program() + QStringLiteral(": ") + NoDisplayMessage());
        std::_Exit(NoDisplayStatus);
    }
    // A fatal message ends the program; it says why.
    if (DebugLog || type == QtFatalMsg)
        WriteLine(qFormatLogMessage(type, context, message));
}

} // namespace

void RouteMessages(const QString& program)
{
    Program() = program;
    DebugLog = !qEnvironmentVariableIsEmpty("NERUMBO_DEBUG");
    qInstallMessageHandler(Handle);
}

std::unique_ptr<Application> StartApplication(int& argc, char** argv)
{
    StartingPlatform = true;
    auto app = std::make_unique<Application>(argc, argv);
    StartingPlatform = false;
    return app;
}

QString NoDisplayMessage()
{
    return Say(Text::NoScreen);
}

} // namespace nerumbo
