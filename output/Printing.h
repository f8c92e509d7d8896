#pragma once

#include "Error.h"

#include <QSize>

class QPrinter;

namespace nerumbo {

struct PapyrusScene;

/// Size in printer pixels of a client area of `client` screen pixels (96 per
/// inch) printed at its physical size on a printer of dpiX × dpiY pixels per
/// inch: each side scaled and rounded to the nearest pixel, halves upwards.
QSize PrintedSize(QSize client, int dpiX, int dpiY);

/// Print one page holding the papyrus: white, the background if shown, the
/// rules and the glyphs, clipped to its client area, from the top left
/// printable corner, at the size PrintedSize gives for the printer's
/// resolution. Glyphs and rules are outlines; a picture is sent at the
/// printer's resolution, no finer. Throws Error when there is no printer or
/// the job fails; the job is ended either way. Any thread, so long as
/// nothing else uses the printer meanwhile.
void PrintPapyrus(const PapyrusScene& scene, QPrinter& printer);

} // namespace nerumbo
