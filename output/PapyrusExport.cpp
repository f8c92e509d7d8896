#include "PapyrusExport.h"

#include "CoreText.h"
#include "FileErrors.h"
#include "PaintPapyrus.h"
#include "PapyrusSvg.h"
#include "PngEncoder.h"
#include "SignTable.h"
#include "Texts.h"
#include "Wording.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <string_view>

namespace nerumbo {

namespace {

constexpr qreal ScreenDpi = 96;
constexpr qreal PointsPerInch = 72;
// Pictures in SVG and PDF files are embedded at this many pixels a pixel of the drawing.
constexpr int EmbeddedScale = 2;

[[noreturn]] void ThrowCannotSave(const QString& fileName, const QString& reason)
{
    throw Error(Say(Text::CannotSaveImage, QuotedFileName(fileName), reason));
}

QByteArray EncodePdf(const PapyrusScene& scene)
{
    const QSizeF client = scene.client;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Device pixels at the resolution pictures are embedded at: a picture
    // is stored with as many pixels as it covers there, no more.
    writer.setResolution(int(ScreenDpi) * EmbeddedScale);
    writer.setTitle(scene.title);
    writer.setCreator(QStringLiteral("Nerumbo"));
    // One page the size of the client area at 96 pixels per inch, without
    // margins. PDF page boxes from Qt come in whole points, so the drawing is
    // stretched over the page Qt makes (at most half a point more).
    const QPageSize page(
        client * PointsPerInch / ScreenDpi, QPageSize::Point, QString(), QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF()));
    const QSizeF target
        = QSizeF(writer.pageLayout().fullRectPoints().size()) * ScreenDpi * EmbeddedScale / PointsPerInch;
    QPainter painter(&writer);
    if (!client.isEmpty()) {
        painter.scale(target.width() / client.width(), target.height() / client.height());
        PaintPapyrus(painter, scene, PaintTarget::Vector(EmbeddedScale));
    }
    painter.end();
    return bytes;
}

// Every byte, or the reason why not. The whole file is made in memory first:
// Qt's SVG and PDF writers take a short write on a full disk for success.
void WriteAll(QSaveFile& file, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            ThrowCannotSave(file.fileName(), WriteFailureReason(file.fileName(), FileFailure::Of(file)));
        written += step;
    }
}

} // namespace

std::optional<ImageFormat> ImageFormatForFile(const QString& fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("png"))
        return ImageFormat::Png;
    if (extension == QLatin1String("svg"))
        return ImageFormat::Svg;
    if (extension == QLatin1String("pdf"))
        return ImageFormat::Pdf;
    return std::nullopt;
}

QString ImageExtension(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Png: return QStringLiteral("png");
    case ImageFormat::Svg: return QStringLiteral("svg");
    case ImageFormat::Pdf: return QStringLiteral("pdf");
    }
    return {};
}

QSize DrawnSize(QSize client, ImageFormat format, int pngScale)
{
    return client * (format == ImageFormat::Png ? pngScale : EmbeddedScale);
}

QByteArray EncodePapyrus(const PapyrusScene& scene, ImageFormat format, int pngScale)
{
    QByteArray bytes;
    switch (format) {
    case ImageFormat::Png: bytes = EncodePng(PapyrusImage(scene, pngScale)); break;
    case ImageFormat::Svg: bytes = PapyrusSvg(scene, EmbeddedScale); break;
    case ImageFormat::Pdf: bytes = EncodePdf(scene); break;
    }
    if (bytes.isEmpty())
        throw Error(Say(Text::OutOfMemory));
    return bytes;
}

void SavePapyrus(const PapyrusScene& scene, const QString& fileName, ImageFormat format, int pngScale)
{
    QByteArray bytes;
    try {
        bytes = EncodePapyrus(scene, format, pngScale);
    } catch (const Error& error) {
        ThrowCannotSave(fileName, QString::fromUtf8(error.what()));
    }
    // QSaveFile writes beside the file and renames only once all went well:
    // a failure leaves neither a half-written file nor a lost old one.
    // Unbuffered, so that every failure shows in the write that met it.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        ThrowCannotSave(fileName, WriteFailureReason(fileName, FileFailure::Of(file)));
    WriteAll(file, bytes);
    if (!file.commit())
        ThrowCannotSave(fileName, WriteFailureReason(fileName, FileFailure::Of(file)));
}

QString HieroglyphText(const QString& text)
{
    return FromCoreText(ToHieroglyphs(CoreText(text)));
}

std::unique_ptr<QMimeData> PapyrusMimeData(
    const PapyrusScene& scene, const QString& text, qreal devicePixelRatio)
{
    auto data = std::make_unique<QMimeData>();
    data->setImageData(PapyrusImage(scene, devicePixelRatio));
    data->setText(HieroglyphText(text));
    return data;
}

} // namespace nerumbo
