/*
 * Builds the value that painting works from, with no window involved: the text passes through
 * CoreText, LayoutInput and LayoutText to become placed cells, and the stock texture, the
 * separators and the title join them in one PapyrusScene.
 */
#include "PapyrusScene.h"

#include "ColumnLayout.h"
#include "CoreText.h"
#include "PapyrusGeometry.h"
#include "TextRules.h"

#include <string_view>

namespace nerumbo {

PapyrusScene StandardPapyrus(const QString& text)
{
    PapyrusScene scene;
    scene.client = QSize(PapyrusWidth, PapyrusHeight);
    // The lines joined as the core joins them for either edition.
    scene.cells = LayoutText(LayoutInput(CoreText(text)), PapyrusHeight);
    scene.background = PapyrusBackground::Stock(QString::fromLatin1(StockPapyrusTexture));
    scene.rules = StandardRules();
    scene.title = QString::fromLatin1(PapyrusCaption);
    return scene;
}

PapyrusScene Detached(const PapyrusScene& scene)
{
    // Only the background is replaced after the copy, so `scene` itself stays as it was.
    PapyrusScene copy = scene;
    copy.background = scene.background.detached();
    return copy;
}

QList<QRect> StandardRules()
{
    QList<QRect> rules;
    for (const RuleRect& rule : Separators())
        rules.append(QRect(rule.X, rule.Y, rule.Width, rule.Height));
    return rules;
}

QRect CellRect(const PlacedCell& cell)
{
    return {cell.Position.Left, cell.Position.Top, CellSize, CellSize};
}

} // namespace nerumbo
