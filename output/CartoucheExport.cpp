#include "CartoucheExport.h"

#include "CartoucheSvg.h"
#include "Error.h"
#include "FileErrors.h"
#include "PngEncoder.h"
#include "SheetPainting.h"
#include "Texts.h"
#include "Wording.h"

#include <QBuffer>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>

namespace nerumbo {

namespace {

constexpr qreal MmPerInch = 25.4;
// PDF drawing units: fine enough that no rounding shows at any print resolution.
constexpr int PdfDpi = 1200;
// Larger pictures take more memory than a name deserves.
constexpr qint64 MaxPngPixels = 200'000'000;
constexpr int MaxPngSide = 32'000;

[[noreturn]] void ThrowCannotSave(const QString& fileName, const QString& reason)
{
    throw Error(Say(Text::CannotSaveImage, QuotedFileName(fileName), reason));
}

void WriteFile(const QString& fileName, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        ThrowCannotSave(fileName, Say(Text::OutOfMemory));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        ThrowCannotSave(fileName, WriteFailureReason(fileName, FileFailure::Of(file)));
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            ThrowCannotSave(fileName, WriteFailureReason(fileName, FileFailure::Of(file)));
        written += step;
    }
    if (!file.commit())
        ThrowCannotSave(fileName, WriteFailureReason(fileName, FileFailure::Of(file)));
}

QSizeF PageMm(const CartoucheLayout& cartouche)
{
    return {cartouche.Width + 2 * CartoucheMarginMm, cartouche.Height + 2 * CartoucheMarginMm};
}

// The name in the file's text, where search and screen readers look, but not
// in the picture: written in no colour over the cartouche.
void PaintNameText(QPainter& painter, const QString& name, const QRectF& area)
{
    QFont font(SheetFontFamily());
    font.setPointSizeF(8);
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 0));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, name);
    painter.restore();
}

QByteArray CartouchePdf(const CartoucheLayout& cartouche, const QString& name)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(PdfDpi);
    writer.setTitle(name);
    writer.setCreator(QStringLiteral("Nerumbo"));
    const QPageSize page(PageMm(cartouche), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF()));
    const qreal k = PdfDpi / MmPerInch;
    QPainter painter(&writer);
    const QPointF origin(CartoucheMarginMm * k, CartoucheMarginMm * k);
    PaintCartouche(painter, cartouche, origin, k, InkStyle::Ink);
    PaintNameText(painter, name, QRectF(origin, QSizeF(cartouche.Width, cartouche.Height) * k));
    painter.end();
    return bytes;
}

} // namespace

QImage CartoucheImage(const CartoucheLayout& cartouche, int dpi)
{
    const qreal k = dpi / MmPerInch;
    const QSizeF size = PageMm(cartouche) * k;
    const QSize pixels(qCeil(size.width()), qCeil(size.height()));
    if (pixels.width() > MaxPngSide || pixels.height() > MaxPngSide
        || qint64(pixels.width()) * pixels.height() > MaxPngPixels)
        throw Error(Say(
            Text::CartouchePngTooLarge, QString::number(pixels.width()), QString::number(pixels.height())));
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull())
        throw Error(Say(Text::OutOfMemory));
    const int dotsPerMetre = qRound(dpi * 1000 / MmPerInch);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintCartouche(
        painter, cartouche, QPointF(CartoucheMarginMm * k, CartoucheMarginMm * k), k, InkStyle::Ink);
    painter.end();
    return image;
}

void SaveCartouche(const CartoucheLayout& cartouche, const QString& name, const QString& fileName,
    ImageFormat format, int dpi)
{
    QByteArray bytes;
    switch (format) {
    case ImageFormat::Png: try { bytes = EncodePng(CartoucheImage(cartouche, dpi));
        } catch (const Error& error) {
            ThrowCannotSave(fileName, QString::fromUtf8(error.what()));
        }
        break;
    case ImageFormat::Svg: bytes = CartoucheSvg(cartouche, name); break;
    case ImageFormat::Pdf: bytes = CartouchePdf(cartouche, name); break;
    }
    WriteFile(fileName, bytes);
}

QByteArray ClassSheetsPdf(const ClassSheets& sheets)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(PdfDpi);
    writer.setTitle(Say(Text::SheetsDocumentTitle));
    writer.setCreator(QStringLiteral("Nerumbo"));
    const QPageSize page(QSizeF(sheets.Size.Width, sheets.Size.Height), QPageSize::Millimeter, QString(),
        QPageSize::FuzzyMatch);
    writer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF()));
    const qreal k = PdfDpi / MmPerInch;
    QPainter painter(&writer);
    for (std::size_t i = 0; i < sheets.Pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        PaintSheetPage(painter, sheets.Pages[i], k);
    }
    painter.end();
    return bytes;
}

void SaveClassSheets(const ClassSheets& sheets, const QString& fileName)
{
    WriteFile(fileName, ClassSheetsPdf(sheets));
}

void PrintCartouche(const CartoucheLayout& cartouche, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(Say(Text::PrinterNotReady));
    // At its size; a cartouche larger than the page is made smaller to fit it whole.
    const QSizeF page = printer.pageRect(QPrinter::DevicePixel).size();
    const QSizeF size = PageMm(cartouche);
    const qreal k = std::min(
        {printer.resolution() / MmPerInch, page.width() / size.width(), page.height() / size.height()});
    PaintCartouche(
        painter, cartouche, QPointF(CartoucheMarginMm * k, CartoucheMarginMm * k), k, InkStyle::Ink);
    painter.end();
}

void PrintClassSheets(const ClassSheets& sheets, QPrinter& printer)
{
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(Say(Text::PrinterNotReady));
    // The page as the printer has it, so that a letter page on an A4 printer is not cut.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const qreal k = std::min(paper.width() / sheets.Size.Width, paper.height() / sheets.Size.Height);
    for (std::size_t i = 0; i < sheets.Pages.size(); ++i) {
        if (i > 0 && !printer.newPage())
            throw Error(Say(Text::PrinterStoppedPages));
        PaintSheetPage(painter, sheets.Pages[i], k);
    }
    painter.end();
}

} // namespace nerumbo
