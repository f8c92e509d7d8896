#include "GlyphChart.h"

#include "GlyphArt.h"
#include "GlyphSet.h"
#include "GlyphView.h"
#include "SignTable.h"
#include "ui_GlyphChart.h"

namespace nerumbo {

GlyphChart::GlyphChart(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::GlyphChart>())
{
    ui->setupUi(this);

    // Each glyph control bears its glyph's name; the pictures come from the
    // shared store so that the chart and the papyrus show the same copy.
    for (std::size_t index = 0; index < GlyphCount; ++index) {
        const auto id = static_cast<GlyphId>(index);
        const auto name = GlyphName(id);
        auto* view
            = findChild<GlyphView*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
                Qt::FindDirectChildrenOnly);
        if (!view)
            continue;
        view->setPicture(GlyphPicture(id));
        // The classical sign each glyph stands for; the blank stands for none.
        if (id != GlyphId::spazio) {
            const std::string_view sign = SignOf(id).description;
            view->setToolTip(QString::fromUtf8(sign.data(), qsizetype(sign.size())));
        }
    }

    // The letters are sized to their text, which is known only once the
    // style sheet has given them their font.
    ensurePolished();
    const auto labels = findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels)
        label->adjustSize();
}

GlyphChart::~GlyphChart() = default;

} // namespace nerumbo
