#pragma once

#include "ColumnLayout.h"
#include "Picture.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QMenu;
class QPrinter;

namespace Ui {
class TPapiro;
}

namespace nerumbo {
class BackgroundView;
class GlyphView;
class OpenPictureDialog;
} // namespace nerumbo

/// The papyrus: the main window on which the text is written in glyph columns.
/// Every command lives in its context menu.
class TPapiro : public QWidget {
    Q_OBJECT
public:
    explicit TPapiro(QWidget* parent = nullptr);
    ~TPapiro() override;

    /// The background element `sfondo`; its height drives the column layout.
    nerumbo::BackgroundView* Background() const;
    /// Cells of the latest run by character position (entry 0 unused, skipped
    /// positions empty).
    const std::vector<QPointer<nerumbo::GlyphView>>& GlyphCells() const { return m_glyphCells; }
    QMenu* PopupMenu() const;

public slots:
    void TraduzioneClick(QObject* Sender = nullptr);
    void alfabeto1Click(QObject* Sender = nullptr);
    void Traduci1Click(QObject* Sender = nullptr);
    void PapiroON1Click(QObject* Sender = nullptr);
    void PapiroOFF1Click(QObject* Sender = nullptr);
    void Stampa1Click(QObject* Sender = nullptr);
    void cambiaPapiro1Click(QObject* Sender = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<Ui::TPapiro> ui;
    std::vector<QPointer<nerumbo::GlyphView>> m_glyphCells;
    nerumbo::PlacementCursor m_cursor;
    std::unique_ptr<QPrinter> m_printer; // the printer chosen last, kept for later prints
    QPointer<nerumbo::OpenPictureDialog> m_openPicture; // `ApriSfondo`, made on first use
};

extern TPapiro* Papiro;
