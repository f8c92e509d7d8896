#include "GlyphChart.h"

#include "GlyphArt.h"
#include "GlyphSet.h"
#include "GlyphView.h"
#include "SignTable.h"
#include "ui_GlyphChart.h"

#include <QLabel>

#include <algorithm>

namespace nerumbo {

namespace {

// Space left between a letter that had to move and the glyphs on either side.
constexpr int MovedLetterGap = 3;
// The smallest letter size worth showing; a font wider than any that makes
// the letters smaller than this draws them at this size.
constexpr int SmallestLetterSize = 8;

// The glyph a letter names: the nearest one to its right, level with it.
const GlyphView* GlyphOfLetter(const QRect& mark, const QList<GlyphView*>& glyphs)
{
    const GlyphView* found = nullptr;
    for (const GlyphView* glyph : glyphs) {
        const QRect picture = glyph->geometry();
        if (picture.left() < mark.left() || mark.center().y() < picture.top()
            || mark.center().y() > picture.bottom())
            continue;
        if (!found || picture.left() < found->geometry().left())
            found = glyph;
    }
    return found;
}

// Where the space left of a glyph begins: after the nearest glyph on its left
// in the same row, or at the window's edge.
int RowSpaceStart(const QRect& picture, const QList<GlyphView*>& glyphs)
{
    int start = 0;
    for (const GlyphView* glyph : glyphs) {
        const QRect other = glyph->geometry();
        if (other.right() < picture.left() && other.bottom() >= picture.top()
            && other.top() <= picture.bottom())
            start = std::max(start, other.right() + 1 + MovedLetterGap);
    }
    return start;
}

// Sizes a letter to its text and keeps it where the chart's layout puts it
// when its font fits there. A wider font (whatever stands in for the chart's
// own on this machine) would run into the glyph: the letter then moves left,
// into the space after the previous glyph, level with its glyph, and only
// where even that space is too narrow is it drawn smaller.
void PlaceLetter(QLabel& label, const QList<GlyphView*>& glyphs)
{
    const QRect designed = label.geometry();
    label.adjustSize();
    const GlyphView* glyph = GlyphOfLetter(designed, glyphs);
    if (!glyph)
        return;
    const QRect picture = glyph->geometry();
    if (label.geometry().right() < picture.left() && label.height() <= picture.height())
        return;

    const int start = RowSpaceStart(picture, glyphs);
    const int room = picture.left() - MovedLetterGap - start;
    for (int size = label.font().pixelSize() - 1;
         (label.width() > room || label.height() > picture.height()) && size >= SmallestLetterSize; --size) {
        label.setStyleSheet(QStringLiteral("font-size: %1px;").arg(size));
        label.adjustSize();
    }
    // Level with the letters that kept their places, unless it is too tall
    // for that.
    const int top = designed.top() + label.height() - 1 <= picture.bottom()
        ? designed.top()
        : picture.top() + (picture.height() - label.height()) / 2;
    label.move(std::max(start, picture.left() - MovedLetterGap - label.width()), top);
}

} // namespace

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
    const auto glyphs = findChildren<GlyphView*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        PlaceLetter(*label, glyphs);
}

GlyphChart::~GlyphChart() = default;

} // namespace nerumbo
