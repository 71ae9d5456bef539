// The object tool's view: zoom, scroll, keys and the preview drag. The room
// view's camera looks straight down with world +z up the view and +x to the right, so its own y
// axis is world +z.
#include "editor/ObjectPlacementTool.h"

#include "app/Input.h"
#include "platform/Time.h"
#include "platform/input/KeyCodes.h"
#include "ui/controls/Button.h"
#include "ui/window/UiFrame.h"

#include <algorithm>
#include <array>

using namespace plat::input;

namespace {

// Indexed by zoomLevel. The visible width is kRoomExtent divided by the factor, so level 4 shows
// half the extent and level 10 a seventh of it.
constexpr float kZoomFactors[CObjectPlacementTool::kMaxZoom + 1] = { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f,
                                                                     3.0f, 4.0f, 5.0f, 6.0f, 7.0f };
// World units moved per scroll button press or per key tick.
constexpr float kScrollStep = 100.0f;
// The shortest gap between key scroll steps.
constexpr uint32_t kKeyScrollMs = 50;
// The gap between repeated zooms while a zoom key is held.
constexpr uint32_t kKeyZoomMs = 200;
constexpr float kFar = 25000.0f;

bool KeyDown(uint8_t code)
{
    return g_pInput != nullptr && g_pInput->IsKeyDown(code);
}

// Down in this poll and up in the one before.
bool KeyWentDown(uint8_t code)
{
    // Bit 0x80 of a key's state means down, so this catches only the first poll of a press.
    return g_pInput != nullptr && (g_pInput->keys[code] & 0x80) != 0 && (g_pInput->prevKeys[code] & 0x80) == 0;
}

using KeySet = std::array<uint8_t, 3>;
// Any of the three keys in a set zooms.
constexpr KeySet kZoomInKeys = { kKeyNumpad9, kKeyPrior, kKeyAdd };
constexpr KeySet kZoomOutKeys = { kKeyNumpad3, kKeyNext, kKeySubtract };

bool AnyKey(bool (*test)(uint8_t), const KeySet& codes)
{
    return std::any_of(codes.begin(), codes.end(), test);
}

bool Pressed(const CButton* button)
{
    return button != nullptr && button->pressed != 0;
}

void Enable(CButton* button, bool on)
{
    if (button != nullptr)
        button->enabled = on ? 1 : 0;
}

} // namespace

// Returns true when the control was one of the view controls and was handled. Scroll buttons are
// still reported as handled while the pointer is over the preview, but they move nothing.
bool CObjectPlacementTool::OnViewControl(CControl* control)
{
    if (control == nullptr)
        return false;
    if (control == zoomInButton) {
        ZoomIn();
        return true;
    }
    if (control == zoomOutButton) {
        ZoomOut();
        return true;
    }
    const bool scroll = control == scrollUpButton || control == scrollDownButton || control == scrollLeftButton
        || control == scrollRightButton;
    if (!scroll)
        return false;
    // The preview drag owns the camera while the mouse is over the preview.
    if (MouseOverPreview())
        return true;
    if (control == scrollUpButton)
        ScrollView(0.0f, kScrollStep);
    else if (control == scrollDownButton)
        ScrollView(0.0f, -kScrollStep);
    else if (control == scrollLeftButton)
        ScrollView(-kScrollStep, 0.0f);
    else
        ScrollView(kScrollStep, 0.0f);
    return true;
}

void CObjectPlacementTool::ZoomIn()
{
    zoomLevel = static_cast<int8_t>(std::min<int32_t>(zoomLevel + 1, kMaxZoom));
    ApplyZoom();
}

void CObjectPlacementTool::ZoomOut()
{
    zoomLevel = static_cast<int8_t>(std::max<int32_t>(zoomLevel - 1, 0));
    ApplyZoom();
}

// The clamp keeps the table index in range even if zoomLevel was set elsewhere. The projection is
// a square of visibleWidth, and the camera is clamped again because the width it may travel
// changes with the zoom.
void CObjectPlacementTool::ApplyZoom()
{
    zoomLevel = static_cast<int8_t>(std::clamp<int32_t>(zoomLevel, 0, kMaxZoom));
    visibleWidth = kRoomExtent / kZoomFactors[zoomLevel];
    plat::MatrixOrthoLH(&roomProjection, visibleWidth, visibleWidth, 0.0f, kFar);
    ClampCamera();
    UpdateZoomButtons();
    UpdateScrollButtons();
}

void CObjectPlacementTool::ScrollView(float dx, float dz)
{
    roomCamera.MoveAlongX(dx);
    roomCamera.MoveAlongY(dz);
    ClampCamera();
}

// The preview is a square kPreviewPixels wide, placed at kPreviewLeft and kPreviewTop inside the
// client area.
bool CObjectPlacementTool::MouseOverPreview() const
{
    const float qx = static_cast<float>(ui::MouseX()) - (clientX + kPreviewLeft);
    const float qy = static_cast<float>(ui::MouseY()) - (clientY + kPreviewTop);
    return qx >= 0.0f && qy >= 0.0f && qx < kPreviewPixels && qy < kPreviewPixels;
}

