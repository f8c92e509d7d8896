#include "CreateWindows.h"

#include "PapyrusWindow.h"

namespace nerumbo {

std::unique_ptr<PapyrusWindow> CreateWindows()
{
    auto papyrus = std::make_unique<PapyrusWindow>();
    papyrus->chart();
    papyrus->textWindow();
    return papyrus;
}

} // namespace nerumbo
