#include "PapyrusWindow.h"

#include "CartoucheWindow.h"
#include "ClassSheetsWindow.h"
#include "ui_PapyrusWindow.h"

#include "BackgroundView.h"
#include "CellLayer.h"
#include "CellNavigation.h"
#include "CoreText.h"
#include "ErrorReport.h"
#include "GlyphChart.h"
#include "OpenPictureDialog.h"
#include "OutputQueue.h"
#include "PapyrusAccessible.h"
#include "PapyrusExport.h"
#include "PictureLoader.h"
#include "PrintSetupDialog.h"
#include "Printing.h"
#include "RuleView.h"
#include "SaveImageDialog.h"
#include "ScreenPlacement.h"
#include "TextRules.h"
#include "TextWindow.h"
#include "Texts.h"

#include <QActionGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QToolTip>

namespace nerumbo {

PapyrusWindow::PapyrusWindow(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::PapyrusWindow>())
{
    InstallPapyrusAccessibility();
    ui->setupUi(this);
    setWindowTitle(QString::fromLatin1(PapyrusCaption));
    // The window's font is 11 pixels of Tahoma. Designer fonts come in points
    // only, and a style sheet would send the window through the slow
    // style-sheet style, so it is set here.
    QFont papyrusFont(QStringLiteral("Tahoma"));
    papyrusFont.setPixelSize(11);
    setFont(papyrusFont);
    // Letters show on hover even while another window has the focus, so the
    // papyrus can be read beside the text being typed.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // Above the background and the rules, so the glyphs are drawn last.
    m_cells = new CellLayer(this);
    m_cells->setGeometry(rect());
    m_cells->setRules(findChildren<RuleView*>(QString(), Qt::FindDirectChildrenOnly), ui->sfondo);
    // The glyph area takes the focus for the papyrus (Tab, a click, the
    // window's activation); the arrow keys then move it between the cells.
    // The keys it leaves reach the papyrus.
    setFocusPolicy(Qt::StrongFocus);
    m_cells->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_cells);
    // What a screen reader reads as the keyboard comes to the papyrus.
    m_cells->setAccessibleName(Say(Text::PapyrusCells));
    m_cells->setAccessibleDescription(Say(Text::PapyrusHelp));
    m_cells->installEventFilter(this);
    // One timer, not a queued call per focus change: Qt announces the glyph
    // area after the focus event, and the cell's announcement must follow it.
    m_announceCell.setSingleShot(true);
    m_announceCell.setInterval(0);
    connect(&m_announceCell, &QTimer::timeout, this, [this] { AnnounceCellFocus(*this); });
    connect(m_cells, &CellLayer::painted, this, &PapyrusWindow::firstPainted, Qt::SingleShotConnection);

    // The separator lines of the menu carry their own names too.
    int separator = 0;
    for (QAction* action : ui->PopupMenu->actions()) {
        if (action->isSeparator())
            action->setObjectName(QStringLiteral("N%1").arg(++separator));
    }

    const auto bind = [this](QAction* action, void (PapyrusWindow::*handler)()) {
        connect(
            action, &QAction::triggered, this, [this, handler] { RunCommand([&] { (this->*handler)(); }); });
    };
    bind(ui->alfabeto1, &PapyrusWindow::showChart);
    bind(ui->Traduci1, &PapyrusWindow::showTextWindow);
    bind(ui->PapiroON1, &PapyrusWindow::showPapyrus);
    bind(ui->PapiroOFF1, &PapyrusWindow::hidePapyrus);
    bind(ui->Stampa1, &PapyrusWindow::print);
    bind(ui->cambiaPapiro1, &PapyrusWindow::changePapyrus);
    bind(ui->salvaImmagine1, &PapyrusWindow::saveImage);
    bind(ui->copia1, &PapyrusWindow::copy);
    bind(ui->cartiglio1, &PapyrusWindow::showCartouche);
    bind(ui->schedeClasse1, &PapyrusWindow::showClassSheets);
    // The usual keys, working on the papyrus itself, not only while the menu
    // is open: Ctrl+C copies, Ctrl+S saves, Ctrl+P prints.
    ui->copia1->setShortcuts(QKeySequence::Copy);
    ui->salvaImmagine1->setShortcuts(QKeySequence::Save);
    ui->Stampa1->setShortcuts(QKeySequence::Print);
    addActions({ui->copia1, ui->salvaImmagine1, ui->Stampa1});
    // The menu shows which of Papiro ON and Papiro OFF is in force.
    auto* backgroundShown = new QActionGroup(this);
    backgroundShown->setExclusive(true);
    for (QAction* action : {ui->PapiroON1, ui->PapiroOFF1}) {
        action->setCheckable(true);
        backgroundShown->addAction(action);
    }
    ui->PapiroON1->setChecked(true);
    // The menu from the keyboard: the Menu key opens it through the window
    // system; Shift+F10 is the same key on keyboards without one.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, &PapyrusWindow::openMenuFromKeyboard);
    // The hidden button translates whatever the text window holds.
    connect(ui->Traduzione, &QPushButton::clicked, this, [this] { translate(textWindow()->text()); });

