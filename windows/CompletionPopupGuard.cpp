#include "CompletionPopupGuard.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

namespace nerumbo {

CompletionPopupGuard::CompletionPopupGuard(QFileDialog& dialog)
    : QObject(&dialog)
    , m_dialog(dialog)
{
    m_closeLater.setSingleShot(true);
    m_closeLater.setInterval(0);
    connect(&m_closeLater, &QTimer::timeout, this, &CompletionPopupGuard::closePopup);
    // Qt's own dialog names its name field; a native one has no popup of ours.
    const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name || !name->completer())
        return;
    m_popup = name->completer()->popup();
    m_popup->installEventFilter(this);
    connect(&dialog, &QDialog::finished, this, &CompletionPopupGuard::closePopup);
}

bool CompletionPopupGuard::eventFilter(QObject* watched, QEvent* event)
{
    // Shown while the dialog is gone: closed again as soon as Qt has done
    // showing it, before any click can reach it.
    if (watched == m_popup && event->type() == QEvent::Show && !m_dialog.isVisible())
        m_closeLater.start();
    return QObject::eventFilter(watched, event);
}

void CompletionPopupGuard::closePopup()
{
    if (m_popup && m_popup->isVisible())
        m_popup->hide();
}

} // namespace nerumbo
