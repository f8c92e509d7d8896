#include "Printing.h"

#include "ClientArea.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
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
    const std::int64_t twice = std::int64_t {n} * dpi * 2;
    return static_cast<int>((twice + ScreenDpi) / (2 * ScreenDpi));
}

// Ends the job on every way out of PrintWidget, thrown or not.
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

// What the setup dialog may change on a printer.
struct PrinterChoice {
    explicit PrinterChoice(const QPrinter& printer)
        : format(printer.outputFormat())
        , fileName(printer.outputFileName())
        , printerName(printer.printerName())
        , layout(printer.pageLayout())
        , copies(printer.copyCount())
        , collate(printer.collateCopies())
        , duplex(printer.duplex())
        , colour(printer.colorMode())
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

// Qt's dialog opens on the system's default queue whatever the printer was
// set to; point its destination list and file field at the earlier choice.
// The widgets are found by the names Qt gives them; without them the dialog
// simply opens on its own default.
void ShowEarlierChoice(QPrintDialog& dialog, const PrinterChoice& earlier)
{
    auto* destinations = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    if (!destinations)
        return;
    if (earlier.format == QPrinter::PdfFormat) {
        // "Print to File (PDF)" is always the last entry.
        destinations->setCurrentIndex(destinations->count() - 1);
        if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(earlier.fileName);
    } else {
        const int index = destinations->findText(earlier.printerName);
        if (index >= 0)
            destinations->setCurrentIndex(index);
    }
}

} // namespace

QSize PrintedSize(QSize client, int dpiX, int dpiY)
{
    return {ToPrinterPixels(client.width(), dpiX), ToPrinterPixels(client.height(), dpiY)};
}

void PrintWidget(QWidget& window, QPrinter& printer)
{
    // Without any printer Qt falls back to PDF output, which needs a file.
    if (!printer.isValid()
        || (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()))
        throw Error(NoPrinter);

    const QSize client = window.size();
    // Pictures are recorded at the printer's resolution, no finer.
    const qreal pixelsPerPixel = qreal(std::max(printer.logicalDpiX(), printer.logicalDpiY())) / ScreenDpi;
    const QPicture content = RecordClientArea(window, pixelsPerPixel);

    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(JobRefused);
    const JobGuard guard(painter);
    if (!PlayClientArea(painter, content, client,
            PrintedSize(client, printer.logicalDpiX(), printer.logicalDpiY()), pixelsPerPixel))
        throw Error(JobFailed);

    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw Error(JobFailed);
}

bool RunPrintSetup(QPrinter& printer, QWidget* parent)
{
    // Building the dialog switches the printer to the system's default queue;
    // put the earlier choice back, in the printer and on screen, and again if
    // the user cancels.
    const PrinterChoice earlier(printer);
    QPrintDialog dialog(&printer, parent);
    ShowEarlierChoice(dialog, earlier);
    earlier.restore(printer);
    dialog.setObjectName(QStringLiteral("DialogoStampa"));
    // Printer, paper and orientation; there is always exactly one page.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() == QDialog::Accepted)
        return true;
    earlier.restore(printer);
    return false;
}

} // namespace nerumbo
