#pragma once
// Connects the input-method windows, the screen mode dialog and the notice queue dialog to the
// window manager's overlay slots and the main menu's hooks; the interface services call it before
// the window manager is made.
void InstallImeAndDialogHooks();
