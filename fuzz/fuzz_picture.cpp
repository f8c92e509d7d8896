// libFuzzer target over one picture decoder, chosen at build time
// (NERUMBO_FUZZ_TYPE): the bytes go through the same checks and decoder as a
// file with that extension, and a decoded picture is drawn once.

#include "FormatList.h"
#include "Picture.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The decoders' standard streams stay open, so that a crash report
    // written while one of them runs reaches the terminal.
    qputenv("NERUMBO_DEBUG", "1");
    // Drawing SVG text needs the font database, which needs the application object.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace picture = nerumbo::picture;
    static const nerumbo::PictureFileType& type = picture::FileTypeOf(picture::formats::NERUMBO_FUZZ_TYPE);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const nerumbo::Picture picture = picture::Decode(type, bytes);
        const QImage image = picture.rendered(QSize(32, 24));
        if (image.size() != QSize(32, 24))
            std::abort();
    } catch (const nerumbo::PictureError&) {
    }
    return 0;
}
