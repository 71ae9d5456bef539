#pragma once
// The small panel of the area editor that moves the camera of the map view on show: four arrows
// scroll it, two buttons zoom it, and the keyboard does the same with repeat timing of its own while
// the palette (or a map view, through PollKeys) has the focus.
#include "ui/window/WindowBase.h"

#include <cstdint>

class CButton;

class CMapToolPalette : public CPanelWindow {
public:
    static constexpr uint32_t kScrollRepeatMs = 50;
    static constexpr uint32_t kZoomRepeatMs = 200;
    static constexpr int8_t kMaxZoom = 6;

    CMapToolPalette();
    ~CMapToolPalette() override;
    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override;

    void UpdateStates();
    void PollKeys();

    CButton* scrollUp = nullptr;
    CButton* scrollDown = nullptr;
    CButton* scrollLeft = nullptr;
    CButton* scrollRight = nullptr;
    CButton* zoomIn = nullptr;
    CButton* zoomOut = nullptr;
    uint32_t lastKeyScroll = 0;
    uint32_t lastKeyZoom = 0;

private:
    void UpdateCameraStates();
    static void RunningPhase(CWindowBase* window);
};

extern CMapToolPalette* g_pMapToolPalette;
CMapToolPalette* CreateMapToolPalette(CWindowBase* owner);
// One zoom step of the current camera, kept within 0..6.
void ZoomCurrentCamera(int32_t step);
