#include "PictureTypes.h"

#include <array>

namespace nerumbo {

namespace {

constexpr std::array FileTypes {
#define NERUMBO_PICTURE_TYPE(decoder, extension, caption, message)                                           \
    PictureFileType {PictureType::decoder, extension, caption, message},
#include "PictureTypes.def"
#undef NERUMBO_PICTURE_TYPE
};

} // namespace

std::span<const PictureFileType> PictureFileTypes()
{
    return FileTypes;
}

std::optional<PictureType> TypeForExtension(const QString& extension)
{
    for (const PictureFileType& entry : FileTypes) {
        if (extension.compare(QLatin1String(entry.extension), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return std::nullopt;
}

QString InvalidMessage(PictureType type)
{
    for (const PictureFileType& entry : FileTypes) {
        if (entry.type == type)
            return QString::fromLatin1(entry.invalidMessage);
    }
    return {};
}

} // namespace nerumbo
