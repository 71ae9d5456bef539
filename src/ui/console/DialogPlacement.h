#pragma once
// How the control window's dialogs open: centred on the owner's client area, then moved back onto
// the screen (left and top edges not below 0, right and bottom edges not past the display).
#include "ui/window/WindowBase.h"

void CentreOnOwnerClient(CWindowBase* window);

// Fading in and out around `running`, shown and taking input, sized, captioned and centred as above.
// The caller gives the focus.
void OpenCentredDialog(CDialogWindow* dialog, WindowPhase running, float width, float height, const char* caption);

// A new dialog of `owner` (made with the owner and `args`), stored as the owner's dialog child; the
// caller opens it.
template <typename Dialog, typename... Args>
Dialog* MakeDialogChild(CWindowBase* owner, Args... args)
{
    auto* dialog = new Dialog(owner, args...);
    if (owner != nullptr)
        owner->dialogChild = dialog;
    return dialog;
}
