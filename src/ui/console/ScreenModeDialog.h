#pragma once
// The operator chooses the display resolution and colour depth among the usable modes, with
// vertical sync on or off, full screen or windowed. The change runs between frames through the
// frame queue, which reports back through ScreenModeApplied / ScreenModeFailed.
#include "app/FrameCalls.h"
#include "ui/window/WindowBase.h"

#include <string>
#include <vector>

class CButton;
class CCheckBox;
class CListView;

class CScreenModeDialog : public CWindowBase {
public:
    CScreenModeDialog();
    ~CScreenModeDialog() override;

    void OnControl(CControl* control) override;
    void OnMessageBoxResult(uint8_t button, int32_t value) override;
    uint8_t OnActivate(uint8_t active) override;
    void Close() override;
    void Open() override;
    void Draw() override { DrawStandard(); }

    CButton* windowedButton = nullptr;
    CButton* fullScreenButton = nullptr;
    CButton* closeButton = nullptr;
    CListView* modeList = nullptr;
    CCheckBox* vsyncCheck = nullptr;
    std::vector<std::string> widthTexts, heightTexts, depthTexts;
    // One per row, in row order (a row's value is its index here).
    std::vector<DisplayModeBlock> modes;

private:
    void FillModes();
    void SelectCurrentMode();
    const DisplayModeBlock* SelectedMode() const;
    void RequestChange(int32_t fullScreen);
};

extern CScreenModeDialog* g_pScreenModeDialog;

// Opens the dialog with the focus; null without a window manager or while one exists.
CScreenModeDialog* CreateScreenModeDialog();
// The frame queue's notes on the requested change.
void ScreenModeDialogApplied();
void ScreenModeDialogFailed();
