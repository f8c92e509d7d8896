#pragma once

// The table of picture types the program reads, as the open dialog and
// the command line see it.

#include <QString>
#include <QStringList>

#include <span>

namespace nerumbo {

namespace picture {
struct PictureFormat;
}

/// One entry of the open dialog's type list: the extensions one decoder
/// reads under one caption.
struct PictureFileType {
    const picture::PictureFormat* format;
    const char* extensions; ///< lower case, without dots, separated by blanks
    const char* caption; ///< what the open dialog's type list calls it
    const char* invalidMessage; ///< what the user is told when such a file cannot be decoded

    /// The extensions one by one.
    QStringList extensionList() const;
};

/// Every type the loader reads, in the order the open dialog offers them.
std::span<const PictureFileType> PictureFileTypes();

/// The type of a file extension (without its dot, any case); null when no decoder reads it.
const PictureFileType* FileTypeForExtension(const QString& extension);

/// Whether the file's decoder may run on a thread of its own before the
/// application object exists: those that use no more of Qt than files and
/// images. False for an unknown extension.
bool DecodesBeforeApplication(const QString& fileName);

} // namespace nerumbo
