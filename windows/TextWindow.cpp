#include "TextWindow.h"
#include "ui_TextWindow.h"

#include "CoreText.h"
#include "TextRules.h"

#include <QKeyEvent>

namespace nerumbo {

TextWindow::TextWindow(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TextWindow>())
{
    ui->setupUi(this);
    ui->Testo->setMaxLength(MaxTextLength);
    connect(ui->traduci, &QPushButton::clicked, this, &TextWindow::translateClicked);
    // Not the dialog's default button: Enter in the text box makes a new
    // line, and the default button's frame would look like the focus while
    // the text box has it.
    ui->traduci->setAutoDefault(false);
    ui->traduci->installEventFilter(this);
}

TextWindow::~TextWindow() = default;

QString TextWindow::text() const
{
    // The characters as typed: the plain-text view would turn a no-break
    // space into a blank, which the papyrus would write as a blank cell.
    // Paragraphs and line breaks (Shift+Enter) both end a line.
    return FromCoreText(LayoutInput(CoreText(ui->Testo->document()->toRawText())));
}

bool TextWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Styles mark the focus only once it has moved by the keyboard; a button
    // that took it from a click would look unfocused while Space and Enter
    // press it. Marked however it came.
    if (watched == ui->traduci && event->type() == QEvent::FocusIn)
        setAttribute(Qt::WA_KeyboardFocusChange);
    // Enter presses the focused button, as Space does, though it is not the
    // dialog's default button.
    if (watched == ui->traduci && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui->traduci->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TextWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each opening is for typing: the dialog would give the focus back to
    // the button that closed it last, where Space writes the old text again.
    ui->Testo->setFocus(Qt::ActiveWindowFocusReason);
}

void TextWindow::translateClicked()
{
    // Closing first only ends the modal loop once this handler returns; the
    // papyrus is written while the window is still on screen.
    accept();
    emit translateRequested(text());
}

} // namespace nerumbo
