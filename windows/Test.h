#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TMTesto;
}

/// The window in which the user writes the text to translate.
class TMTesto : public QDialog {
    Q_OBJECT
public:
    explicit TMTesto(QWidget* parent = nullptr);
    ~TMTesto() override;

    /// The memo's whole text, lines joined by carriage return and line feed.
    QString MemoText() const;

public slots:
    void traduciClick(QObject* Sender = nullptr);

private:
    std::unique_ptr<Ui::TMTesto> ui;
};

extern TMTesto* MTesto;
