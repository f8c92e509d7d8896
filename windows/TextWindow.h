#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TextWindow;
}

namespace nerumbo {

/// The window in which the user writes the text to translate (`MTesto`).
class TextWindow : public QDialog {
    Q_OBJECT
public:
    explicit TextWindow(QWidget* parent = nullptr);
    ~TextWindow() override;

    /// The memo's whole text as typed, lines joined by carriage return and line feed.
    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

signals:
    /// The button was pressed: the window has closed and this text is to be written.
    void translateRequested(const QString& text);

private:
    void translateClicked();

    std::unique_ptr<Ui::TextWindow> ui;
};

} // namespace nerumbo
