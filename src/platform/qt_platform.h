// The Qt implementations of the program's seams: message boxes and prompts,
// letting events run, and the window registry.
#pragma once

namespace tavrin {

class Dialogs;

// The Qt message boxes and prompts (the ones InstallQtPlatform installs).
Dialogs& QtMessageBoxes();

// Installs QtDialogs, the Qt event pump and the window registry.
void InstallQtPlatform();

}  // namespace tavrin
