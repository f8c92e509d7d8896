#pragma once

/// Create the three windows in their fixed order: Papiro, Lettere, MTesto.
void CreateWindows();

/// The whole program: application object, windows, event loop, shut-down.
int RunNerumbo(int argc, char** argv);