    // Saves and prints are written away from the window, which goes on
    // answering; the busy cursor shows meanwhile.
    m_output = new OutputQueue(this);
    connect(m_output, &OutputQueue::busyChanged, this, [this](bool busy) {
        updateCursor();
        if (!busy)
            emit outputEnded();
    });

    m_backgroundLoader = new PictureLoader(this);
    connect(m_backgroundLoader, &PictureLoader::loaded, this,
        [this](const QString&, const LoadedPicture& loaded) { backgroundLoaded(loaded); });
    connect(m_backgroundLoader, &PictureLoader::failed, this,
        [this](const QString&, const QString& message) { backgroundFailed(message); });
}

PapyrusWindow::~PapyrusWindow() = default;

BackgroundView* PapyrusWindow::background() const
{
    return ui->sfondo;
}

QMenu* PapyrusWindow::popupMenu() const
{
    return ui->PopupMenu;
}

GlyphChart* PapyrusWindow::chart()
{
    if (!m_chart)
        m_chart = new GlyphChart(this);
    return m_chart;
}

TextWindow* PapyrusWindow::textWindow()
{
    if (!m_textWindow) {
        m_textWindow = new TextWindow(this);
        connect(m_textWindow, &TextWindow::translateRequested, this, &PapyrusWindow::translate);
    }
    return m_textWindow;
}

const std::vector<PlacedCell>& PapyrusWindow::cells() const
{
    return m_cells->cells();
}

const PlacedCell* PapyrusWindow::cellAt(QPoint point) const
{
    return m_cells->cellAt(point);
}

std::optional<std::size_t> PapyrusWindow::focusedCell() const
{
    return m_cells->focusRing();
}

PapyrusScene PapyrusWindow::scene() const
{
    PapyrusScene scene;
    scene.client = size();
    scene.cells = m_cells->cells();
    if (ui->sfondo->isVisibleTo(this))
        scene.background = ui->sfondo->content();
    for (const RuleView* rule : findChildren<RuleView*>(QString(), Qt::FindDirectChildrenOnly))
        if (rule->isVisibleTo(this))
            scene.rules.append(rule->geometry());
    scene.title = windowTitle();
    return scene;
}

bool PapyrusWindow::event(QEvent* event)
{
    // The cells are drawn, not widgets: the tooltip of the one under the
    // pointer is shown from here.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const PlacedCell* cell = cellAt(help->pos())) {
            QToolTip::showText(help->globalPos(), QString(QChar(cell->Hint)), this, CellRect(*cell));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void PapyrusWindow::resizeEvent(QResizeEvent* event)
{
    // The background always covers the client area, shown or hidden, so its
    // height is the height the column layout works with.
    ui->sfondo->setGeometry(rect());
    m_cells->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void PapyrusWindow::openMenuFromKeyboard()
{
    // Under the pointer when it is over the papyrus, as the Menu key does;
    // else at the papyrus' top left corner.
    QPoint at = mapFromGlobal(QCursor::pos());
    if (!rect().contains(at))
        at = QPoint(MenuKeyInset, MenuKeyInset);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, mapToGlobal(at));
    QCoreApplication::sendEvent(this, &event);
}

void PapyrusWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->globalPos();
    // From the keyboard on a cell: beside that cell.
    if (const auto cell = focusedCell(); cell && event->reason() == QContextMenuEvent::Keyboard)
        at = mapToGlobal(CellRect(cells()[*cell]).topLeft() + QPoint(MenuKeyInset, MenuKeyInset));
    ui->PopupMenu->popup(at);
    event->accept();
}

