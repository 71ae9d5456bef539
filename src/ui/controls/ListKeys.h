#pragma once
// The per-frame input the list controls read: the confirm key's press edge (ControlInput.h), this
// frame's key-down messages for the arrows (so they follow the keyboard's own repeat), the double
// click and whether the mouse moved.
#include "app/Input.h"
#include "ui/controls/ControlInput.h"

namespace ui {

inline bool UpKeyDown()
{
    return g_pInput != nullptr && (g_pInput->repeatKeys & INPUT_KEY_UP) != 0;
}

inline bool DownKeyDown()
{
    return g_pInput != nullptr && (g_pInput->repeatKeys & INPUT_KEY_DOWN) != 0;
}

inline bool DoubleClicked()
{
    return g_pInput != nullptr && g_pInput->doubleClick != 0;
}

inline bool MouseMoved()
{
    return g_pInput != nullptr && g_pInput->cursorMoved != 0;
}

} // namespace ui
