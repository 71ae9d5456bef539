#pragma once
// Connects the input-method windows, the screen mode, notice queue and Browser status dialogs to the
// window manager's overlay slots and the main menu's and control window's hooks; the interface
// services call it before the window manager is made.
void InstallImeAndDialogHooks();
