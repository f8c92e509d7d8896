#pragma once

#include "TranslationRun.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QMenu;
class QPrinter;

namespace Ui {
class PapyrusWindow;
}

namespace nerumbo {

class BackgroundView;
class CellLayer;
class GlyphChart;
class OpenPictureDialog;
class SaveImageDialog;
class TextWindow;

/// The papyrus: the main window on which the text is written in glyph
/// columns. Every command lives in its context menu. It owns the glyph chart
/// and the text window, and draws the cells of the latest run itself.
class PapyrusWindow : public QWidget {
    Q_OBJECT
public:
    explicit PapyrusWindow(QWidget* parent = nullptr);
    ~PapyrusWindow() override;

    /// The background element `sfondo`; its height drives the column layout.
    BackgroundView* background() const;
    QMenu* popupMenu() const;
    /// The two dialogs, made on first use.
    GlyphChart* chart();
    TextWindow* textWindow();

    /// The cells of the latest run, in text order.
    const std::vector<PlacedCell>& cells() const;
    /// The cell under a point of the client area, if any (the topmost one).
    const PlacedCell* cellAt(QPoint point) const;
    /// The text of the latest run, as it was handed over.
    const QString& text() const { return m_text; }

public slots:
    /// The translation run: the text's cells replace those of the last run.
    void translate(const QString& text);
    void showChart();
    void showTextWindow();
    void showPapyrus();
    void hidePapyrus();
    void print();
    void changePapyrus();
    /// "Salva immagine…": the client area as shown, to a PNG, SVG or PDF file.
    void saveImage();
    /// "Copia" and Ctrl+C: the picture and the text in hieroglyphs to the clipboard.
    void copy();

signals:
    /// The window's content has been painted on screen for the first time.
    void firstPainted();

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Shift+F10: the context menu, as the Menu key opens it.
    void openMenuFromKeyboard();
    static constexpr int MenuKeyInset = 8;

    std::unique_ptr<Ui::PapyrusWindow> ui;
    CellLayer* m_cells = nullptr;
    QPointer<GlyphChart> m_chart; // `Lettere`
    QPointer<TextWindow> m_textWindow; // `MTesto`
    std::unique_ptr<QPrinter> m_printer; // the printer chosen last, kept for later prints
    QPointer<OpenPictureDialog> m_openPicture; // `ApriSfondo`, made on first use
    QPointer<SaveImageDialog> m_saveImage; // `SalvaImmagine`, made on first use
    QString m_text;
};

} // namespace nerumbo
