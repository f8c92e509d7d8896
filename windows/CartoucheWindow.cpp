#include "CartoucheWindow.h"

#include "BusyCursor.h"
#include "CartoucheExport.h"
#include "ErrorReport.h"
#include "PrintSetupDialog.h"
#include "Texts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace nerumbo {

namespace {

// The preview is drawn at this many dots per inch, then fitted to its box.
constexpr int PreviewDpi = 96;
constexpr int PreviewSide = 320;

std::u16string U16(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

} // namespace

CartoucheWindow::CartoucheWindow(QWidget* parent)
    : QDialog(parent)
    , m_name(new QLineEdit(this))
    , m_vertical(new QRadioButton(QStringLiteral("&Verticale"), this))
    , m_horizontal(new QRadioButton(QStringLiteral("&Orizzontale"), this))
    , m_glyphMm(new QDoubleSpinBox(this))
    , m_preview(new QLabel(this))
    , m_report(new QLabel(this))
    , m_save(new QPushButton(QStringLiteral("&Salva…"), this))
    , m_print(new QPushButton(QStringLiteral("S&tampa…"), this))
    , m_copy(new QPushButton(QStringLiteral("&Copia"), this))
    , m_folder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
{
    setObjectName(QStringLiteral("Cartiglio"));
    setWindowTitle(QStringLiteral("Cartiglio"));
    m_name->setObjectName(QStringLiteral("nome"));
    m_vertical->setObjectName(QStringLiteral("verticale"));
    m_horizontal->setObjectName(QStringLiteral("orizzontale"));
    m_glyphMm->setObjectName(QStringLiteral("altezzaSegni"));
    m_preview->setObjectName(QStringLiteral("anteprima"));
    m_report->setObjectName(QStringLiteral("avviso"));
    m_save->setObjectName(QStringLiteral("salva"));
    m_print->setObjectName(QStringLiteral("stampa"));
    m_copy->setObjectName(QStringLiteral("copia"));

    m_vertical->setChecked(true);
    auto* orientation = new QButtonGroup(this);
    orientation->addButton(m_vertical);
    orientation->addButton(m_horizontal);
    m_glyphMm->setRange(MinGlyphMm, MaxGlyphMm);
    m_glyphMm->setDecimals(1);
    m_glyphMm->setSingleStep(1);
    m_glyphMm->setSuffix(QStringLiteral(" mm"));
    m_glyphMm->setValue(DefaultGlyphMm);
    m_preview->setMinimumSize(PreviewSide, PreviewSide);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setStyleSheet(QStringLiteral("background: white"));
    m_report->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Nome:"), m_name);
    auto* orientations = new QHBoxLayout;
    orientations->addWidget(m_vertical);
    orientations->addWidget(m_horizontal);
    orientations->addStretch();
    form->addRow(QStringLiteral("Verso:"), orientations);
    form->addRow(QStringLiteral("&Altezza dei segni:"), m_glyphMm);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_save, QDialogButtonBox::ActionRole);
    buttons->addButton(m_print, QDialogButtonBox::ActionRole);
    buttons->addButton(m_copy, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_report);
    layout->addWidget(buttons);

    connect(m_name, &QLineEdit::textChanged, this, &CartoucheWindow::update);
    connect(m_vertical, &QRadioButton::toggled, this, &CartoucheWindow::update);
    connect(m_glyphMm, &QDoubleSpinBox::valueChanged, this, &CartoucheWindow::update);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { RunCommand([this] { save(); }); });
    connect(m_print, &QPushButton::clicked, this, [this] { RunCommand([this] { print(); }); });
    connect(m_copy, &QPushButton::clicked, this, [this] { RunCommand([this] { copy(); }); });
    update();
}

void CartoucheWindow::setName(const QString& name)
{
    m_name->setText(name);
}

QString CartoucheWindow::name() const
{
    return m_name->text();
}

QString CartoucheWindow::report() const
{
    return m_report->text();
}