// Keeps both view edges inside ±kRoomHalf. When the visible width equals 2·kRoomHalf, low and high
// are both 0 and the camera is held at the centre.
void CObjectPlacementTool::ClampCamera()
{
    const float h = visibleWidth / 2.0f;
    const float low = h - kRoomHalf, high = kRoomHalf - h;
    roomCamera(3, 0) = std::clamp(roomCamera(3, 0), low, high);
    roomCamera(3, 2) = std::clamp(roomCamera(3, 2), low, high);
    roomCamera.UpdateViewMatrix();
}

void CObjectPlacementTool::UpdateZoomButtons()
{
    Enable(zoomOutButton, zoomLevel > 0);
    Enable(zoomInButton, zoomLevel < kMaxZoom);
}

// Each scroll button is enabled only while the view's edge on that side is still inside the room.
// At zoom 0 all four are disabled.
void CObjectPlacementTool::UpdateScrollButtons()
{
    if (zoomLevel == 0) {
        for (CButton* b : { scrollUpButton, scrollDownButton, scrollLeftButton, scrollRightButton })
            Enable(b, false);
        return;
    }
    const float h = visibleWidth / 2.0f, cx = roomCamera(3, 0), cz = roomCamera(3, 2);
    Enable(scrollUpButton, cz + h < kRoomHalf);
    Enable(scrollDownButton, cz - h > -kRoomHalf);
    Enable(scrollLeftButton, cx - h > -kRoomHalf);
    Enable(scrollRightButton, cx + h < kRoomHalf);
}

// Does nothing without focus. Arrow and numpad keys scroll at most once per 50 ms, and not while a
// scroll button is held.
void CObjectPlacementTool::HandleKeys()
{
    if (focused == 0)
        return;
    const uint32_t now = plat::timeGetTime();
    // Unsigned differences stay right across the clock's wrap.
    const bool scrollHeld = Pressed(scrollUpButton) || Pressed(scrollDownButton) || Pressed(scrollLeftButton)
        || Pressed(scrollRightButton);
    if (now - lastKeyScrollTime > kKeyScrollMs && !scrollHeld) {
        if (KeyDown(kKeyLeft) || KeyDown(kKeyNumpad4))
            roomCamera(3, 0) -= kScrollStep;
        if (KeyDown(kKeyRight) || KeyDown(kKeyNumpad6))
            roomCamera(3, 0) += kScrollStep;
        if (KeyDown(kKeyUp) || KeyDown(kKeyNumpad8))
            roomCamera(3, 2) += kScrollStep;
        if (KeyDown(kKeyDown) || KeyDown(kKeyNumpad2))
            roomCamera(3, 2) -= kScrollStep;
        lastKeyScrollTime = now;
    }
    // A fresh press zooms at once and restarts the timer. A held key then repeats only after 200
    // ms; for example, a press at 0 ms zooms again no earlier than 201 ms. record stays false
    // inside that window so the timer is not pushed back.
    if (!Pressed(zoomInButton) && !Pressed(zoomOutButton)) {
        bool record = true;
        if (AnyKey(KeyWentDown, kZoomInKeys)) {
            ZoomIn();
        } else if (AnyKey(KeyWentDown, kZoomOutKeys)) {
            ZoomOut();
        } else if (now - lastKeyZoomTime <= kKeyZoomMs) {
            record = false;
        } else {
            if (AnyKey(KeyDown, kZoomInKeys))
                ZoomIn();
            if (AnyKey(KeyDown, kZoomOutKeys))
                ZoomOut();
        }
        if (record)
            lastKeyZoomTime = now;
    }
    // Key scrolling moves the camera unclamped, so the view is rebuilt and then clamped.
    roomCamera.UpdateViewMatrix();
    ClampCamera();
}

// While the left button is held over the preview, the camera is centred on the room point under
// the pointer. Pixel offsets are scaled by kRoomExtent over kPreviewPixels, and qy is subtracted
// so that moving down the preview lowers z.
void CObjectPlacementTool::UpdatePreviewDrag()
{
    if (focused == 0 || !ui::LeftHeld())
        return;
    const float qx = static_cast<float>(ui::MouseX()) - (clientX + kPreviewLeft);
    const float qy = static_cast<float>(ui::MouseY()) - (clientY + kPreviewTop);
    if (qx < 0.0f || qy < 0.0f || qx >= kPreviewPixels || qy >= kPreviewPixels)
        return;
    roomCamera(3, 0) = (qx - 82.0f) * kRoomExtent / kPreviewPixels;
    roomCamera(3, 2) = (83.0f - qy) * kRoomExtent / kPreviewPixels;
    roomCamera.UpdateViewMatrix();
    ClampCamera();
}