namespace {

std::optional<CellKey> CellKeyOf(const QKeyEvent& event)
{
    // Shift makes no difference; with Ctrl, Alt or Meta the key is a command's.
    if (event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return std::nullopt;
    std::optional<CellKey> key;
    switch (event.key()) {
    case Qt::Key_Up: key = CellKey::Up; break;
    case Qt::Key_Down: key = CellKey::Down; break;
    case Qt::Key_Left: key = CellKey::Left; break;
    case Qt::Key_Right: key = CellKey::Right; break;
    case Qt::Key_Home: key = CellKey::Home; break;
    case Qt::Key_End: key = CellKey::End; break;
    case Qt::Key_Escape: key = CellKey::Escape; break;
    default: break;
    }
    return key;
}

} // namespace

void PapyrusWindow::keyPressEvent(QKeyEvent* event)
{
    const std::optional<CellKey> key = CellKeyOf(*event);
    const CellFocusMove move = key ? MoveCellFocus(cells(), focusedCell(), *key) : CellFocusMove {};
    if (!move.Taken) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    focusCell(move.Cell);
}

void PapyrusWindow::keyReleaseEvent(QKeyEvent* event)
{
    // A tooltip hides as any key is let go: the letter of the cell the key
    // has just moved to stays.
    if (CellKeyOf(*event) && focusedCell()) {
        event->accept();
        showFocusedLetter();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void PapyrusWindow::focusCell(std::optional<std::size_t> cell)
{
    m_cells->setFocusRing(cell);
    if (focusedCell())
        showFocusedLetter();
    else
        QToolTip::hideText();
    AnnounceCellFocus(*this);
}

void PapyrusWindow::showFocusedLetter()
{
    const auto cell = focusedCell();
    if (!cell || !hasFocus())
        return;
    // The hover's tooltip, without the area a pointer would leave: the
    // letter stays until the keyboard moves on. A tooltip shows a cursor's
    // height (16 pixels for the usual one) below the point it is given:
    // given the cell's lower part, it shows under the ring, not over the glyph.
    const PlacedCell& shown = cells()[*cell];
    const QRect square = CellRect(shown);
    const QPoint under(square.center().x(), square.bottom() - 12);
    QToolTip::showText(mapToGlobal(under), QString(QChar(shown.Hint)), this);
}

bool PapyrusWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cells && focusedCell()) {
        if (event->type() == QEvent::FocusIn) {
            // Back to the papyrus: the ring shows again on the cell the
            // keyboard was on, announced once Qt has announced the glyph area.
            m_cells->update();
            m_announceCell.start();
        } else if (event->type() == QEvent::FocusOut) {
            m_cells->update();
            QToolTip::hideText();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PapyrusWindow::mousePressEvent(QMouseEvent* event)
{
    // A click puts the focus on the papyrus itself, as Escape does.
    if (focusedCell())
        focusCell(std::nullopt);
    QWidget::mousePressEvent(event);
}

void PapyrusWindow::translate(const QString& text)
{
    // Only the latest text stays on the papyrus; its lines joined as the
    // core joins them for either edition.
    const bool cellFocused = focusedCell().has_value();
    m_cells->setCells(LayoutText(LayoutInput(CoreText(text)), ui->sfondo->height()));
    m_text = text;
    // The cell the keyboard was on is gone with its run.
    if (cellFocused) {
        QToolTip::hideText();
        AnnounceCellFocus(*this);
    }
}

void PapyrusWindow::showChart()
{
    // On the screen that holds the papyrus, wherever the papyrus was moved.
    CentreOnScreen(*chart(), screen());
    chart()->exec();
}

void PapyrusWindow::showTextWindow()
{
    CentreOnScreen(*textWindow(), screen());
    textWindow()->exec();
}

void PapyrusWindow::showPapyrus()
{
    ui->sfondo->show();
    ui->PapiroON1->setChecked(true);
}

void PapyrusWindow::hidePapyrus()
{
    ui->sfondo->hide();
    ui->PapiroOFF1->setChecked(true);
}

void PapyrusWindow::print()
{
    // One printer for the whole run, so the user's choice of printer, paper
    // and orientation holds for the next print too.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // A papyrus wider than tall starts on a sideways page: upright, its
        // proportional print would lose its right third. The user may still
        // turn the page.
        if (width() > height())
            m_printer->setPageOrientation(QPageLayout::Landscape);
    }
    if (!RunPrintSetup(*m_printer, this))
        return;
    printWith(*m_printer);
}

void PapyrusWindow::printWith(const QPrinter& printer)
{
    // The job prints the papyrus as it is now, on a printer of its own: the
    // user may change the window, or the choice of printer, meanwhile.
    std::shared_ptr<QPrinter> own = CopyOfPrinter(printer);
    m_output->run([papyrus = scene(), own] { PrintPapyrus(Detached(papyrus), *own); });
}

void PapyrusWindow::showCartouche()
{
    const bool first = !m_cartouche;
    if (first)
        m_cartouche = new CartoucheWindow(this);
    // The text's first line is the likeliest name; a name the user typed is kept.
    if (first || m_cartouche->name().isEmpty()) {
        qsizetype end = 0;
        while (end < m_text.size() && m_text[end] != u'\r' && m_text[end] != u'\n'
            && m_text[end] != QChar::LineSeparator && m_text[end] != QChar::ParagraphSeparator)
            ++end;
        m_cartouche->setName(m_text.left(end).trimmed());
    }
    m_cartouche->show();
    m_cartouche->raise();
    m_cartouche->activateWindow();
}

void PapyrusWindow::showClassSheets()
{
    if (!m_classSheets)
        m_classSheets = new ClassSheetsWindow(this);
    m_classSheets->show();
    m_classSheets->raise();
    m_classSheets->activateWindow();
}

void PapyrusWindow::changePapyrus()
{
    if (!m_openPicture)
        m_openPicture = new OpenPictureDialog(this);
    const std::optional<QString> file = m_openPicture->execute();
    if (!file)
        return;
    loadBackground(*file);
}

QSize PapyrusWindow::backgroundDecodeSize() const
{
    const QScreen* shown = screen();
    const QSize largest
        = shown ? (QSizeF(shown->availableSize()) * shown->devicePixelRatio()).toSize() : size();
    return largest.expandedTo(size()) * 2;
}

bool PapyrusWindow::loadingBackground() const
{
    return m_backgroundLoader->isLoading();
}

bool PapyrusWindow::writingOutput() const
{
    return m_output->isBusy();
}

void PapyrusWindow::updateCursor()
{
    if (loadingBackground() || writingOutput())
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void PapyrusWindow::loadBackground(const QString& fileName)
{
    // Loaded first and swapped in only on success: a file that fails leaves
    // the old background in place. Meanwhile the papyrus shows that it is
    // busy, and every command goes on with the background that is shown.
    // The picture thread makes the screen copy as well: reducing a large
    // picture to the window's size is long work of its own.
    const QSize drawn = backgroundDecodeSize();
    const QSize shown = (QSizeF(ui->sfondo->size()) * ui->sfondo->devicePixelRatioF()).toSize();
    m_backgroundLoader->start(fileName, [drawn, shown](const QString& name, const std::stop_token& stop) {
        LoadedPicture loaded {LoadPicture(name, drawn, stop), {}};
        if (!shown.isEmpty())
            loaded.image = ScreenCopy(loaded.picture, shown);
        return loaded;
    });
    updateCursor();
}

void PapyrusWindow::backgroundLoaded(const LoadedPicture& loaded)
{
    updateCursor();
    ui->sfondo->setPicture(loaded.picture, loaded.image);
    emit backgroundLoadEnded();
}

void PapyrusWindow::backgroundFailed(const QString& message)
{
    updateCursor();
    ShowErrorReport(message);
    emit backgroundLoadEnded();
}

void PapyrusWindow::saveImage()
{
    if (!m_saveImage)
        m_saveImage = new SaveImageDialog(this);
    if (const auto choice = m_saveImage->execute())
        saveTo(choice->fileName, choice->format);
}

void PapyrusWindow::saveTo(const QString& fileName, ImageFormat format)
{
    // A pipe nobody reads fails at once rather than hold the output thread.
    m_output->run(
        [papyrus = scene(), fileName, format] {
            SavePapyrus(Detached(papyrus), fileName, format, DefaultPngScale, PipeReader::MustBeThere);
        },
        [dialog = m_saveImage, fileName] {
            // The dialog opens next time where this save worked.
            if (dialog)
                dialog->saved(fileName);
        });
}

void PapyrusWindow::copy()
{
    QGuiApplication::clipboard()->setMimeData(
        PapyrusMimeData(scene(), m_text, devicePixelRatioF()).release());
}

} // namespace nerumbo
