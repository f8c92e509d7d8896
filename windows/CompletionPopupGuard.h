#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QFileDialog;
class QWidget;

namespace nerumbo {

/// Qt's file dialogs offer completions of a typed name in a popup list. The
/// list may show up after its dialog has closed, when the folder's contents
/// arrive late, and then floats over the papyrus and takes the next click.
/// This closes it with its dialog and keeps it closed while the dialog is.
class CompletionPopupGuard : public QObject {
    Q_OBJECT
public:
    /// Watches the name field's popup of `dialog`, and is owned by it.
    explicit CompletionPopupGuard(QFileDialog& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closePopup();

    QFileDialog& m_dialog;
    QPointer<QWidget> m_popup;
    QTimer m_closeLater; // closes the popup once Qt has done showing it
};

} // namespace nerumbo
