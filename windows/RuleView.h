#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

class QPainter;

namespace nerumbo {

/// A column separator of the papyrus: a black rounded rule with a thin black
/// outline, drawn as vectors so that it prints sharp.
class RuleView : public QWidget {
    Q_OBJECT
public:
    explicit RuleView(QWidget* parent = nullptr);

    /// Whether a layer above draws this rule (with its siblings, in one
    /// pass) instead of the rule itself.
    void setDrawnAbove(bool drawnAbove) { m_drawnAbove = drawnAbove; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_drawnAbove = false;
};

/// Draw rules at the given rectangles, as RuleView draws itself: from one
/// shared cached drawing on a screen at its own scale, as vectors otherwise.
void DrawRules(QPainter& painter, const QList<QRect>& rules, qreal devicePixelRatio);

} // namespace nerumbo
