#pragma once

#include <memory>

class QPrinter;
class QWidget;

namespace nerumbo {

/// A printer of its own with the choices the setup dialog makes on
/// `printer` (destination, file, paper and orientation, copies, duplex,
/// colour) and its resolution: for a job that prints while the user may
/// open the dialog again.
std::unique_ptr<QPrinter> CopyOfPrinter(const QPrinter& printer);

/// The printer setup dialog `DialogoStampa`, shown modally over `parent`.
/// The choice is stored in `printer`, which the caller keeps for later prints.
/// False when the user cancels.
bool RunPrintSetup(QPrinter& printer, QWidget* parent);

} // namespace nerumbo