void CartoucheWindow::update()
{
    const CartoucheResult result = LayoutCartouche(U16(m_name->text()), m_glyphMm->value(),
        m_horizontal->isChecked() ? CartoucheOrientation::Horizontal : CartoucheOrientation::Vertical);
    m_layout.reset();
    switch (result.Problem) {
    case CartoucheProblem::None: m_layout = result.Layout; break;
    case CartoucheProblem::NothingToWrite: m_report->setText(Say(Text::CartoucheNoLetters)); break;
    case CartoucheProblem::TooLong:
        m_report->setText(Say(Text::CartoucheTooLong, QString::number(result.AcceptedCount),
            QString::number(MaxCartoucheCharacters)));
        break;
    case CartoucheProblem::GlyphSizeOutOfRange:
        m_report->setText(
            Say(Text::CartoucheGlyphSize, QString::number(MinGlyphMm), QString::number(MaxGlyphMm)));
        break;
    }
    for (QPushButton* button : {m_save, m_print, m_copy})
        button->setEnabled(m_layout.has_value());
    if (!m_layout) {
        m_preview->setPixmap(QPixmap());
        return;
    }
    const std::u16string& dropped = m_layout->Dropped;
    m_report->setText(dropped.empty()
            ? QString()
            : Say(Text::DroppedCharacters, QString::fromUtf16(dropped.data(), qsizetype(dropped.size()))));
    // The preview shows the shape, not the size: the same glyphs at a fixed scale, fitted to the box.
    CartoucheLayout shown
        = LayoutCartouche(U16(m_name->text()), DefaultGlyphMm, m_layout->Orientation).Layout;
    const qreal dpr = devicePixelRatioF();
    QImage image = CartoucheImage(shown, qRound(PreviewDpi * dpr));
    const QSize box = m_preview->contentsRect().size().expandedTo(QSize(PreviewSide, PreviewSide)) * dpr;
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(dpr);
    m_preview->setPixmap(QPixmap::fromImage(image));
}

void CartoucheWindow::saveTo(const QString& fileName)
{
    if (!m_layout)
        return;
    const auto format = ImageFormatForFile(fileName);
    const BusyCursor busy;
    SaveCartouche(*m_layout, m_name->text().trimmed(), fileName, format.value_or(ImageFormat::Png));
}

void CartoucheWindow::save()
{
    if (!m_layout)
        return;
    QString base = m_name->text().trimmed();
    // Compiled once: the pattern never changes between saves.
    static const QRegularExpression NonWordRun(QStringLiteral("[^\\w]+"));
    base.replace(NonWordRun, QStringLiteral("-"));
    if (base.isEmpty())
        base = QStringLiteral("cartiglio");
    QString selected;
    QString fileName = QFileDialog::getSaveFileName(this, Say(Text::SaveCartoucheTitle),
        m_folder + QLatin1Char('/') + base + QStringLiteral(".pdf"), Say(Text::CartoucheFileTypes),
        &selected);
    if (fileName.isEmpty())
        return;
    if (!ImageFormatForFile(fileName))
        fileName += selected.startsWith(QLatin1String("PNG")) || selected.contains(QLatin1String("*.png"))
            ? QStringLiteral(".png")
            : selected.contains(QLatin1String("*.svg")) ? QStringLiteral(".svg")
                                                        : QStringLiteral(".pdf");
    saveTo(fileName);
    m_folder = QFileInfo(fileName).absolutePath();
}

void CartoucheWindow::print()
{
    if (!m_layout)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!RunPrintSetup(printer, this))
        return;
    const BusyCursor busy;
    PrintCartouche(*m_layout, printer);
}

void CartoucheWindow::copy()
{
    if (!m_layout)
        return;
    auto data = std::make_unique<QMimeData>();
    data->setImageData(CartoucheImage(*m_layout, DefaultCartoucheDpi));
    data->setText(m_name->text().trimmed());
    QApplication::clipboard()->setMimeData(data.release());
}

} // namespace nerumbo
