/*
 * Scrolls and zooms the current map view's camera from six buttons and the keyboard. Open builds
 * the buttons with auto-repeat and tooltips. RunningPhase then runs each frame: it polls keys
 * while the palette is focused and calls UpdateStates. UpdateStates disables every button when no
 * world is selected, and otherwise enables them from the camera's zoom index and scroll flags.
 * Keyboard repeat is paced by the lastKeyScroll and lastKeyZoom timestamps. The global pointer
 * lets the mini-map call PollKeys and UpdateStates.
 */
#include "editor/MapToolPalette.h"

#include "app/Input.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "editor/AreaEditorWindow.h"
#include "editor/EditorLinks.h"
#include "editor/MapViewCamera.h"
#include "platform/Time.h"
#include "platform/input/KeyCodes.h"
#include "ui/controls/Button.h"
#include "ui/window/UiFrame.h"

// Each constructor sets this pointer. A destructor clears it only if it still points at that
// palette.
CMapToolPalette* g_pMapToolPalette = nullptr;

namespace {

using namespace plat::input;

bool KeyDown(uint8_t code)
{
    return g_pInput != nullptr && g_pInput->IsKeyDown(code);
}

// True while the mouse holds the button down. PollKeys uses it so the keys do not act on top of a
// held button.
bool Busy(const CButton* button)
{
    return button != nullptr && button->pressed != 0;
}

void SetEnabled(CButton* button, bool on)
{
    if (button != nullptr)
        button->enabled = on ? 1 : 0;
}

} // namespace

// Clamps the level to 0..kMaxZoom before ApplyZoom. At 6, a step of +1 stays 6; at 0, a step of -1
// stays 0. ApplyZoom still runs in both cases.
void ZoomCurrentCamera(int32_t step)
{
    CMapViewCamera* camera = CurrentCamera();
    if (camera == nullptr)
        return;
    int32_t level = camera->zoomIndex + step;
    if (level < 0)
        level = 0;
    if (level > CMapToolPalette::kMaxZoom)
        level = CMapToolPalette::kMaxZoom;
    camera->zoomIndex = static_cast<int8_t>(level);
    camera->ApplyZoom();
}

CMapToolPalette::CMapToolPalette()
{
    g_pMapToolPalette = this;
}

CMapToolPalette::~CMapToolPalette()
{
    if (g_pMapToolPalette == this)
        g_pMapToolPalette = nullptr;
}

CMapToolPalette* CreateMapToolPalette(CWindowBase* owner)
{
    auto* palette = new CMapToolPalette();
    palette->owner = owner;
    return palette;
}

void CMapToolPalette::Open()
{
    openingPhase = PanelFadeIn;
    runningPhase = RunningPhase;
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    SetSize(124, 73);
    // The palette starts invisible and fades in. The background byte 51 is 0.2 × 255.
    alpha = 0.0f;
    backgroundAlpha = 0.2f;
    alphaByte = 0;
    backgroundAlphaByte = 51;
    caption = GetText(273);
    struct ButtonLayout {
        CButton** slot;
        float x, y;
        int32_t caption, tooltip;
        int32_t repeat;
    };
    // Scroll buttons repeat every 50 ms and zoom buttons every 200 ms, the same intervals PollKeys
    // uses for held keys.
    const ButtonLayout layouts[] = {
        { &scrollUp, 28, 5, 274, 278, kScrollRepeatMs },   { &scrollDown, 28, 25, 275, 279, kScrollRepeatMs },
        { &scrollLeft, 7, 15, 276, 280, kScrollRepeatMs }, { &scrollRight, 49, 15, 277, 281, kScrollRepeatMs },
        { &zoomIn, 74, 15, 282, 284, kZoomRepeatMs },      { &zoomOut, 94, 15, 283, 285, kZoomRepeatMs },
    };
    for (const ButtonLayout& s : layouts) {
        CButton* button = CreateButton(this, s.x, s.y, 20, 20);
        button->caption = GetText(s.caption);
        button->tooltip = GetText(s.tooltip);
        button->autoRepeat = 1;
        button->repeatInterval = s.repeat;
        *s.slot = button;
        // The editor shows the tooltips while it has the focus.
        if (owner != nullptr)
            owner->AddTooltipControl(button);
    }
    UpdateStates();
}

void CMapToolPalette::RunningPhase(CWindowBase* window)
{
    auto* self = static_cast<CMapToolPalette*>(window);
    self->FocusNextControl();
    if (self->focused != 0)
        self->PollKeys();
    self->UpdateStates();
}

void CMapToolPalette::UpdateStates()
{
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    // Without an editor or a selected world, all six buttons are disabled.
    if (editor == nullptr || editor->worldSelected == 0) {
        for (CButton* b : { scrollUp, scrollDown, scrollLeft, scrollRight, zoomIn, zoomOut })
            SetEnabled(b, false);
        return;
    }
    UpdateCameraStates();
}

