#pragma once
// The base of everything inside a window that shows itself or takes the mouse or keyboard: its
// place and size relative to the window's client area, its keyboard focus, enabled and hidden
// flags, an optional tooltip and the pulse of its focus frame.
#include <cstdint>

class CWindowBase;

struct IntRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // Right and bottom are outside.
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class CControl {
public:
    CControl() = default;
    virtual ~CControl() = default;
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    // The screen point taken relative to the owner's client origin.
    virtual bool HitTest(float x, float y);
    virtual void Draw() = 0;
    // The image pass of controls that draw a textured picture in a batch of its own.
    virtual void DrawImage() { }
    // Restarts the pulse at full strength.
    virtual void SetFocus(uint8_t focus);
    virtual void OnMouseDown(float /*x*/, float /*y*/) { }
    virtual void OnMouseUp(float /*x*/, float /*y*/) { }
    virtual void DrawFocusFrame();

    void SetPosition(float px, float py);
    void SetControlSize(int32_t w, int32_t h);
    // Drawn at once, over the window, while its owner is focused and the mouse rests on it.
    void DrawTooltip();
    // Whether hit tests, focus moves and the focus frame may take the control.
    bool IsUsable() const { return enabled != 0 && hidden == 0; }

    int32_t width = 0, height = 0;
    IntRect rect;
    uint8_t focused = 0;
    uint8_t enabled = 1;
    CWindowBase* owner = nullptr;
    float x = 0.0f, y = 0.0f;
    int32_t hidden = 0;
    const char* tooltip = nullptr;
    float tooltipFade = 0.0f;
    uint8_t focusable = 0;
    float focusPhase = 0.0f;

private:
    void UpdateRect();
    // The mouse lies inside the client area of the owner and of every window up its owner chain.
    bool MouseInsideOwners() const;
};
