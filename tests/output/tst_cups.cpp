#include "PapyrusScene.h"
#include "PdfCheck.h"
#include "Printing.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// Prints through a real CUPS queue that writes PDF files (printer-driver-cups-pdf),
// as scripts/start-cups.sh sets it up. Without such a queue the test is skipped,
// except on CI, where a missing queue is a failure.

namespace {

QString QueueName()
{
    const QString name = qEnvironmentVariable("NERUMBO_CUPS_QUEUE");
    return name.isEmpty() ? QStringLiteral("NerumboPDF") : name;
}

bool OnCi()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// The folders cups-pdf may write to: its configured "Out" for this user, the
// anonymous spool, and NERUMBO_CUPS_PDF_DIR when set.
QStringList OutputFolders()
{
    QStringList folders;
    if (const QString dir = qEnvironmentVariable("NERUMBO_CUPS_PDF_DIR"); !dir.isEmpty())
        folders << dir;
    QString out = QStringLiteral("${HOME}/PDF");
    QFile config(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (config.open(QIODevice::ReadOnly)) {
        const auto match
            = QRegularExpression(QStringLiteral("^Out\\s+(\\S+)"), QRegularExpression::MultilineOption)
                  .match(QString::fromUtf8(config.readAll()));
        if (match.hasMatch())
            out = match.captured(1);
    }
    out.replace(QStringLiteral("${HOME}"), QDir::homePath());
    out.replace(QStringLiteral("${USER}"), qEnvironmentVariable("USER"));
    folders << out << QStringLiteral("/var/spool/cups-pdf/ANONYMOUS");
    return folders;
}

QSet<QString> PdfFiles()
{
    QSet<QString> files;
    for (const QString& folder : OutputFolders()) {
        QDirIterator it(folder, {"*.pdf"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.insert(it.next());
    }
    return files;
}

} // namespace

class TestCups : public QObject {
    Q_OBJECT
private slots:
    void printsThroughTheQueue();
    void cleanup();

private:
    QString m_written;
};

void TestCups::cleanup()
{
    if (!m_written.isEmpty())
        QFile::remove(m_written);
    m_written.clear();
}

void TestCups::printsThroughTheQueue()
{
    const QString queue = QueueName();
    if (!QPrinterInfo::availablePrinterNames().contains(queue)) {
        const QString why
            = QStringLiteral("no CUPS queue \"%1\" (run scripts/start-cups.sh as root)").arg(queue);
        if (OnCi())
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }

    // A beige papyrus of 300 × 200 with one black rule of 40 × 40 near its top left.
    QImage beige(300, 200, QImage::Format_RGB32);
    beige.fill(QColor(233, 205, 149));
    nerumbo::PapyrusScene papyrus;
    papyrus.client = beige.size();
    papyrus.background = nerumbo::PapyrusBackground::FromPicture(nerumbo::Picture(beige));
    papyrus.rules = {QRect(40, 40, 40, 40)};

    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    QCOMPARE(printer.printerName(), queue);
    QVERIFY(printer.isValid());

    const QSet<QString> before = PdfFiles();
    nerumbo::PrintPapyrus(papyrus, printer);

    QString written;
    QElapsedTimer clock;
    clock.start();
    while (written.isEmpty() && clock.elapsed() < 30000) {
        QTest::qWait(250);
        for (const QString& file : PdfFiles() - before)
            // cups-pdf writes in place; wait until the file is complete.
            if (pdfcheck::PageCount(file) > 0)
                written = m_written = file;
    }
    QVERIFY2(!written.isEmpty(),
        qPrintable(
            "no new PDF within 30 s in " + OutputFolders().join(", ") + "; see /var/log/cups/error_log"));
    QCOMPARE(pdfcheck::PageCount(written), 1);

    // The page carries the papyrus: beige with the black rule near the top left.
    const QImage page = pdfcheck::RenderFirstPage(written, 96);
    QVERIFY(!page.isNull());
    const QRect ink = pdfcheck::InkBounds(page);
    QCOMPARE_GE(ink.width(), 295);
    QCOMPARE_LE(ink.width(), 305);
    QCOMPARE_GE(ink.height(), 195);
    QCOMPARE_LE(ink.height(), 205);
    const QRect black = pdfcheck::BoundsOf(page, Qt::black, 40);
    QVERIFY(!black.isNull());
    const QPoint offset = black.topLeft() - ink.topLeft();
    QVERIFY2(std::abs(offset.x() - 40) <= 2 && std::abs(offset.y() - 40) <= 2,
        qPrintable(QStringLiteral("cell at (%1, %2)").arg(offset.x()).arg(offset.y())));
    QVERIFY2(std::abs(black.width() - 40) <= 2 && std::abs(black.height() - 40) <= 2, "cell size");
}

QTEST_MAIN(TestCups)
#include "tst_cups.moc"