// At zoom 0 the view shows the whole map, so scrolling and zooming out are off. Otherwise each
// arrow follows its scroll flag, and zoom in stays on below 6. Without a camera, the buttons keep
// their last states.
void CMapToolPalette::UpdateCameraStates()
{
    CMapViewCamera* camera = CurrentCamera();
    if (camera == nullptr)
        return;
    const uint8_t flags = camera->scrollFlags;
    const bool whole = camera->zoomIndex == 0;
    SetEnabled(scrollUp, !whole && (flags & SCROLL_UP) != 0);
    SetEnabled(scrollDown, !whole && (flags & SCROLL_DOWN) != 0);
    SetEnabled(scrollLeft, !whole && (flags & SCROLL_LEFT) != 0);
    SetEnabled(scrollRight, !whole && (flags & SCROLL_RIGHT) != 0);
    SetEnabled(zoomOut, !whole);
    SetEnabled(zoomIn, camera->zoomIndex < kMaxZoom);
}

// A zoom refreshes the button states at once. Scrolls wait for the next UpdateStates from
// RunningPhase.
void CMapToolPalette::OnControl(CControl* control)
{
    CMapViewCamera* camera = CurrentCamera();
    if (camera != nullptr) {
        if (control == scrollUp)
            camera->ScrollUp();
        else if (control == scrollDown)
            camera->ScrollDown();
        else if (control == scrollLeft)
            camera->ScrollLeft();
        else if (control == scrollRight)
            camera->ScrollRight();
        else if (control == zoomIn || control == zoomOut) {
            ZoomCurrentCamera(control == zoomIn ? 1 : -1);
            UpdateCameraStates();
        }
    }
    DropDisabledFocus();
}

// Scroll keys act at most every 50 ms, and the timestamp advances even when a held button blocks
// them. A Page Up or Page Down press zooms at once and restarts the 200 ms wait. Held zoom keys
// then step once per 200 ms, so a key pressed at 1000 ms next repeats at 1200 ms or later.
void CMapToolPalette::PollKeys()
{
    // With lastKeyScroll at 0xFFFFFFF0 and now at 0x20, the difference is 0x30 (48 ms), so no
    // scroll happens yet.
    const uint32_t now = plat::timeGetTime();
    CMapViewCamera* camera = CurrentCamera();
    // Unsigned differences stay right across the clock's wrap.
    if (now - lastKeyScroll >= kScrollRepeatMs) {
        const bool held = Busy(scrollUp) || Busy(scrollDown) || Busy(scrollLeft) || Busy(scrollRight);
        if (!held && camera != nullptr) {
            if (KeyDown(kKeyLeft) || KeyDown(kKeyNumpad4))
                camera->ScrollLeft();
            if (KeyDown(kKeyRight) || KeyDown(kKeyNumpad6))
                camera->ScrollRight();
            if (KeyDown(kKeyUp) || KeyDown(kKeyNumpad8))
                camera->ScrollUp();
            if (KeyDown(kKeyDown) || KeyDown(kKeyNumpad2))
                camera->ScrollDown();
        }
        lastKeyScroll = now;
    }
    if (Busy(zoomIn) || Busy(zoomOut))
        return;
    const uint8_t edges = g_pInput != nullptr ? g_pInput->pressedMask : 0;
    if (edges & INPUT_KEY_PAGE_UP) {
        ZoomCurrentCamera(1);
        lastKeyZoom = now;
    } else if (edges & INPUT_KEY_PAGE_DOWN) {
        ZoomCurrentCamera(-1);
        lastKeyZoom = now;
    } else if (now - lastKeyZoom >= kZoomRepeatMs) {
        if (KeyDown(kKeyPrior) || KeyDown(kKeyNumpad9) || KeyDown(kKeyAdd))
            ZoomCurrentCamera(1);
        if (KeyDown(kKeyNext) || KeyDown(kKeyNumpad3) || KeyDown(kKeySubtract))
            ZoomCurrentCamera(-1);
        lastKeyZoom = now;
    }
}

// Font queues are reset before the batch and flushed after it, so the caption text is drawn after
// the frame and controls. Tooltips come last, after the atlas is bound again.
void CMapToolPalette::Draw()
{
    if (g_pPrimitiveBatcher == nullptr)
        return;
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->ResetQueues();
    g_pPrimitiveBatcher->Begin(130);
    DrawClientBackground();
    DrawFrame();
    DrawControls();
    g_pPrimitiveBatcher->End();
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->Flush();
    ui::BindAtlas();
    DrawTooltips();
}
