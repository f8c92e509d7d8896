/*
 * Sends the process's standard output and error to the null device while a QuietStreams object
 * lives. The constructor saves duplicates of both descriptors before redirecting them, and the
 * destructor puts them back. The redirection works on descriptors, so it affects the whole
 * process, other threads included. A non-empty NERUMBO_DEBUG leaves the streams alone.
 */
#include "QuietStreams.h"

#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace nerumbo::picture {

namespace {

#ifdef Q_OS_WIN
int Duplicate(int fd)
{
    return _dup(fd);
}
int Replace(int from, int to)
{
    return _dup2(from, to);
}
int Close(int fd)
{
    return _close(fd);
}
int OpenNull()
{
    return _open("NUL", _O_WRONLY);
}
#else
int Duplicate(int fd)
{
    return ::dup(fd);
}
int Replace(int from, int to)
{
    return ::dup2(from, to);
}
int Close(int fd)
{
    return ::close(fd);
}
int OpenNull()
{
    return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}
#endif

constexpr int OutFd = 1;
constexpr int ErrFd = 2;

} // namespace

QuietStreams::QuietStreams()
{
    if (!qEnvironmentVariableIsEmpty("NERUMBO_DEBUG"))
        return;
    // What the program itself wrote so far goes out first, where it belongs.
    std::fflush(stdout);
    std::fflush(stderr);
    const int null = OpenNull();
    if (null < 0)
        return;
    m_out = Duplicate(OutFd);
    m_err = Duplicate(ErrFd);
    // Redirected only if the duplicate was made, as the destructor could not restore the stream
    // without it.
    if (m_out >= 0)
        Replace(null, OutFd);
    if (m_err >= 0)
        Replace(null, ErrFd);
    Close(null);
}

QuietStreams::~QuietStreams()
{
    // The library's buffered leftovers are dropped with the rest.
    std::fflush(stdout);
    std::fflush(stderr);
    if (m_out >= 0) {
        Replace(m_out, OutFd);
        Close(m_out);
    }
    if (m_err >= 0) {
        Replace(m_err, ErrFd);
        Close(m_err);
    }
}

} // namespace nerumbo::picture
