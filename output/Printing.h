#pragma once

#include "Error.h"

#include <QSize>

class QPrinter;
class QWidget;

namespace nerumbo {

/// Size in printer pixels of a client area of `client` screen pixels (96 per
/// inch) printed at its physical size on a printer of dpiX × dpiY pixels per
/// inch: each side scaled and rounded to the nearest pixel, halves upwards.
QSize PrintedSize(QSize client, int dpiX, int dpiY);

/// Print one page holding the widget as it is shown: white, then the widget's
/// background and its visible children, clipped to its rectangle, from the top
/// left printable corner, at the size PrintedSize gives for the printer's
/// resolution. Throws Error when there is no printer or the job fails;
/// the job is ended either way.
void PrintWidget(QWidget& window, QPrinter& printer);

/// The printer setup dialog `DialogoStampa`, shown modally over `parent`.
/// The choice is stored in `printer`, which the caller keeps for later prints.
/// False when the user cancels.
bool RunPrintSetup(QPrinter& printer, QWidget* parent);

} // namespace nerumbo
