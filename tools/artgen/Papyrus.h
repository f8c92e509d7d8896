#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace artgen {

struct PapyrusSheet {
    QString name;
    int width = 0;
    int height = 0;
    std::uint32_t seed = 0;
    /// Average colour the finished texture is brought to.
    double red = 0, green = 0, blue = 0;
    /// The window's client size at which the texture is first shown; a copy
    /// at exactly that size is stored beside it, so the window's first paint
    /// needs no decoding and no scaling.
    int shownWidth = 0;
    int shownHeight = 0;
};

/// The two textures: the main window's and the glyph chart's.
std::vector<PapyrusSheet> PapyrusSheets();

/// Papyrus: horizontal strips laid over vertical ones, each strip made of
/// long fibres, with darker seams where strips meet and uneven colouring.
QImage MakePapyrus(const PapyrusSheet& sheet);

/// The texture stretched to another size, without keeping its proportions,
/// each pixel the bilinear mean of the texture around its centre.
QImage Stretched(const QImage& texture, int width, int height);

} // namespace artgen
