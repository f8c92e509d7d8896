#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <array>

namespace artgen {

constexpr std::array<int, 4> IconSizes {16, 32, 48, 128};

/// The hand-written icon source, built into the generator.
QByteArray IconSvg();

/// The icon at one size: rendered from the SVG, or hand-set pixels where the
/// drawing would blur into a smudge.
QImage RenderIcon(const QByteArray& svg, int size);

/// A Windows .ico holding every image as a 32-bit BMP entry with its mask.
QByteArray EncodeIco(const QList<QImage>& images);

} // namespace artgen
