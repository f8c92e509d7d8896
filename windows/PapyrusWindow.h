#pragma once

#include "PapyrusExport.h"
#include "PapyrusScene.h"
#include "TranslationRun.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QPrinter;

namespace Ui {
class PapyrusWindow;
}

namespace nerumbo {

class BackgroundView;
class CartoucheWindow;
class ClassSheetsWindow;
class CellLayer;
class GlyphChart;
class OpenPictureDialog;
class OutputQueue;
struct LoadedPicture;
class PictureLoader;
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
    /// The cell the keyboard is on (the arrow keys move it), kept while the
    /// window is not active; none while the papyrus itself has the focus.
    std::optional<std::size_t> focusedCell() const;
    /// What the window shows, as a value to paint, save or print elsewhere.
    PapyrusScene scene() const;
    /// The text of the latest run, as it was handed over.
    const QString& text() const { return m_text; }
    /// Whether a background picture is being loaded.
    bool loadingBackground() const;
    /// Whether a save or a print is being written (on the output thread).
    bool writingOutput() const;
    /// The size, in device pixels, a new background is decoded at: the
    /// largest the window may be drawn at (the whole screen, saved at twice its size).
    QSize backgroundDecodeSize() const;

public slots:
    /// The translation run: the text's cells replace those of the last run.
    void translate(const QString& text);
    void showChart();
    void showTextWindow();
    void showPapyrus();
    void hidePapyrus();
    void print();
    void changePapyrus();
    /// Load a picture file as `sfondo`'s picture, in the background: the
    /// window goes on meanwhile, and the latest file asked for wins. A file
    /// that fails is reported and leaves the old picture in place.
    void loadBackground(const QString& fileName);
    /// "Salva immagine…": the client area as shown, to a PNG, SVG or PDF file.
    void saveImage();
    /// Write the papyrus as it is now to a file, on the output thread (see
    /// OutputQueue); a failure is reported when it happens.
    void saveTo(const QString& fileName, nerumbo::ImageFormat format);
    /// Print the papyrus as it is now with the printer's settings, on the
    /// output thread.
    void printWith(const QPrinter& printer);
    /// "Copia" and Ctrl+C: the picture and the text in hieroglyphs to the clipboard.
    void copy();
    /// "Cartiglio…": a name in a cartouche, at first the text's first line.
    void showCartouche();
    /// "Schede per la classe…": printable sheets from a list of names.
    void showClassSheets();

signals:
    /// The window's content has been painted on screen for the first time.
    void firstPainted();
    /// A background load has ended: the picture is in place or the error reported.
    void backgroundLoadEnded();
    /// Every save and print asked for has been written, or its error reported.
    void outputEnded();

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void backgroundLoaded(const LoadedPicture& loaded);
    /// The busy cursor while a picture loads or a file is written.
    void updateCursor();
    void backgroundFailed(const QString& message);
    /// Shift+F10: the context menu, as the Menu key opens it.
    void openMenuFromKeyboard();
    /// The keyboard onto a cell (ringed, its letter shown and announced) or
    /// back onto the papyrus itself.
    void focusCell(std::optional<std::size_t> cell);
    /// The focused cell's letter, where hovering its middle shows it.
    void showFocusedLetter();
    static constexpr int MenuKeyInset = 8;

    std::unique_ptr<Ui::PapyrusWindow> ui;
    CellLayer* m_cells = nullptr;
    // Announces the focused cell once Qt has announced the glyph area.
    QTimer m_announceCell;
    QPointer<GlyphChart> m_chart; // `Lettere`
    QPointer<TextWindow> m_textWindow; // `MTesto`
    std::unique_ptr<QPrinter> m_printer; // the printer chosen last, kept for later prints
    QPointer<OpenPictureDialog> m_openPicture; // `ApriSfondo`, made on first use
    QPointer<SaveImageDialog> m_saveImage; // `SalvaImmagine`, made on first use
    QPointer<CartoucheWindow> m_cartouche; // made on first use
    QPointer<ClassSheetsWindow> m_classSheets; // made on first use
    PictureLoader* m_backgroundLoader = nullptr;
    OutputQueue* m_output = nullptr;
    QString m_text;
};

} // namespace nerumbo
