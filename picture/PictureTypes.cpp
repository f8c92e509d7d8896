/*
 * Builds one constant table of picture types from the rows of PictureTypes.def and looks types up
 * in it by extension or by decoder; the pointers, references and span handed out point into static
 * storage and stay valid.
 */
#include "PictureTypes.h"

#include "FormatList.h"

#include <QFileInfo>

#include <array>

namespace nerumbo {

namespace {

// The row order also decides which type wins if two list the same extension.
constexpr std::array FileTypes {
#define NERUMBO_PICTURE_TYPE(decoder, extensions, caption, message)                                          \
    PictureFileType {&picture::formats::decoder, extensions, caption, message},
#include "PictureTypes.def"
#undef NERUMBO_PICTURE_TYPE
};

} // namespace

QStringList PictureFileType::extensionList() const
{
    // Skipping empty parts keeps empty strings out of the list, so a file name without a suffix
    // matches no type.
    return QString::fromLatin1(extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

std::span<const PictureFileType> PictureFileTypes()
{
    return FileTypes;
}

const PictureFileType* FileTypeForExtension(const QString& extension)
{
    for (const PictureFileType& type : FileTypes) {
        if (type.extensionList().contains(extension, Qt::CaseInsensitive))
            return &type;
    }
    return nullptr;
}

bool DecodesBeforeApplication(const QString& fileName)
{
    // Only what follows the last dot counts: "a.b.png" is looked up as "png".
    const PictureFileType* type = FileTypeForExtension(QFileInfo(fileName).suffix());
    return type && type->format->beforeApplication;
}

namespace picture {

const PictureFileType& FileTypeOf(const PictureFormat& format)
{
    for (const PictureFileType& type : FileTypes) {
        // Descriptors are matched by address, so a copy of one would not be found.
        if (type.format == &format)
            return type;
    }
    // Not reached: every descriptor is declared from a row of the table.
    return FileTypes.front();
}

} // namespace picture

} // namespace nerumbo
