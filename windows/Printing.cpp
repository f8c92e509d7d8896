#include "Printing.h"

#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <cstdint>

namespace nerumbo {

namespace {

constexpr int ScreenDpi = 96;

const char* const NoPrinter = "No printer is available";
const char* const JobRefused = "The printer did not accept the print job";
const char* const JobFailed = "The print job could not be completed";

// n × dpi / 96 to the nearest whole pixel, halves upwards.
int ToPrinterPixels(int n, int dpi)
{
    const std::int64_t twice = std::int64_t { n } * dpi * 2;
    return static_cast<int>((twice + ScreenDpi) / (2 * ScreenDpi));
}

// Ends the job on every way out of PrintWidget, thrown or not.
class JobGuard {
public:
    explicit JobGuard(QPainter& painter) : m_painter(painter) { }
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

// What the setup dialog may change on a printer.
struct PrinterChoice {
    explicit PrinterChoice(const QPrinter& printer)
        : format(printer.outputFormat()), fileName(printer.outputFileName()), printerName(printer.printerName()),
          layout(printer.pageLayout()), copies(printer.copyCount()), collate(printer.collateCopies()),
          duplex(printer.duplex()), colour(printer.colorMode())
    {
    }

    void restore(QPrinter& printer) const
    {
        if (format == QPrinter::NativeFormat) {
            printer.setOutputFileName(QString());
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(printerName);
        } else {
            printer.setOutputFormat(format);
            printer.setOutputFileName(fileName);
        }
        printer.setPageLayout(layout);
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        printer.setDuplex(duplex);
        printer.setColorMode(colour);
    }

    QPrinter::OutputFormat format;
    QString fileName;
    QString printerName;
    QPageLayout layout;
    int copies;
    bool collate;
    QPrinter::DuplexMode duplex;
    QPrinter::ColorMode colour;
};

} // namespace

QSize PrintedSize(QSize client, int dpiX, int dpiY)
{
    return { ToPrinterPixels(client.width(), dpiX), ToPrinterPixels(client.height(), dpiY) };
}

void PrintWidget(QWidget& window, QPrinter& printer)
{
    // Without any printer Qt falls back to PDF output, which needs a file.
    if (!printer.isValid()
        || (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()))
        throw PrintError(NoPrinter);

    // Record the client area as paint commands rather than pixels: played on
    // the printer's scaled painter, rules and vector pictures come out at the
    // printer's resolution, and no page-sized bitmap is needed.
    const QSize client = window.size();
    QPicture content;
    {
        QPainter recorder(&content);
        window.render(&recorder, QPoint(), QRegion(window.rect()),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }

    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintError(JobRefused);
    const JobGuard guard(painter);

    if (!client.isEmpty()) {
        const QSize target = PrintedSize(client, printer.logicalDpiX(), printer.logicalDpiY());
        painter.scale(double(target.width()) / client.width(), double(target.height()) / client.height());
        painter.setClipRect(QRect(QPoint(), client));
        painter.fillRect(QRect(QPoint(), client), Qt::white);
        // Playing a recording scales it by the device's resolution over the
        // recording's own; undo that so the size is exactly the one above.
        painter.scale(double(content.logicalDpiX()) / printer.logicalDpiX(),
                      double(content.logicalDpiY()) / printer.logicalDpiY());
        painter.drawPicture(0, 0, content);
    }

    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw PrintError(JobFailed);
}

bool RunPrintSetup(QPrinter& printer, QWidget* parent)
{
    // Qt's dialog switches the printer to the system's printer as it is built,
    // so that an earlier "Print to File" would be lost and even a cancelled
    // dialog would change the printer; put the earlier choice back both times.
    const PrinterChoice earlier(printer);
    QPrintDialog dialog(&printer, parent);
    // removed
    dialog.setObjectName(QStringLiteral("DialogoStampa"));
    // Printer, paper and orientation; there is always exactly one page.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() == QDialog::Accepted)
        return true;
    // removed
    return false;
}

} // namespace nerumbo
