#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class GlyphChart;
}

namespace nerumbo {

/// The chart of the glyph alphabet, each glyph beside its letter (`Lettere`).
class GlyphChart : public QDialog {
    Q_OBJECT
public:
    explicit GlyphChart(QWidget* parent = nullptr);
    ~GlyphChart() override;

private:
    std::unique_ptr<Ui::GlyphChart> ui;
};

} // namespace nerumbo
