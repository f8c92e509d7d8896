#pragma once

#include "GlyphSet.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

namespace nerumbo {

/// A 40 × 40 glyph picture drawn transparent over whatever lies behind it.
/// Scaled without smoothing so that the line art stays crisp on dense screens.
class GlyphView : public QWidget {
    Q_OBJECT
public:
    explicit GlyphView(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    /// One glyph of the alphabet: its bitmap at a scale of 1, as the papyrus
    /// shows it, and its vector drawing at any other, crisp on dense screens.
    void setGlyph(GlyphId id);
    const QPixmap& picture() const { return m_picture; }

    /// The character the glyph stands for: its tooltip, and its name for
    /// screen readers.
    void setLetter(const QString& letter);
    const QString& letter() const { return m_letter; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    std::optional<GlyphId> m_glyph;
    QString m_letter;
};

} // namespace nerumbo
