#pragma once

namespace nerumbo {

/// Make "Tahoma" and "Tempus Sans ITC" resolve to free look-alikes where the
/// originals are not installed.
void RegisterStandInFonts();

} // namespace nerumbo
