#pragma once
// The push buttons, check boxes, image toggle buttons with their radio groups and the etched group
// frame that windows put on their client areas. They poll the confirm key, a press that left them
// and their auto-repeat timer in Draw (once per frame), take the mouse press through
// OnMouseDown/OnMouseUp and report to their window's OnControl.
#include "ui/window/Control.h"

#include <cstdint>
#include <string>
#include <vector>

class CWindowBase;
class CTexture;

class CButton : public CControl {
public:
    CButton() { focusable = 1; }
    void Draw() override;
    void SetFocus(uint8_t focus) override;
    void OnMouseDown(float x, float y) override;
    void OnMouseUp(float x, float y) override;

    // Usually a text of the text table; the window assigns it.
    std::string caption;
    uint32_t textColour = 0xFF000000u;
    uint8_t pressed = 0;
    // The press came from the confirm key.
    uint8_t keyPress = 0;
    // Stepping buttons report at the press and then every interval while held.
    uint8_t autoRepeat = 0;
    uint32_t lastReportTime = 0;
    int32_t repeatInterval = 100;

protected:
    void RepeatTick();
    void ClearLostPress();
    void PollConfirm();
    void ResetWhenIdle();
    void DrawFace(float left, float top);
    void DrawCaption(float left, float top);
};

class CImageButton : public CButton {
public:
    void Draw() override;
    void SetImageRect(float u0, float v0, float u1, float v1);

    float tu0 = 0.0f, tv0 = 0.0f, tu1 = 0.0f, tv1 = 0.0f;
};

class CCheckBox : public CControl {
public:
    CCheckBox() { focusable = 1; }
    void Draw() override;
    void OnMouseDown(float x, float y) override;

    int32_t ticked = 0;
    // Not owned; null draws no label.
    const char* label = nullptr;
    uint32_t labelColour = 0xFFFFFFFFu;
};

class CRadioGroup;

class CToggleButton : public CControl {
public:
    CToggleButton() { focusable = 1; }
    void Draw() override;
    void OnMouseDown(float x, float y) override;
    void SetState(int32_t value) { state = value; }

    // 1 = selected (drawn sunken).
    int32_t state = 0;
    CRadioGroup* group = nullptr;
    uint32_t textColour = 0xFF000000u;
    // Not owned.
    const char* caption = nullptr;
    float textScale = 1.0f;

protected:
    // Clears the group (when grouped), flips the state and reports.
    void Select();
};

class CImageToggleButton : public CToggleButton {
public:
    void Draw() override;
    // Draws straight on the device, outside the window's batch, when a texture is set.
    void DrawImage() override;
    void SetImage(CTexture* image, float u0, float v0, float u1, float v1);

    float tu0 = 0.0f, tv0 = 0.0f, tu1 = 0.0f, tv1 = 0.0f;
    // Null: a cell of the shared interface texture, drawn inside the batch.
    CTexture* texture = nullptr;
};

// The members are not owned; the window releases them as its own controls.
class CRadioGroup : public CControl {
public:
    void Draw() override { }
    void AddButton(CToggleButton* button);
    void SetAll(int32_t value);

    std::vector<CToggleButton*> members;
};

class CImageButtonGroup : public CRadioGroup { };

// Its control size stays 0 x 0, so it is never hit and never takes the focus.
class CGroupCaption : public CControl {
public:
    void Draw() override;

    // Not owned.
    const char* caption = nullptr;
    int32_t frameWidth = 0, frameHeight = 0;
};

CButton* CreateButton(CWindowBase* window, float x, float y, float w, float h);
CImageButton* CreateImageButton(CWindowBase* window, float x, float y, float w, float h);
CCheckBox* CreateCheckBox(CWindowBase* window, float x, float y);
// Joins both the control list and the image-pass list.
CImageToggleButton* CreateImageToggleButton(CWindowBase* window, float x, float y, float w, float h);
CImageButtonGroup* CreateImageButtonGroup(CWindowBase* window);
CGroupCaption* CreateGroupCaption(CWindowBase* window, float x, float y, float w, float h);
