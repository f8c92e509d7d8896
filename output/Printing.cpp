#include "Printing.h"

#include "FileErrors.h"
#include "PaintPapyrus.h"
#include "Texts.h"
#include "Wording.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cstdint>

namespace nerumbo {

namespace {

constexpr int ScreenDpi = 96;

// A print to a file fails as a save does: naming the file and why.
[[noreturn]] void ThrowCannotPrintTo(const QString& fileName)
{
    throw Error(Say(Text::CannotPrintTo, QuotedFileName(fileName), WriteFailureReason(fileName)));
}

// n × dpi / 96 to the nearest whole pixel, halves upwards.
int ToPrinterPixels(int n, int dpi)
{
    const std::int64_t twice = std::int64_t {n} * dpi * 2;
    return static_cast<int>((twice + ScreenDpi) / (std::int64_t {2} * ScreenDpi));
}

// Ends the job on every way out of PrintPapyrus, thrown or not.
class JobGuard {
public:
    explicit JobGuard(QPainter& painter)
        : m_painter(painter)
    {
    }
    ~JobGuard()
    {
        if (m_painter.isActive())
            m_painter.end();
    }
    JobGuard(const JobGuard&) = delete;
    JobGuard& operator=(const JobGuard&) = delete;

private:
    QPainter& m_painter;
};

} // namespace

QSize PrintedSize(QSize client, int dpiX, int dpiY)
{
    return {ToPrinterPixels(client.width(), dpiX), ToPrinterPixels(client.height(), dpiY)};
}

void PrintPapyrus(const PapyrusScene& scene, QPrinter& printer)
{
    // Without any printer Qt falls back to PDF output, which needs a file.
    if (!printer.isValid()
        || (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()))
        throw Error(Say(Text::NoPrinter));

    QPainter painter;
    if (!painter.begin(&printer)) {
        if (printer.outputFormat() == QPrinter::PdfFormat)
            ThrowCannotPrintTo(printer.outputFileName());
        throw Error(Say(Text::PrintRefused));
    }
    const JobGuard guard(painter);
    const QSize client = scene.client;
    if (!client.isEmpty()) {
        const QSize printed = PrintedSize(client, printer.logicalDpiX(), printer.logicalDpiY());
        painter.scale(qreal(printed.width()) / client.width(), qreal(printed.height()) / client.height());
        // Pictures go at the printer's resolution, no finer.
        const qreal pixelsPerPixel
            = qreal(std::max(printer.logicalDpiX(), printer.logicalDpiY())) / ScreenDpi;
        PaintPapyrus(painter, scene, PaintTarget::Vector(pixelsPerPixel));
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw Error(Say(Text::PrintFailed));
}

} // namespace nerumbo
