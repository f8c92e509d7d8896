#pragma once

#include "Background.h"

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace nerumbo {

/// The papyrus background: a picture stretched over the whole widget,
/// without keeping its proportions, with the rules that lie on it.
class BackgroundView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
public:
    explicit BackgroundView(QWidget* parent = nullptr);

    /// Stock texture the view shows until a picture is set (set by the layout).
    QString source() const { return m_background.source(); }
    void setSource(const QString& source);

    /// What the view shows, shown or not: for a scene of the window.
    const PapyrusBackground& content() const { return m_background; }
    Picture picture() const { return m_background.picture(); }
    /// A new picture; `screenCopy`, when given, is ScreenCopy() of it made
    /// beforehand (off the window's thread), used while the size matches.
    void setPicture(const Picture& picture, const QImage& screenCopy = {});

    /// Rules (in this widget's coordinates) that lie on the background and
    /// never move: drawn into its screen copy once, so that a repaint of the
    /// papyrus is one copy where it would be twenty narrow fills.
    void setRules(const QList<QRect>& rules);
    /// Whether its screen copy holds the rules.
    bool holdsRules() const { return !m_rules.isEmpty(); }

signals:
    void sourceChanged(const QString& source);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed();
    const QPixmap& scaledPicture(const QSize& pixelSize, qreal devicePixelRatio);
    /// After the first paint (when the event loop comes round, or at the next
    /// paint): the stored texture shown straight from the program's pages is
    /// copied, the rules drawn into the copy, and the pages let go.
    void takeStoredCopy();

    PapyrusBackground m_background;
    QPixmap m_cache; // the picture at the last painted size; rebuilt on resize only
    qreal m_cacheRatio = 0;
    QImage m_screenCopy; // made with the picture, until it is first painted
    bool m_showsStored = false; // m_cache is the stored texture itself, without the rules
    bool m_storedPainted = false;
    QList<QRect> m_rules;
    QTimer m_takeStoredCopy; // once the event loop comes round after the first paint
};

} // namespace nerumbo
