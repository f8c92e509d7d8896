#pragma once

#include "Cartouche.h"
#include "ClassSheets.h"
#include "PapyrusExport.h"

#include <QString>

class QPrinter;

namespace nerumbo {

/// PNG cartouches are drawn at 300 dots per inch unless asked otherwise.
inline constexpr int DefaultCartoucheDpi = 300;
inline constexpr int MinCartoucheDpi = 72;
inline constexpr int MaxCartoucheDpi = 1200;
/// Blank paper around a saved cartouche, in millimetres.
inline constexpr double CartoucheMarginMm = 5;

/// A PNG of the cartouche at `dpi`: white, the drawing within its margin.
/// Throws Error when the picture would be too large to make.
QImage CartoucheImage(const CartoucheLayout& cartouche, int dpi);

/// Write the cartouche to `fileName`: PNG at `dpi`, SVG or PDF at its size in
/// millimetres with the glyphs as vectors. `name` is the file's title, and in
/// a PDF also text that search and screen readers find. Written through a
/// temporary file: on failure it throws Error and leaves the old file alone.
void SaveCartouche(const CartoucheLayout& cartouche, const QString& name, const QString& fileName,
    ImageFormat format, int dpi = DefaultCartoucheDpi);

/// The class sheets as one PDF, one page each.
QByteArray ClassSheetsPdf(const ClassSheets& sheets);

/// The same written to `fileName` as SaveCartouche writes.
void SaveClassSheets(const ClassSheets& sheets, const QString& fileName);

/// The cartouche at its size on a printer set up by the caller, in the
/// page's top-left corner within its margins; smaller if the page is. Throws Error when the printer cannot
/// start.
void PrintCartouche(const CartoucheLayout& cartouche, QPrinter& printer);

/// The class sheets on a printer set up by the caller, a page each.
/// Throws Error when the printer cannot start.
void PrintClassSheets(const ClassSheets& sheets, QPrinter& printer);

} // namespace nerumbo
