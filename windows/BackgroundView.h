#pragma once

#include "Picture.h"

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace nerumbo {

/// The papyrus background: a picture stretched over the whole widget,
/// without keeping its proportions.
class BackgroundView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)
public:
    explicit BackgroundView(QWidget* parent = nullptr);

    /// Resource or file the picture was first loaded from (set by the layout).
    QString source() const { return m_source; }
    void setSource(const QString& source);

    const Picture& picture() const;
    /// A new picture; `screenCopy`, when given, is ScreenCopy() of it made
    /// beforehand (off the window's thread), used while the size matches.
    void setPicture(const Picture& picture, const QImage& screenCopy = {});

    /// The picture as the screen shows it at a pixel size, on the window's
    /// white, without the rules. Safe on any thread.
    static QImage ScreenCopy(const Picture& picture, QSize pixelSize);

    /// Rules (in this widget's coordinates) that lie on the background and
    /// never move: drawn into its screen copy once, so that a repaint of the
    /// papyrus is one copy where it would be twenty narrow fills.
    void setRules(const QList<QRect>& rules);
    /// Whether its screen copy holds the rules.
    bool holdsRules() const { return !m_rules.isEmpty(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& scaledPicture(const QSize& pixelSize, qreal devicePixelRatio);
    /// After the first paint (when the event loop comes round, or at the next
    /// paint): the stored texture shown straight from the program's pages is
    /// copied, the rules drawn into the copy, and the pages let go.
    void takeStoredCopy();

    QString m_source;
    // The source is decoded when first needed: a window built but not yet
    // shown (the chart) costs nothing at start-up.
    mutable bool m_sourcePending = false;
    mutable Picture m_picture;
    QPixmap m_cache; // the picture at the last painted size; rebuilt on resize only
    QImage m_screenCopy; // made with the picture, until it is first painted
    bool m_showsStored = false; // m_cache is the stored texture itself, without the rules
    bool m_storedPainted = false;
    QList<QRect> m_rules;
};

} // namespace nerumbo
