// PNG: the descriptor, the structure check of a file held in memory, and
// the choice between our row reader (PngRows) and libpng for interlaced
// files (PngInterlaced).

#include "ByteReader.h"
#include "FormatList.h"
#include "PngDecoder.h"
#include "PngRows.h"

namespace nerumbo::picture {

bool PngChunksFitFile(QByteArrayView bytes)
{
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.first(8) != QByteArrayView(signature, 8))
        return false;
    const ByteReader in(bytes, true);
    std::int64_t pos = 8;
    // Length, type, data and CRC, up to the end chunk (whose CRC some
    // writers leave out, and which holds nothing to allocate).
    while (in.has(pos, 8)) {
        if (bytes.sliced(pos + 4, 4) == QByteArrayView("IEND"))
            return true;
        const std::int64_t length = in.u32(pos);
        if (!in.has(pos, 12 + length))
            return false;
        pos += 12 + length;
    }
    return true; // a few bytes short of a chunk: Qt's reader judges that ending
}

QImage PngImage(QIODevice& file, QSize drawn, QSize* natural, std::stop_token stop)
{
    if (std::optional<QImage> image = PngRowsImage(file, drawn, natural, stop))
        return *std::move(image);
    return InterlacedPngImage(file, drawn, natural, std::move(stop));
}

namespace formats {

const PictureFormat Png {
    .check = PngChunksFitFile, .rows = PngImage, .streamedFrom = 0, .beforeApplication = true};

} // namespace formats

} // namespace nerumbo::picture
