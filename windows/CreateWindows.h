#pragma once

#include <memory>

namespace nerumbo {

class PapyrusWindow;

/// The three windows, made at once in their fixed order: the papyrus, then
/// the glyph chart and the text window, which the papyrus owns.
std::unique_ptr<PapyrusWindow> CreateWindows();

} // namespace nerumbo
