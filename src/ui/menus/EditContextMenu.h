#pragma once
// The one Cut / Copy / Paste / Delete menu of the text-input fields. The window manager makes it
// as an overlay above the windows; it is shown for a field and hidden again rather than opened and
// closed, and tells the field the chosen command.
#include "ui/window/WindowBase.h"

#include <cstdint>

class CEditMenuClient;

class CEditContextMenu : public CWindowBase {
public:
    enum Command : int32_t { CUT = 0, COPY = 1, PASTE = 2, DELETE_TEXT = 3 };
    static constexpr int32_t kItemCount = 4;
    static constexpr uint8_t kEnabled = 1, kHovered = 2;

    struct Item {
        const char* text;
        IntRect rect; // relative to the menu
        uint8_t flags;
    };

    CEditContextMenu();
    ~CEditContextMenu() override;

    void Open() override;
    void Draw() override;

    // Shows the menu for `client` at the screen point, moved into the client area.
    void ShowFor(CEditMenuClient* owner, int32_t px, int32_t py);
    // Hidden (state 0); the client stays until the next ShowFor.
    void Hide() { state = WINDOW_HIDDEN; }
    void SetItemEnabled(int32_t index, uint8_t flag);
    // Hover and click, run by the manager before its hit test while the menu is shown.
    void Step();
    // A client that goes away: the menu hides when it was shown for it.
    void Forget(CEditMenuClient* owner);

    CEditMenuClient* client = nullptr;
    Item items[kItemCount];
};

// Set by its constructor, cleared by its destructor.
extern CEditContextMenu* g_pEditContextMenu;

CWindowBase* CreateEditContextMenu();
// Makes the window manager create the edit menu as its overlay (the other overlays stay as they
// are registered); called before the manager is made.
void RegisterEditContextMenu();

// Bytes of text on the clipboard (up to its first NUL); 0 without text.
int32_t GetClipboardTextLength();
