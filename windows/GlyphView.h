#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace nerumbo {

/// A 40 × 40 glyph picture drawn transparent over whatever lies behind it.
/// Scaled without smoothing so that the line art stays crisp on dense screens.
class GlyphView : public QWidget {
    Q_OBJECT
public:
    explicit GlyphView(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return m_picture; }

    /// The character the glyph stands for: its tooltip, and its name for
    /// screen readers.
    void setLetter(const QString& letter);
    const QString& letter() const { return m_letter; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QString m_letter;
};

} // namespace nerumbo
