#pragma once

#include <QWidget>

namespace nerumbo {

/// A column separator of the papyrus: a black rounded rule with a thin black
/// outline (drawn by PaintRules).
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

} // namespace nerumbo
