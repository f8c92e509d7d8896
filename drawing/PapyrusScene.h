#pragma once

#include "Background.h"
#include "TranslationRun.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace nerumbo {

/// The papyrus window's caption, which its saved drawings carry as their title.
inline constexpr char PapyrusCaption[] = "Valtrisco Papiro     di Ardelmo ver. 7-12-2009";

/// Everything the papyrus shows, as a plain value: cheap to copy (its
/// pictures are shared), and safe to hand to another thread to be painted
/// or saved while the window goes on.
struct PapyrusScene {
    /// The client area in pixels; everything outside it is clipped.
    QSize client;
    /// The glyph cells in text order: later ones lie above earlier ones.
    std::vector<PlacedCell> cells;
    /// What lies under the rules and the cells (white where hidden or transparent).
    PapyrusBackground background;
    /// The separators, in the client area's coordinates.
    QList<QRect> rules;
    /// The title a saved drawing carries.
    QString title;
};

/// The papyrus as a window of its designed size shows `text` over the stock
/// texture: what the command line draws without any window.
PapyrusScene StandardPapyrus(const QString& text);

/// The scene with its background detached (PapyrusBackground::detached):
/// to paint on another thread while the window paints its own. Call it on
/// that thread.
PapyrusScene Detached(const PapyrusScene& scene);

/// The separators of the designed papyrus, as the window places them.
QList<QRect> StandardRules();

/// The rectangle of a placed cell in the papyrus' client area.
QRect CellRect(const PlacedCell& cell);

} // namespace nerumbo
