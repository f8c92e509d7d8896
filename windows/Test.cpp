#include "Test.h"

#include "MenuGEN.h"
#include "ui_Test.h"

TMTesto* MTesto = nullptr;

TMTesto::TMTesto(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TMTesto>())
{
    ui->setupUi(this);
    connect(ui->traduci, &QPushButton::clicked, this, [this] { traduciClick(ui->traduci); });
}

TMTesto::~TMTesto() = default;

QString TMTesto::MemoText() const
{
    return ui->Testo->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

void TMTesto::traduciClick(QObject*)
{
    // Closing first only ends the modal loop once this handler returns; the
    // run below still reads the memo.
    accept();
    if (Papiro)
        Papiro->TraduzioneClick(ui->traduci);
}
