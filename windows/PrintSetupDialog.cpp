#include "PrintSetupDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace nerumbo {

namespace {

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

// Where a print to a file goes unless the user says otherwise: the user's
// documents, or home when there is no such folder.
QString SuggestedPrintFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("papiro.pdf"));
}

// Whether the file field names no file: blank, or a bare folder, which is how
// Qt starts it ("/home/user/") when a real queue was chosen last.
bool NamesNoFile(const QString& text)
{
    const QString name = text.trimmed();
    return name.isEmpty() || name.endsWith(QLatin1Char('/')) || name.endsWith(QDir::separator())
        || QFileInfo(name).isDir();
}

// Qt's setup dialog, found by the names Qt gives its widgets; without them
// the dialog simply keeps Qt's own behaviour.
class PrintSetupDialog : public QPrintDialog {
public:
    PrintSetupDialog(QPrinter* printer, QWidget* parent)
        : QPrintDialog(printer, parent)
        , m_destinations(findChild<QComboBox*>(QStringLiteral("printers")))
        , m_file(findChild<QLineEdit*>(QStringLiteral("filename")))
    {
        // A file name cleared by the user comes back as the suggestion when
        // the field is left (for the Stampa button, or with Enter), rather
        // than as Qt's report on a file without a name.
        if (m_file) {
            connect(m_file, &QLineEdit::editingFinished, this, [file = m_file] {
                if (NamesNoFile(file->text()))
                    file->setText(QDir::toNativeSeparators(SuggestedPrintFile()));
            });
        }
    }

    // Qt's dialog opens on the system's default queue whatever the printer
    // was set to; point its destination list and file field at the earlier
    // choice. The file field never starts empty: with no printer at all it
    // is the only destination, and Qt would refuse a blank name with a
    // message that names no file.
    void showEarlierChoice(const PrinterChoice& earlier)
    {
        if (!m_destinations || !m_file)
            return;
        if (earlier.format == QPrinter::PdfFormat) {
            // "Print to File (PDF)" is always the last entry.
            m_destinations->setCurrentIndex(m_destinations->count() - 1);
            m_file->setText(earlier.fileName);
        } else if (const int index = m_destinations->findText(earlier.printerName); index >= 0) {
            m_destinations->setCurrentIndex(index);
        }
        if (NamesNoFile(m_file->text()))
            m_file->setText(QDir::toNativeSeparators(SuggestedPrintFile()));
    }

    // Qt fills its widgets from the printer again as the dialog shows, which
    // leaves the file field without a file whenever a real queue was chosen last.
    void setVisible(bool visible) override
    {
        QPrintDialog::setVisible(visible);
        if (visible && m_file && NamesNoFile(m_file->text()))
            m_file->setText(QDir::toNativeSeparators(SuggestedPrintFile()));
    }

    void accept() override
    {
        // The same when the dialog is accepted with the field still blank.
        const bool toFile = m_destinations && m_destinations->currentIndex() == m_destinations->count() - 1;
        if (toFile && m_file && NamesNoFile(m_file->text())) {
            m_file->setText(QDir::toNativeSeparators(SuggestedPrintFile()));
            m_file->selectAll();
            m_file->setFocus();
            return;
        }
        QPrintDialog::accept();
    }

private:
    QComboBox* m_destinations;
    QLineEdit* m_file;
};

} // namespace

std::unique_ptr<QPrinter> CopyOfPrinter(const QPrinter& printer)
{
    auto copy = std::make_unique<QPrinter>(QPrinter::HighResolution);
    copy->setResolution(printer.resolution());
    PrinterChoice(printer).restore(*copy);
    copy->setFullPage(printer.fullPage());
    copy->setDocName(printer.docName());
    return copy;
}

bool RunPrintSetup(QPrinter& printer, QWidget* parent)
{
    // Building the dialog switches the printer to the system's default queue;
    // put the earlier choice back, in the printer and on screen, and again if
    // the user cancels.
    const PrinterChoice earlier(printer);
    PrintSetupDialog dialog(&printer, parent);
    dialog.showEarlierChoice(earlier);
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
