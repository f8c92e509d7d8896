#pragma once

#include <QByteArray>

namespace nerumbo {

struct PapyrusScene;

/// The papyrus as an SVG document of its client area's size (at 96 pixels
/// per inch), written directly: each glyph used once in <defs> and a <use>
/// per cell with its letter as title; the rules as rounded rectangles; the
/// background once, a picture at the size it is drawn at for a document
/// shown at `embeddedScale` times its size (the stock texture at its own).
QByteArray PapyrusSvg(const PapyrusScene& scene, int embeddedScale);

} // namespace nerumbo
