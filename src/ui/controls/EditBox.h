#pragma once
// The one-line text entry fields of the dialogs: any text, digits with a numeric value, and a masked
// entry of letters and digits. Each is a control that embeds the application's text field: the text
// input manager feeds the focused box typed characters, input-method results and keys; the box
// draws the field, maps the mouse onto it and handles the clipboard, the Ctrl shortcuts and the
// shared Cut/Copy/Paste/Delete menu.
#include "app/TextField.h"
#include "ui/window/Control.h"

#include <cstdint>
#include <string>

class CWindowBase;

class CEditBox : public CControl, public CTextField {
public:
    // The copy buffer's size: a box never holds more than one byte less.
    static constexpr int32_t kMaxBytes = 255;

    CEditBox();
    ~CEditBox() override;

    bool HitTest(float px, float py) override;
    void Draw() override;
    void SetFocus(uint8_t focus) override;
    void OnEditMenuCommand(int32_t command) override;
    void OnKeyDown(uint32_t virtualKey) override;

    void ClearText();
    // The selected characters onto the clipboard; without a selection the clipboard is emptied.
    void Copy();
    // The clipboard's text inserted at the caret as if typed: Tab becomes a blank, line breaks and
    // other control bytes go, a lead byte without its trail byte goes, and the walk ends at a NUL.
    void Paste();

    std::string text;
    uint8_t copyAllowed = 1;
    uint8_t cutAllowed = 1;
    uint32_t backgroundColour = 0xFFFFFFFF;
    uint32_t textColour = 0xFF000000;
    uint32_t caretColour = 0xFF0000FF;

protected:
    // The focused frame: blink, mouse, shortcuts, frame, text and caret; `shown` is what stands
    // for the text (itself, or the masked box's asterisks).
    void DrawFocused(const char* shown);
    void DrawUnfocused(const char* shown);

private:
    void HandleMouse();
    void HandleRightPress(int32_t dx, int32_t dy);
    void HandleShortcuts();
    void DrawFieldFrame();
    void DrawCaret(float caretX);
    // The caret for a point `dx` pixels right of the text origin; -1 when it misses every character.
    int32_t CaretAt(int32_t dx) const;
    float CellWidth() const;
    float Left() const;
    float Top() const;
    uint32_t OwnerAlpha() const;
};

class CNumberEditBox : public CEditBox {
public:
    CNumberEditBox();
    // The text's value (saturating at the int32 range); an empty text gives the value returned last.
    int32_t GetValue();

    int32_t cachedValue = 0;
};

class CAlnumEditBox : public CEditBox {
public:
    CAlnumEditBox();
    void Draw() override;
};

// A box at (x, y) in the window's client area, trunc(maxBytes x 8 + 6) wide (the width argument is
// not used) and `height` high, holding at most `maxBytes` bytes (1 to kMaxBytes).
CEditBox* CreateEditBox(CWindowBase* window, float x, float y, int32_t maxBytes, int32_t width, int32_t height);
CNumberEditBox* CreateNumberEditBox(CWindowBase* window, float x, float y, int32_t maxBytes, int32_t width,
                                    int32_t height);
CAlnumEditBox* CreateAlnumEditBox(CWindowBase* window, float x, float y, int32_t maxBytes, int32_t width,
                                  int32_t height);
