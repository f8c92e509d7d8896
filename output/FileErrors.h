#pragma once

#include <QString>

class QFileDevice;

namespace nerumbo {

/// Why `fileName` could not be written, in Italian words the user can act on
/// ("la cartella non esiste", "il disco è pieno", ...), without a capital or
/// a full stop, to follow a colon. The common causes are recognised from the
/// file system and from the error `file` met, if given; anything rarer keeps
/// the system's own words.
QString WriteFailureReason(const QString& fileName, const QFileDevice* file = nullptr);

/// The same for a file that could not be read.
QString ReadFailureReason(const QString& fileName, const QFileDevice* file = nullptr);

/// A file name for a message: in quotes, with the platform's separators.
QString QuotedFileName(const QString& fileName);

} // namespace nerumbo
