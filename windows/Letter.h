#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TLettere;
}

/// The chart of the glyph alphabet, each glyph beside its letter.
class TLettere : public QDialog {
    Q_OBJECT
public:
    explicit TLettere(QWidget* parent = nullptr);
    ~TLettere() override;

private:
    std::unique_ptr<Ui::TLettere> ui;
};

extern TLettere* Lettere;
