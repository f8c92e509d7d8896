// Writes the fuzzers' seed files: small valid pictures of every type, one
// folder per fuzzer. Usage: make_seeds <folder>

#include "JpegSamples.h"
#include "PictureSamples.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <array>

#include <cstdio>

namespace s = nerumbo::samples;

namespace {

// Stores one seed as type/name under the root and makes the type's folder on first use. False when
// there are no bytes, no folder or no complete write.
bool Put(const QDir& root, const QString& type, const QString& name, const QByteArray& bytes)
{
    if (bytes.isEmpty() || !root.mkpath(type))
        return false;
    QFile file(root.filePath(type + QLatin1Char('/') + name));
    // Truncate lets a second run replace longer seeds left by the first. write() returns the count
    // of bytes taken, or -1, so the comparison also catches a partial write.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, whose constructor picks the platform plugin. The
    // offscreen one needs no display, so seeds can be made on a machine without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Counted only after the constructor above, which takes the options Qt knows out of argc and
    // argv: what is left must be the program's name and one folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QImage pattern = s::Pattern(QSize(9, 7));
    // Makes the root itself, parents included; an existing folder is fine too. From here each step
    // starts with `ok &&`, so after the first failure nothing more is encoded or written, and
    // seeds already written stay.
    bool ok = root.mkpath(QStringLiteral("."));
    ok = ok && Put(root, "png", "qt.png", s::Encode(pattern, "png"));
    ok = ok && Put(root, "gif", "bytes.gif", s::Gif());
    ok = ok && Put(root, "gif", "qt-screen.gif", s::Gif(QSize(3, 3), QSize(5, 5)));
    ok = ok && Put(root, "ico", "qt.ico", s::Encode(pattern, "ico"));
    ok = ok && Put(root, "ico", "bytes.ico", s::Ico({4, 8}));
    // An icon entry may hold a whole PNG file in place of a bitmap. This one does, with 4 for the
    // side of the 4 × 4 picture inside.
    ok = ok && Put(root, "ico", "png.ico", s::IcoOf(s::Encode(s::Pattern(QSize(4, 4)), "png"), 4));
    ok = ok && Put(root, "tiff", "qt.tif", s::Encode(pattern, "tiff"));
    ok = ok && Put(root, "tiff", "bytes.tif", s::Tiff());
    ok = ok && Put(root, "wmf", "rect.wmf", s::Wmf());
    ok = ok && Put(root, "emf", "rect.emf", s::Emf());
    // Plain metafiles, windows running upwards, other mapping modes, and
    // text in several character sets: the paths that map and convert.
    const QRgb red = qRgb(255, 0, 0);
    ok = ok
        && Put(root, "wmf", "plain.wmf",
            s::WmfRecords()
                .windowOrg(0, 0)
                .windowExt(1000, 500)
                .fill(red)
                .rectangle(100, 100, 900, 400)
                .plain());
    // The window runs from x -500 to 500 and from y 250 down to -250, so y grows upwards. The
    // ellipse, 800 × 400 units, becomes 160 × 80 on the 200 × 100 viewport, a fifth of each side.
    ok = ok
        && Put(root, "wmf", "plain-anisotropic.wmf",
            s::WmfRecords()
                .mapMode(8)
                .windowOrg(-500, 250)
                .windowExt(1000, -500)
                .viewportExt(200, 100)
                .fill(red)
                .ellipse(-400, 200, 400, -200)
                .plain());
    // With the origin at 500 and a height of -500, y 500 is the top edge and 0 the bottom. The
    // rectangle from 100 to 250 therefore lies in the lower half.
    ok = ok
        && Put(root, "wmf", "placeable-upwards.wmf",
            s::WmfRecords()
                .windowOrg(0, 500)
                .windowExt(1000, -500)
                .fill(red)
                .rectangle(100, 100, 900, 250)
                .placeable(0, 0, 1000, 500, 1000));
    ok = ok
        && Put(root, "wmf", "text-western.wmf",
            s::WmfRecords()
                .windowExt(1000, 500)
                .font(100, "Arial", 0, red)
                .textOut(100, 200, "Caff\xe8 <&> \x80\x01")
                .plain());
    ok = ok
        && Put(root, "wmf", "text-symbol.wmf",
            s::WmfRecords()
                .windowExt(1000, 500)
                .font(100, "Symbol", 2, red)
                .textOut(100, 200, "abg\xa5\xb1")
                .plain());
    // Shift-JIS characters that begin with a byte such as 0x93 take two bytes. The three bytes
    // here are one whole character and a lead byte whose second half never comes.
    ok = ok
        && Put(root, "wmf", "text-shift-jis.wmf",
            s::WmfRecords()
                .windowExt(1000, 500)
                .font(100, "MS Gothic", 128, red)
                .textOut(100, 200, "\x93\xfa\x96")
                .plain());
    ok = ok
        && Put(root, "wmf", "bitmap.wmf",
            s::WmfRecords().windowExt(1000, 500).stretchDib(100, 100, 900, 400, red).plain());
    // x 1000 is the left edge and 0 the right one, so the bitmap from 100 to 900 comes out
    // mirrored.
    ok = ok
        && Put(root, "wmf", "bitmap-leftwards.wmf",
            s::WmfRecords()
                .windowOrg(1000, 0)
                .windowExt(-1000, 500)
                .stretchDib(100, 100, 900, 400, red, QSize(2, 2), {}, false, QColor(Qt::green).rgb())
                .plain());
    ok = ok
        && Put(root, "wmf", "bitmap-runs-leftwards-upwards.wmf",
            s::WmfRecords()
                .windowOrg(1000, 500)
                .windowExt(-1000, -500)
                .stretchRleDib(100, 100, 900, 400, 8)
                .stretchRleDib(100, 100, 900, 400, 4)
                .plain());
    ok = ok
        && Put(root, "emf", "short-text-and-path-shapes.emf",
            s::EmfWith(s::EmfShape {},
                s::EmfFont(12, red) + s::EmfSmallText(2, 10, "Short form", false, true) + s::EmfRecord(59, {})
                    + s::EmfRecord(42, s::Bytes().u32(20).u32(5).u32(80).u32(45).data())
                    + s::EmfRecord(44, s::Bytes().u32(20).u32(5).u32(80).u32(45).u32(9).u32(9).data())
                    + s::EmfRecord(60, {})
                    + s::EmfRecord(62, s::Bytes().u32(20).u32(5).u32(80).u32(45).data())));
    ok = ok
        && Put(root, "emf", "path-lines-after-shape.emf",
            s::EmfWith(s::EmfShape {},
                s::EmfPathShapeThenLines(44,
                    s::EmfInts(27, {5, 45}) + s::EmfInts(55, {5, 1, 9, 9, 7, 0, 0, 5})
                        + s::EmfInts(41, {5, 25, 20, 0x43870000, int(0xC3340000)})
                        + s::EmfRecord(
                            89, s::Bytes().u32(0).u32(0).u32(9).u32(49).u32(1).u16(5).u16(5).data()))));
    ok = ok
        && Put(root, "emf", "text.emf",
            s::EmfWith(s::EmfShape {},
                s::EmfFont(12, red) + s::EmfTextA(2, 10, "Text without spacing", {false, false})));
    // Five header sizes by six depths give 30 files, from h12-b1.bmp to h124-b32.bmp; the name
    // carries both numbers, so none overwrites another.
    const int headers[] = {12, 40, 64, 108, 124};
    const int bitCounts[] = {1, 4, 8, 16, 24, 32};
    for (int header : headers)
        for (int bits : bitCounts)
            ok = ok
                && Put(root, "bmp", QStringLiteral("h%1-b%2.bmp").arg(header).arg(bits),
                    s::Bmp({header, bits, 0, false}));
    ok = ok && Put(root, "bmp", "rle4.bmp", s::Bmp({40, 4, 2, false}));
    ok = ok && Put(root, "bmp", "rle8.bmp", s::Bmp({40, 8, 1, false}));
    ok = ok && Put(root, "bmp", "bitfields16.bmp", s::Bmp({40, 16, 3, false}));
    ok = ok && Put(root, "bmp", "bitfields32.bmp", s::Bmp({124, 32, 3, false}));
    ok = ok && Put(root, "bmp", "topdown.bmp", s::Bmp({40, 24, 0, true}));
    ok = ok
        && Put(root, "bmp", "v3-bitfields32.bmp",
            s::BmpWithMasksInHeader({56, 32, 3, false}, {6, 4}, 0xFF000000));
    ok = ok && Put(root, "bmp", "v2-bitfields16.bmp", s::BmpWithMasksInHeader({52, 16, 3, false}));
    ok = ok && Put(root, "bmp", "v3-8.bmp", s::BmpWithMasksInHeader({56, 8, 0, false}));
    // The largest picture stands in the middle, so a reader that just takes the first or the last
    // entry does not get it.
    ok = ok && Put(root, "ico", "three.ico", s::Ico({4, 12, 8}));
    // TIFF kinds for both of the TIFF decoder's paths: libtiff's RGBA interface and the sample reader.
    const std::array<QList<double>, 4> rgb {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}};
    const std::array<QList<double>, 4> rgba {{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 0}}};
    const std::array<QList<double>, 4> grey {{{0}, {0.3}, {0.6}, {1}}};
    // Red, green and blue as pairs of inks, then a grey made of black ink alone, so that each of
    // the four channels is used.
    const std::array<QList<double>, 4> cmyk {{{0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {0, 0, 0, 0.5}}};
    const std::array<QList<double>, 4> lab {{{1, 0, 0}, {0, 0, 0}, {0.5, 0, 0}, {0.5, 0.3, 0.25}}};
    // At one bit a pixel, 9 pixels need 2 bytes with 7 bits unused; at 12 bits they need 108 bits,
    // so 14 bytes with 4 bits unused. Both sides are also smaller than a 16-pixel tile, which
    // leaves padding to skip.
    const QSize small(9, 7);
    ok = ok && Put(root, "tiff", "bilevel.tif", s::TiffOf({1, 1, 1}, grey, small));
    ok = ok && Put(root, "tiff", "palette4.tif", s::TiffOf({3, 4, 1}, {{{0}, {0.1}, {0.2}, {0.3}}}, small));
    ok = ok && Put(root, "tiff", "grey12-white.tif", s::TiffOf({0, 12, 1}, grey, small));
    ok = ok && Put(root, "tiff", "rgb12-planar-tiled.tif", s::TiffOf({2, 12, 3, true, 16}, rgb, small));
    ok = ok && Put(root, "tiff", "rgba16-tiled.tif", s::TiffOf({2, 16, 4, false, 16, 1, 2}, rgba, small));
    ok = ok && Put(root, "tiff", "cmyk16.tif", s::TiffOf({5, 16, 4}, cmyk, small));
    ok = ok && Put(root, "tiff", "cmyk8-planar.tif", s::TiffOf({5, 8, 4, true}, cmyk, small));
    ok = ok && Put(root, "tiff", "half-rgba-planar.tif", s::TiffOf({2, 16, 4, true, 0, 3, 1}, rgba, small));
    ok = ok && Put(root, "tiff", "float32-grey.tif", s::TiffOf({1, 32, 1, false, 0, 3}, grey, small));
    ok = ok && Put(root, "tiff", "lab.tif", s::TiffOf({8, 8, 3}, lab, small));
    // Each path of the JPEG decoder: baseline, subsampled, progressive,
    // grey, Adobe CMYK, and a recorded orientation.
    const QSize photo(24, 16);
    // Designated initialisers must follow the order in which the fields are declared, so quality
    // stays last in each call.
    ok = ok && Put(root, "jpeg", "baseline.jpg", s::JpegQuadrants(photo, {.quality = 75}));
    ok = ok
        && Put(root, "jpeg", "subsampled.jpg", s::JpegQuadrants(photo, {.subsampled = true, .quality = 75}));
    ok = ok
        && Put(
            root, "jpeg", "progressive.jpg", s::JpegQuadrants(photo, {.progressive = true, .quality = 75}));
    ok = ok && Put(root, "jpeg", "grey.jpg", s::JpegQuadrants(photo, {.grey = true, .quality = 75}));
    ok = ok && Put(root, "jpeg", "cmyk.jpg", s::JpegQuadrants(photo, {.adobeCmyk = true, .quality = 75}));
    // The unequal sides make a quarter turn visible in the size: 24 × 16 becomes 16 × 24.
    ok = ok && Put(root, "jpeg", "turned.jpg", s::JpegQuadrants(photo, {.orientation = 6, .quality = 75}));
    if (!ok) {
        std::fprintf(stderr, "make_seeds: could not write the seeds\n");
        return 1;
    }
    return 0;
}
