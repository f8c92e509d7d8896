#include "TextWindow.h"
#include "ui_TextWindow.h"

namespace nerumbo {

TextWindow::TextWindow(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TextWindow>())
{
    ui->setupUi(this);
    connect(ui->traduci, &QPushButton::clicked, this, &TextWindow::translateClicked);
}

TextWindow::~TextWindow() = default;

QString TextWindow::text() const
{
    return ui->Testo->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

void TextWindow::translateClicked()
{
    // Closing first only ends the modal loop once this handler returns; the
    // papyrus is written while the window is still on screen.
    accept();
    emit translateRequested(text());
}

} // namespace nerumbo
