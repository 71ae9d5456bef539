#pragma once
// The passive controls that put text and small pictures into a window's client area: a line of
// text, a line through the emoji-capable text call, and a rectangle cut out of the interface atlas.
// They take no input; windows change their fields and the next frame shows it. Their control size
// stays 0 x 0, so hit tests and keyboard focus never reach them.
#include "ui/window/Control.h"

#include <cstdint>

class CLabel : public CControl {
public:
    void Draw() override;

    // Not owned: a text-table entry or a buffer the window rewrites in place.
    const char* text = nullptr;
    // Only the low 24 bits are used.
    uint32_t colour = 0;
    uint8_t shadow = 0;

protected:
    void DrawWith(bool emoji, uint32_t alpha);
};

class CColorLabel : public CLabel {
public:
    void Draw() override;
};

class CImageRect : public CControl {
public:
    void Draw() override;
    void SetUV(float u0, float v0, float u1, float v1);

    float tu0 = 0.0f, tv0 = 0.0f, tu1 = 0.0f, tv1 = 0.0f;
    int32_t shadow = 1;
    // The drawn size (the control size stays 0 x 0).
    int32_t drawWidth = 0, drawHeight = 0;
};

class CWindowBase;

CLabel* CreateLabel(CWindowBase* window, float x, float y, const char* text, uint32_t colour, uint8_t shadow);
CColorLabel* CreateColorLabel(CWindowBase* window, float x, float y, const char* text, uint32_t colour, uint8_t shadow);
CImageRect* CreateImageRect(CWindowBase* window, float x, float y, int32_t width, int32_t height);
