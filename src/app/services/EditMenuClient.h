#pragma once
// The operator interface's edit-menu client as the application's text fields use it: the byte that
// says whether the shared Cut/Copy/Paste/Delete menu is shown for this client, and the way to hide
// it. The interface installs the hider of its shared menu window; without one only the byte clears.
#include <cstdint>

using EditMenuHider = void (*)();
inline EditMenuHider g_hideSharedEditMenu = nullptr;

class CEditMenuClient;
// The interface's shared menu: shows it for a client at a screen point, and forgets a client that
// goes away (so that no later click on the menu reaches a deleted client).
using EditMenuShower = void (*)(CEditMenuClient* client, int32_t x, int32_t y);
inline EditMenuShower g_showSharedEditMenu = nullptr;
using EditMenuForgetter = void (*)(CEditMenuClient* client);
inline EditMenuForgetter g_forgetEditMenuClient = nullptr;

class CEditMenuClient {
public:
    virtual ~CEditMenuClient()
    {
        if (g_forgetEditMenuClient != nullptr)
            g_forgetEditMenuClient(this);
    }
    // A command chosen from the edit menu (the interface's controls override it): 0 Cut, 1 Copy,
    // 2 Paste, 3 Delete.
    virtual void OnEditMenuCommand(int32_t) = 0;

    void ShowEditMenu(int32_t x, int32_t y)
    {
        m_editMenuShown = 1;
        if (g_showSharedEditMenu != nullptr)
            g_showSharedEditMenu(this, x, y);
    }

    void HideEditMenu()
    {
        m_editMenuShown = 0;
        if (g_hideSharedEditMenu != nullptr)
            g_hideSharedEditMenu();
    }

    // 1 while the shared edit menu is shown for this client.
    uint8_t m_editMenuShown = 0;
};
