#pragma once

#include "Cartouche.h"

#include <QDialog>

#include <optional>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nerumbo {

/// "Cartiglio": a name in a cartouche, with a live preview, its orientation
/// and its glyphs' height, to save, print or copy.
class CartoucheWindow : public QDialog {
    Q_OBJECT
public:
    explicit CartoucheWindow(QWidget* parent = nullptr);

    /// Start with this name (the papyrus text's first line).
    void setName(const QString& name);
    QString name() const;
    /// The cartouche for the current settings, or nothing when the name cannot be written.
    const std::optional<CartoucheLayout>& layout() const { return m_layout; }
    /// What the window says under the preview: a problem or the characters left out.
    QString report() const;

    /// Save to a file, its type from the extension; throws Error on failure.
    void saveTo(const QString& fileName);

public slots:
    void save();
    void print();
    void copy();

private:
    void update();

    QLineEdit* m_name;
    QRadioButton* m_vertical;
    QRadioButton* m_horizontal;
    QDoubleSpinBox* m_glyphMm;
    QLabel* m_preview;
    QLabel* m_report;
    QPushButton* m_save;
    QPushButton* m_print;
    QPushButton* m_copy;
    std::optional<CartoucheLayout> m_layout;
    QString m_folder;
};

} // namespace nerumbo
