#include "ClassSheetsWindow.h"

#include "BusyCursor.h"
#include "CartoucheExport.h"
#include "ClassSheets.h"
#include "Error.h"
#include "ErrorReport.h"
#include "FileErrors.h"
#include "PrintSetupDialog.h"
#include "Texts.h"
#include "Wording.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace nerumbo {

namespace {

// No list of 200 names is longer.
constexpr qint64 MaxListBytes = qint64 {1024} * 1024;

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::vector<std::u16string> Names(const NameList& list)
{
    std::vector<std::u16string> names;
    for (const ListedName& name : list.Names)
        names.push_back(name.Name);
    return names;
}

} // namespace

ClassSheetsWindow::ClassSheetsWindow(QWidget* parent)
    : QDialog(parent)
    , m_names(new QPlainTextEdit(this))
    , m_paper(new QComboBox(this))
    , m_report(new QLabel(this))
    , m_open(new QPushButton(QStringLiteral("&Apri elenco…"), this))
    , m_save(new QPushButton(QStringLiteral("&Salva PDF…"), this))
    , m_print(new QPushButton(QStringLiteral("S&tampa…"), this))
    , m_folder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
{
    setObjectName(QStringLiteral("SchedeClasse"));
    setWindowTitle(QStringLiteral("Schede per la classe"));
    m_names->setObjectName(QStringLiteral("elenco"));
    m_paper->setObjectName(QStringLiteral("formato"));
    m_report->setObjectName(QStringLiteral("avviso"));
    m_open->setObjectName(QStringLiteral("apri"));
    m_save->setObjectName(QStringLiteral("salva"));
    m_print->setObjectName(QStringLiteral("stampa"));

    m_names->setPlaceholderText(QStringLiteral("Un nome per riga: scriverli, incollarli o aprire un elenco"));
    m_names->setTabChangesFocus(true);
    m_paper->addItem(QStringLiteral("A4"), int(Paper::A4));
    m_paper->addItem(QStringLiteral("Letter"), int(Paper::Letter));
    m_report->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Formato:"), m_paper);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_open, QDialogButtonBox::ActionRole);
    buttons->addButton(m_save, QDialogButtonBox::ActionRole);
    buttons->addButton(m_print, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Nomi degli alunni:"), this);
    label->setBuddy(m_names);
    layout->addWidget(label);
    layout->addWidget(m_names, 1);
    layout->addLayout(form);
    layout->addWidget(m_report);
    layout->addWidget(buttons);
    resize(420, 480);

    connect(m_names, &QPlainTextEdit::textChanged, this, [this] {
        // Typed or pasted names are one per line, whatever file they came from.
        m_kind = NameListKind::Text;
        update();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_open, &QPushButton::clicked, this, [this] { RunCommand([this] { open(); }); });
    connect(m_save, &QPushButton::clicked, this, [this] { RunCommand([this] { save(); }); });
    connect(m_print, &QPushButton::clicked, this, [this] { RunCommand([this] { print(); }); });
    update();
}

void ClassSheetsWindow::setNames(const QString& names)
{
    m_names->setPlainText(names);
}

QString ClassSheetsWindow::report() const
{
    return m_report->text();
}

void ClassSheetsWindow::update()
{
    const QByteArray bytes = m_names->toPlainText().toUtf8();
    m_list = ReadNameList({bytes.constData(), std::size_t(bytes.size())}, m_kind);
    const bool good = m_list.Problem == NameListProblem::None;
    m_save->setEnabled(good);
    m_print->setEnabled(good);
    if (!good) {
        // An empty box is where everyone starts: no error for it.
        m_report->setText(bytes.trimmed().isEmpty()
                ? QString()
                : WithFullStop(Say(Text::NameListProblem, FromUtf8(NameListReason(m_list)))));
        return;
    }
    QString text = m_list.Names.size() == 1 ? Say(Text::OneName, QString::number(m_list.Names.size() + 2))
                                            : Say(Text::ManyNames, QString::number(m_list.Names.size()));
    if (const std::string notice = DroppedNotice(m_list.Names); !notice.empty())
        text += QLatin1Char(' ') + FromUtf8(notice) + QLatin1Char('.');
    m_report->setText(text);
}

void ClassSheetsWindow::openFile(const QString& fileName)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        const FileFailure failure = FileFailure::Of(file);
        throw Error(Say(Text::CannotReadNameList, Say(Text::FromFile, QuotedFileName(fileName)),
            ReadFailureReason(fileName, failure)));
    }
    const QByteArray bytes = file.read(MaxListBytes + 1);
    if (bytes.size() > MaxListBytes)
        throw Error(Say(Text::NameListFileTooLarge, QuotedFileName(fileName)));
    const NameListKind kind
        = QFileInfo(fileName).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0
        ? NameListKind::Csv
        : NameListKind::Text;
    const NameList list = ReadNameList({bytes.constData(), std::size_t(bytes.size())}, kind);
    // A file that is not UTF-8 would be shown garbled: refused whole, the box left as it was.
    if (list.Problem == NameListProblem::NotUtf8)
        throw Error(Say(Text::BadNameList, QuotedFileName(fileName), FromUtf8(NameListReason(list))));
    // The names as read (quotes and heading taken away), one a line; a problem shows in the report.
    QStringList lines;
    if (list.Problem == NameListProblem::None) {
        for (const ListedName& name : list.Names)
            lines << QString::fromUtf16(name.Name.data(), qsizetype(name.Name.size()));
        m_names->setPlainText(lines.join(QLatin1Char('\n')));
    } else {
        m_names->setPlainText(QString::fromUtf8(bytes));
        m_kind = kind;
        update();
    }
    m_folder = QFileInfo(fileName).absolutePath();
}

void ClassSheetsWindow::open()
{
    const QString fileName = QFileDialog::getOpenFileName(
        this, Say(Text::OpenNameListTitle), m_folder, Say(Text::NameListFileTypes));
    if (!fileName.isEmpty())
        openFile(fileName);
}

void ClassSheetsWindow::saveTo(const QString& fileName)
{
    if (m_list.Problem != NameListProblem::None)
        return;
    const BusyCursor busy;
    SaveClassSheets(LayoutClassSheets(Names(m_list), Paper(m_paper->currentData().toInt())), fileName);
}

void ClassSheetsWindow::save()
{
    if (m_list.Problem != NameListProblem::None)
        return;
    QString fileName = QFileDialog::getSaveFileName(this, Say(Text::SaveSheetsTitle),
        m_folder + QStringLiteral("/schede.pdf"), QStringLiteral("PDF (*.pdf)"));
    if (fileName.isEmpty())
        return;
    if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    saveTo(fileName);
    m_folder = QFileInfo(fileName).absolutePath();
}

void ClassSheetsWindow::print()
{
    if (m_list.Problem != NameListProblem::None)
        return;
    const Paper paper = Paper(m_paper->currentData().toInt());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(paper == Paper::Letter ? QPageSize::Letter : QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!RunPrintSetup(printer, this))
        return;
    const BusyCursor busy;
    PrintClassSheets(LayoutClassSheets(Names(m_list), paper), printer);
}

} // namespace nerumbo
