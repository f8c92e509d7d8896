#include "FileErrors.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <system_error>

namespace nerumbo {

namespace {

// Other: the system said something we do not word ourselves.
enum class Cause { Other, Folder, NoFolder, NoFile, Denied, Full, ReadOnly, TooLarge };

QString Words(Cause cause)
{
    switch (cause) {
    case Cause::Other: return {};
    case Cause::Folder: return QStringLiteral("è una cartella");
    case Cause::NoFolder: return QStringLiteral("la cartella non esiste");
    case Cause::NoFile: return QStringLiteral("il file non esiste");
    case Cause::Denied: return QStringLiteral("permesso negato");
    case Cause::Full: return QStringLiteral("il disco è pieno");
    case Cause::ReadOnly: return QStringLiteral("il disco è di sola lettura");
    case Cause::TooLarge: return QStringLiteral("il file è troppo grande");
    }
    return {};
}

struct Code {
    int number;
    Cause cause;
    const char* qtWords; // Qt's own English text for the code, where it has one
};

// Qt words a failed call with the system's text for errno, except for a few
// codes it names itself, in English whatever the language.
const Code Codes[] = {
    {EACCES, Cause::Denied, "Permission denied"},
    {EPERM, Cause::Denied, nullptr},
    {ENOSPC, Cause::Full, "No space left on device"},
#ifdef EDQUOT
    {EDQUOT, Cause::Full, nullptr},
#endif
    {EROFS, Cause::ReadOnly, nullptr},
    {EFBIG, Cause::TooLarge, nullptr},
    {EISDIR, Cause::Folder, nullptr},
    {ENOTDIR, Cause::NoFolder, nullptr},
    {ENOENT, Cause::NoFile, "No such file or directory"},
};

// A plain value rather than an optional: GCC 12 at -O3 takes a compared
// std::optional<enum> for uninitialised.
Cause CauseOf(const QString& systemWords)
{
    for (const Code& code : Codes) {
        if ((code.qtWords && systemWords == QLatin1String(code.qtWords))
            || systemWords == QString::fromStdString(std::generic_category().message(code.number)))
            return code.cause;
    }
    return Cause::Other;
}

} // namespace

QString WriteFailureReason(const QString& fileName, const QFileDevice* file)
{
    const QFileInfo info(fileName);
    if (info.isDir())
        return Words(Cause::Folder);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return Words(Cause::NoFolder);
    const Cause cause = file ? CauseOf(file->errorString()) : Cause::Other;
    if (cause == Cause::Full)
        return Words(Cause::Full);
    if (QStorageInfo(folder.absoluteFilePath()).isReadOnly() || cause == Cause::ReadOnly)
        return Words(Cause::ReadOnly);
    if ((info.exists() && !info.isWritable()) || (!info.exists() && !folder.isWritable())
        || cause == Cause::Denied)
        return Words(Cause::Denied);
    // A file that vanished while it was written to leaves "no such file" behind.
    if (cause == Cause::NoFile)
        return Words(Cause::NoFolder);
    if (cause != Cause::Other)
        return Words(cause);
    return file && !file->errorString().isEmpty() ? file->errorString()
                                                  : QStringLiteral("errore sconosciuto");
}

QString ReadFailureReason(const QString& fileName, const QFileDevice* file)
{
    const QFileInfo info(fileName);
    if (info.isDir())
        return Words(Cause::Folder);
    if (!info.exists())
        return Words(Cause::NoFile);
    const Cause cause = file ? CauseOf(file->errorString()) : Cause::Other;
    if (!info.isReadable() || cause == Cause::Denied)
        return Words(Cause::Denied);
    if (cause != Cause::Other)
        return Words(cause);
    return file && !file->errorString().isEmpty() ? file->errorString()
                                                  : QStringLiteral("errore sconosciuto");
}

QString QuotedFileName(const QString& fileName)
{
    return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(fileName));
}

} // namespace nerumbo
