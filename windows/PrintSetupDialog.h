#pragma once

class QPrinter;
class QWidget;

namespace nerumbo {

/// The printer setup dialog `DialogoStampa`, shown modally over `parent`.
/// The choice is stored in `printer`, which the caller keeps for later prints.
/// False when the user cancels.
bool RunPrintSetup(QPrinter& printer, QWidget* parent);

} // namespace nerumbo
