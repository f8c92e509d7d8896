#include "WebTexture.h"

#include <QBuffer>
#include <QImageWriter>

namespace artgen {

namespace {

// At 85 the fine fibres survive (about 30 KB at the window's size); below it
// they smear into flat bands, above it the file grows fast for little gain.
constexpr int Quality = 85;

} // namespace

QByteArray EncodeWebTexture(const QImage& texture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(Quality);
    if (!writer.write(texture.convertToFormat(QImage::Format_RGB32)))
        return {};
    return bytes;
}

} // namespace artgen
