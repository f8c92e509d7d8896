#pragma once

#include "TranslationRun.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <vector>

namespace nerumbo {

class BackgroundView;
class RuleView;

/// The glyph cells of one run, drawn in one paint over whatever lies beneath
/// (the papyrus and its rules), in text order so that later cells lie above
/// earlier ones. Transparent to the mouse: clicks and tooltips reach the
/// papyrus beneath, which asks cellAt() for the cell under the pointer.
class CellLayer : public QWidget {
    Q_OBJECT
public:
    explicit CellLayer(QWidget* parent = nullptr);

    /// The papyrus' rules, drawn here first, beneath the cells, unless the
    /// background beneath is shown and holds them already.
    void setRules(const QList<RuleView*>& rules, BackgroundView* background);

    void setCells(std::vector<PlacedCell> cells);
    const std::vector<PlacedCell>& cells() const { return m_cells; }
    const PlacedCell* cellAt(QPoint point) const;
    /// Changes whenever the cells are replaced, so that what was handed out
    /// about the old ones (accessibility objects) can tell it is stale.
    quint64 generation() const { return m_generation; }

    /// The cell the keyboard is on, ringed on screen while the papyrus has
    /// the focus: the ring is the view's, never part of what is saved,
    /// copied or printed. None hides it.
    void setFocusRing(std::optional<std::size_t> cell);
    std::optional<std::size_t> focusRing() const { return m_focusRing; }
    /// Where the ring of a cell is drawn: around it, kept inside the area so
    /// that a cell at an edge shows its whole ring.
    static QRectF FocusRingRect(const QRect& cell, const QRect& area);
    static constexpr qreal FocusRingWidth = 2.5;

signals:
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<PlacedCell> m_cells;
    QList<QPointer<RuleView>> m_rules;
    QPointer<BackgroundView> m_background;
    quint64 m_generation = 0;
    std::optional<std::size_t> m_focusRing;
};

} // namespace nerumbo
