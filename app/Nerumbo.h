#pragma once

#include <memory>

namespace nerumbo {

class Application;
class PapyrusWindow;

/// Start-up up to the papyrus on screen: the icon and the papyrus alone,
/// centred and shown. What only the dialogs need (their fonts, Qt's Italian
/// texts, the dialogs themselves) is made once the papyrus has been painted.
std::unique_ptr<PapyrusWindow> ShowPapyrus(Application& app);

/// The whole program: application object, windows, event loop, shut-down.
int RunNerumbo(int argc, char** argv);

} // namespace nerumbo
