#include "MenuGEN.h"
#include "ui_MenuGEN.h"

#include "Application.h"
#include "BackgroundView.h"
#include "GlyphPictures.h"
#include "GlyphView.h"
#include "Letter.h"
#include "OpenPictureDialog.h"
#include "Printing.h"
#include "Test.h"
#include "TranslationRun.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPrinter>

TPapiro* Papiro = nullptr;

namespace {

// Turns the placed cells of a run into glyph widgets on the papyrus.
class PapyrusSink final : public nerumbo::CellSink {
public:
    PapyrusSink(TPapiro& papyrus, const nerumbo::BackgroundView& background,
        std::vector<QPointer<nerumbo::GlyphView>>& cells)
        : m_papyrus(papyrus)
        , m_background(background)
        , m_cells(cells)
    {
    }

    std::int32_t BackgroundHeight() const override { return m_background.height(); }

    void CreateCell(const nerumbo::PlacedCell& placed) override
    {
        auto* cell = new nerumbo::GlyphView(&m_papyrus);
        cell->setGeometry(placed.Position.Left, placed.Position.Top, nerumbo::CellSize, nerumbo::CellSize);
        cell->setPicture(nerumbo::GlyphPicture(placed.Glyph));
        cell->setLetter(QString(QChar(placed.Hint)));
        cell->show();
        m_cells[placed.Index] = cell;
    }

private:
    TPapiro& m_papyrus;
    const nerumbo::BackgroundView& m_background;
    std::vector<QPointer<nerumbo::GlyphView>>& m_cells;
};

} // namespace

TPapiro::TPapiro(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TPapiro>())
{
    ui->setupUi(this);
    // The window's font is 11 pixels of Tahoma. Designer fonts come in points
    // only, and a style sheet would put every glyph cell through the slow
    // style-sheet style, so it is set here.
    QFont papyrusFont(QStringLiteral("Tahoma"));
    papyrusFont.setPixelSize(11);
    setFont(papyrusFont);
    // Letters show on hover even while another window has the focus, so the
    // papyrus can be read beside the text being typed.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // The separator lines of the menu carry their own names too.
    int separator = 0;
    for (QAction* action : ui->PopupMenu->actions()) {
        if (action->isSeparator())
            action->setObjectName(QStringLiteral("N%1").arg(++separator));
    }

    const auto bind = [this](QAction* action, void (TPapiro::*handler)(QObject*)) {
        connect(action, &QAction::triggered, this,
            [this, action, handler] { nerumbo::RunCommand([&] { (this->*handler)(action); }); });
    };
    bind(ui->alfabeto1, &TPapiro::alfabeto1Click);
    bind(ui->Traduci1, &TPapiro::Traduci1Click);
    bind(ui->PapiroON1, &TPapiro::PapiroON1Click);
    bind(ui->PapiroOFF1, &TPapiro::PapiroOFF1Click);
    bind(ui->Stampa1, &TPapiro::Stampa1Click);
    bind(ui->cambiaPapiro1, &TPapiro::cambiaPapiro1Click);
    connect(ui->Traduzione, &QPushButton::clicked, this, [this] { TraduzioneClick(ui->Traduzione); });
}

TPapiro::~TPapiro() = default;

nerumbo::BackgroundView* TPapiro::Background() const
{
    return ui->sfondo;
}

QMenu* TPapiro::PopupMenu() const
{
    return ui->PopupMenu;
}

void TPapiro::resizeEvent(QResizeEvent* event)
{
    // The background always covers the client area, shown or hidden, so its
    // height is the height the column layout works with.
    ui->sfondo->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void TPapiro::contextMenuEvent(QContextMenuEvent* event)
{
    ui->PopupMenu->popup(event->globalPos());
    event->accept();
}

void TPapiro::TraduzioneClick(QObject*)
{
    const QString text = MTesto ? MTesto->MemoText() : QString();

    // Only the latest text stays on the papyrus.
    for (const auto& cell : m_glyphCells)
        delete cell.data();
    m_glyphCells.assign(std::size_t(text.size()) + 1, nullptr);

    PapyrusSink sink(*this, *ui->sfondo, m_glyphCells);
    nerumbo::RunTranslation(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())),
        m_cursor, sink);
}

void TPapiro::alfabeto1Click(QObject*)
{
    if (Lettere)
        Lettere->exec();
}

void TPapiro::Traduci1Click(QObject*)
{
    if (MTesto)
        MTesto->exec();
}

void TPapiro::PapiroON1Click(QObject*)
{
    ui->sfondo->show();
}

void TPapiro::PapiroOFF1Click(QObject*)
{
    ui->sfondo->hide();
}

void TPapiro::Stampa1Click(QObject*)
{
    // One printer for the whole run, so the user's choice of printer, paper
    // and orientation holds for the next print too.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!nerumbo::RunPrintSetup(*m_printer, this))
        return;
    nerumbo::PrintWidget(*this, *m_printer);
}

void TPapiro::cambiaPapiro1Click(QObject*)
{
    if (!m_openPicture)
        m_openPicture = new nerumbo::OpenPictureDialog(this);
    const std::optional<QString> file = m_openPicture->execute();
    if (!file)
        return;
    // Loaded first and swapped in only on success: a file that fails leaves
    // the old background in place.
    ui->sfondo->setPicture(nerumbo::LoadPicture(*file));
}
