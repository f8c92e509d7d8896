#pragma once

#include <QFileDevice>
#include <QString>

namespace nerumbo {

/// A failed file operation as the system reported it: the C library's error
/// number and Qt's kind of failure. Never Qt's text, which is English or
/// translated depending on the translators installed.
struct FileFailure {
    int code = 0; ///< errno after the call that failed; 0 when unknown
    QFileDevice::FileError kind = QFileDevice::NoError;

    /// The failure `file` has just met. Call it right after the call that
    /// failed, before anything else can change errno.
    static FileFailure Of(const QFileDevice& file);
    /// The failure of a call that set errno (for calls outside QFileDevice).
    static FileFailure OfErrno();
};

/// Why `fileName` could not be written, in Italian words the user can act on
/// ("la cartella non esiste", "il disco è pieno", ...), without a capital or
/// a full stop, to follow a colon. What the file system shows now comes
/// first (a folder, a missing folder, a read-only disk, no permission), then
/// the failure's error number, then its kind. The same words wherever the
/// failure is shown.
QString WriteFailureReason(const QString& fileName, FileFailure failure = {});

/// The same for a file that could not be read.
QString ReadFailureReason(const QString& fileName, FileFailure failure = {});

/// The words for an error number alone; empty for one without words of ours.
QString ReasonForCode(int code);

} // namespace nerumbo
