/*
 * Turns a failed file operation into a short Italian reason. A FileFailure catches errno and Qt's
 * error kind straight after the failing call; the write and read functions then test the file's
 * present state, one condition after another, and the first that holds gives the words. When none
 * does, Reason looks the number up in Codes and uses Qt's kind only if the number is 0.
 */
#include "FileErrors.h"

#include "Texts.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace nerumbo {

namespace {

struct Code {
    int number;
    Text words;
};

const Code Codes[] = {
    {EACCES, Text::ReasonDenied},
    {EPERM, Text::ReasonDenied},
    {ENOSPC, Text::ReasonDiskFull},
#ifdef EDQUOT
    {EDQUOT, Text::ReasonDiskFull},
#endif
    {EROFS, Text::ReasonReadOnly},
    {EFBIG, Text::ReasonFileTooLarge},
    {EISDIR, Text::ReasonFolder},
    {ENOTDIR, Text::ReasonNoFolder},
    {ENOENT, Text::ReasonNoFile},
    {ENAMETOOLONG, Text::ReasonNameTooLong},
    {ELOOP, Text::ReasonTooManyLinks},
    {EIO, Text::ReasonInputOutput},
    {EBUSY, Text::ReasonBusy},
    {ETXTBSY, Text::ReasonBusy},
    {EMFILE, Text::ReasonTooManyFiles},
    {ENFILE, Text::ReasonTooManyFiles},
    {ENOMEM, Text::OutOfMemory},
};

// When the system gave no number: Qt's kind of failure.
QString KindWords(QFileDevice::FileError kind, bool writing)
{
    switch (kind) {
    case QFileDevice::ReadError: return Say(Text::ReasonReadFailed);
    case QFileDevice::WriteError: return Say(Text::ReasonWriteFailed);
    case QFileDevice::ResourceError: return Say(Text::ReasonDiskFull);
    case QFileDevice::PermissionsError: return Say(Text::ReasonDenied);
    case QFileDevice::NoError: return Say(Text::ReasonUnknown);
    default: return Say(writing ? Text::ReasonWriteFailed : Text::ReasonReadFailed);
    }
}

QString Reason(FileFailure failure, bool writing)
{
    // A number missing from Codes is still shown, as in "errore del sistema 71", and does not fall
    // through to the kind.
    if (failure.code != 0) {
        const QString words = ReasonForCode(failure.code);
        return words.isEmpty() ? Say(Text::ReasonSystem, QString::number(failure.code)) : words;
    }
    return KindWords(failure.kind, writing);
}

} // namespace

FileFailure FileFailure::Of(const QFileDevice& file)
{
    // A braced list is evaluated from left to right, so errno is read before file.error() runs.
    return {errno, file.error()};
}

FileFailure FileFailure::OfErrno()
{
    return {errno, QFileDevice::NoError};
}

QString ReasonForCode(int code)
{
    for (const Code& entry : Codes) {
        if (entry.number == code)
            return Say(entry.words);
    }
    return {};
}

QString WriteFailureReason(const QString& fileName, FileFailure failure)
{
    const QFileInfo info(fileName);
    if (info.isDir())
        return Say(Text::ReasonFolder);
    // absolutePath() also resolves a bare name: for "papiro.png" it is the current folder.
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return Say(Text::ReasonNoFolder);
    if (failure.code == ENOSPC)
        return Say(Text::ReasonDiskFull);
    if (QStorageInfo(folder.absoluteFilePath()).isReadOnly() || failure.code == EROFS)
        return Say(Text::ReasonReadOnly);
    // An existing file needs its own write permission; a new one needs its folder's.
    if ((info.exists() && !info.isWritable()) || (!info.exists() && !folder.isWritable()))
        return Say(Text::ReasonDenied);
    // A file or folder that vanished while it was written leaves "no such
    // file" behind: for a file being made, its folder is what is missing.
    if (failure.code == ENOENT)
        return Say(Text::ReasonNoFolder);
    return Reason(failure, true);
}

QString ReadFailureReason(const QString& fileName, FileFailure failure)
{
    const QFileInfo info(fileName);
    if (info.isDir())
        return Say(Text::ReasonFolder);
    // Must precede the permission test: a missing file is not readable either and would be
    // reported as denied.
    if (!info.exists())
        return Say(Text::ReasonNoFile);
    if (!info.isReadable())
        return Say(Text::ReasonDenied);
    // Pipes and devices exist and can be readable, yet are not regular files.
    if (!info.isFile())
        return Say(Text::ReasonNotRegular);
    return Reason(failure, false);
}

} // namespace nerumbo
