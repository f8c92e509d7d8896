// nerumbo_artgen <output-root>: writes glyphs/ (bitmaps, and their drawings
// under glyphs/vector/), papyrus/ and icons/ under the given folder. Every
// byte is a function of this source alone, so running it again reproduces the
// committed artwork exactly.
//
// nerumbo_artgen --sheets <folder>: writes glyphs.png and icon.png there,
// contact sheets for looking at the artwork while drawing it.

#include "Bitmap.h"
#include "ContactSheet.h"
#include "Glyphs.h"
#include "Icon.h"
#include "Papyrus.h"
#include "WebTexture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        QTextStream(stderr) << "nerumbo_artgen: cannot write " << path << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // Rendering must not depend on whatever display the caller has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--sheets")) {
        const QDir folder(args.at(2));
        QList<QImage> icons;
        for (int size : artgen::IconSizes)
            icons.append(artgen::RenderIcon(artgen::IconSvg(), size));
        return artgen::GlyphSheet().save(folder.filePath(QStringLiteral("glyphs.png")))
                && artgen::IconSheet(icons).save(folder.filePath(QStringLiteral("icon.png")))
            ? 0
            : 1;
    }
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: nerumbo_artgen <output-root> | --sheets <folder>\n";
        return 2;
    }
    const QDir root(args.at(1));
    for (const char* sub : {"glyphs/vector", "papyrus", "icons"}) {
        if (!root.mkpath(QLatin1String(sub))) {
            QTextStream(stderr) << "nerumbo_artgen: cannot create " << root.filePath(QLatin1String(sub))
                                << '\n';
            return 1;
        }
    }

    bool ok = true;
    for (const artgen::NamedGlyph& glyph : artgen::DrawGlyphs()) {
        ok &= WriteFile(
            root.filePath(QStringLiteral("glyphs/%1.bmp").arg(glyph.name)), artgen::EncodeBmp4(glyph.bitmap));
        ok &= WriteFile(root.filePath(QStringLiteral("glyphs/vector/%1.svg").arg(glyph.name)), glyph.svg);
    }

    for (const artgen::PapyrusSheet& sheet : artgen::PapyrusSheets()) {
        const QImage texture = artgen::MakePapyrus(sheet);
        const QImage shown = artgen::Stretched(texture, sheet.shownWidth, sheet.shownHeight);
        ok &= WriteFile(
            root.filePath(QStringLiteral("papyrus/%1.png").arg(sheet.name)), artgen::EncodePng(texture));
        ok &= WriteFile(root.filePath(QStringLiteral("papyrus/%1@%2x%3.rgb32")
                                          .arg(sheet.name)
                                          .arg(sheet.shownWidth)
                                          .arg(sheet.shownHeight)),
            artgen::EncodeRgb32(shown));
        const QByteArray web = artgen::EncodeWebTexture(shown);
        ok &= !web.isEmpty()
            && WriteFile(root.filePath(QStringLiteral("papyrus/%1@%2x%3.webp")
                                           .arg(sheet.name)
                                           .arg(sheet.shownWidth)
                                           .arg(sheet.shownHeight)),
                web);
    }

    const QByteArray svg = artgen::IconSvg();
    ok &= !svg.isEmpty() && WriteFile(root.filePath(QStringLiteral("icons/nerumbo.svg")), svg);
    QList<QImage> icons;
    for (int size : artgen::IconSizes) {
        icons.append(artgen::RenderIcon(svg, size));
        ok &= WriteFile(
            root.filePath(QStringLiteral("icons/nerumbo-%1.png").arg(size)), artgen::EncodePng(icons.last()));
    }
    ok &= WriteFile(root.filePath(QStringLiteral("icons/nerumbo.ico")), artgen::EncodeIco(icons));
    return ok ? 0 : 1;
}
