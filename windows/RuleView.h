#pragma once

#include <QWidget>

namespace nerumbo {

/// A column separator of the papyrus: a black rounded rule with a thin black
/// outline, drawn as vectors so that it prints sharp.
class RuleView : public QWidget {
    Q_OBJECT
public:
    explicit RuleView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace nerumbo
