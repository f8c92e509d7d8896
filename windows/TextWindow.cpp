#include "TextWindow.h"
#include "ui_TextWindow.h"

#include "CoreText.h"
#include "TextRules.h"

namespace nerumbo {

TextWindow::TextWindow(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TextWindow>())
{
    ui->setupUi(this);
    ui->Testo->setMaxLength(MaxTextLength);
    connect(ui->traduci, &QPushButton::clicked, this, &TextWindow::translateClicked);
}

TextWindow::~TextWindow() = default;

QString TextWindow::text() const
{
    // The characters as typed: the plain-text view would turn a no-break
    // space into a blank, which the papyrus would write as a blank cell.
    // Paragraphs and line breaks (Shift+Enter) both end a line.
    return FromCoreText(LayoutInput(CoreText(ui->Testo->document()->toRawText())));
}

void TextWindow::translateClicked()
{
    // Closing first only ends the modal loop once this handler returns; the
    // papyrus is written while the window is still on screen.
    accept();
    emit translateRequested(text());
}

} // namespace nerumbo
