#pragma once
// The operator interface's edit-menu client as the application's text fields use it: the byte that
// says whether the shared Cut/Copy/Paste/Delete menu is shown for this client, and the way to hide
// it. The interface installs the hider of its shared menu window; without one only the byte clears.
#include <cstdint>

using EditMenuHider = void (*)();
inline EditMenuHider g_hideSharedEditMenu = nullptr;

class CEditMenuClient {
public:
    virtual ~CEditMenuClient() = default;
    // A command chosen from the edit menu (the interface's controls override it).
    virtual void OnEditMenuCommand(int32_t) { }

    void HideEditMenu()
    {
        m_editMenuShown = 0;
        if (g_hideSharedEditMenu != nullptr)
            g_hideSharedEditMenu();
    }

    // 1 while the shared edit menu is shown for this client.
    uint8_t m_editMenuShown = 0;
};
