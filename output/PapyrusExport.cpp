#include "PapyrusExport.h"

#include "ClientArea.h"
#include "CoreText.h"
#include "FileErrors.h"
#include "PngEncoder.h"
#include "SignTable.h"
#include "SvgImages.h"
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
#include <QPicture>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QWidget>

#include <string_view>

namespace nerumbo {

namespace {

constexpr qreal ScreenDpi = 96;
constexpr qreal PointsPerInch = 72;
constexpr qreal MetresPerInch = 0.0254;
// Pictures in SVG and PDF files are embedded at this many pixels a pixel of the drawing.
constexpr int EmbeddedScale = 2;

[[noreturn]] void ThrowCannotSave(const QString& fileName, const QString& reason)
{
    throw Error(Say(Text::CannotSaveImage, QuotedFileName(fileName), reason));
}

// Thrown while encoding, caught in SaveClientArea, which knows the file's name.
struct DrawingFailed { };

QByteArray EncodeSvg(QWidget& window)
{
    const QSize client = window.size();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // At 96 dots per inch the drawing's physical size is the client area's
    // size in CSS pixels, which is how browsers and editors size it.
    generator.setResolution(int(ScreenDpi));
    generator.setSize(client);
    generator.setViewBox(QRect(QPoint(), client));
    generator.setTitle(window.windowTitle());
    QPainter painter(&generator);
    const bool played
        = PlayClientArea(painter, RecordClientArea(window, EmbeddedScale), client, client, EmbeddedScale);
    painter.end();
    if (!played)
        throw DrawingFailed();
    return CompactSvgImages(bytes);
}

QByteArray EncodePdf(QWidget& window)
{
    const QSizeF client = window.size();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(int(ScreenDpi));
    writer.setTitle(window.windowTitle());
    writer.setCreator(QStringLiteral("Nerumbo"));
    // One page the size of the client area at 96 pixels per inch, without
    // margins. PDF page boxes from Qt come in whole points, so the drawing is
    // stretched over the page Qt makes (at most half a point more).
    const QPageSize page(
        client * PointsPerInch / ScreenDpi, QPageSize::Point, QString(), QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF()));
    const QSizeF target = QSizeF(writer.pageLayout().fullRectPoints().size()) * ScreenDpi / PointsPerInch;
    QPainter painter(&writer);
    const bool played
        = PlayClientArea(painter, RecordClientArea(window, EmbeddedScale), client, target, EmbeddedScale);
    painter.end();
    if (!played)
        throw DrawingFailed();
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

QImage ClientAreaImage(QWidget& window, qreal scale)
{
    QImage image((QSizeF(window.size()) * scale).toSize(), QImage::Format_RGB32);
    // Painted through the image's pixel ratio, so the window's children see
    // the scale in the painter's transform and choose how to draw for it.
    image.setDevicePixelRatio(scale);
    const int dotsPerMetre = qRound(ScreenDpi * scale / MetresPerInch);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&image);
    PaintClientArea(window, painter);
    painter.end();
    return image;
}

void SaveClientArea(QWidget& window, const QString& fileName, ImageFormat format, int pngScale)
{
    QByteArray bytes;
    try {
        switch (format) {
        case ImageFormat::Png: bytes = EncodePng(ClientAreaImage(window, pngScale)); break;
        case ImageFormat::Svg: bytes = EncodeSvg(window); break;
        case ImageFormat::Pdf: bytes = EncodePdf(window); break;
        }
    } catch (const DrawingFailed&) {
        // Never a file with less than the window shows.
        ThrowCannotSave(fileName, Say(Text::NotAllDrawn));
    }
    if (bytes.isEmpty())
        ThrowCannotSave(fileName, Say(Text::OutOfMemory));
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

std::unique_ptr<QMimeData> PapyrusMimeData(QWidget& window, const QString& text)
{
    auto data = std::make_unique<QMimeData>();
    data->setImageData(ClientAreaImage(window, window.devicePixelRatioF()));
    data->setText(HieroglyphText(text));
    return data;
}

} // namespace nerumbo
