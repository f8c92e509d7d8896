#pragma once

namespace nerumbo {

/// Let screen readers see the papyrus' glyph cells as its children, each
/// named by its character. The cells are drawn, not widgets, so they are
/// described here; the objects are made only when an assistive tool asks.
void InstallPapyrusAccessibility();

class PapyrusWindow;

/// Tell screen readers where the keyboard is now: on the papyrus's focused
/// cell (read by its character), or on the papyrus itself.
void AnnounceCellFocus(PapyrusWindow& papyrus);

} // namespace nerumbo
