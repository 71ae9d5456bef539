#pragma once
// The base of every window: the outer frame, client area and title bar, the state and the three
// phase functions the window manager runs each frame (opening, running, closing), the controls in
// four lists with keyboard focus among them, the links to an owner and to modal children, the
// title-bar drag, the close box and the standard look.
#include "ui/window/Control.h"

#include <cstdint>
#include <vector>

class CWindowBase;

using WindowPhase = void (*)(CWindowBase* window);

enum WindowState : uint8_t {
    WINDOW_HIDDEN = 0,
    WINDOW_SHOWN = 1,
    WINDOW_CLOSED = 2, // deleted by the manager's next step
};

struct UvRect {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

class CWindowBase {
public:
    CWindowBase() = default;
    virtual ~CWindowBase();
    CWindowBase(const CWindowBase&) = delete;
    CWindowBase& operator=(const CWindowBase&) = delete;

    virtual void OnEnterKey(int32_t /*value*/) { }
    virtual void OnControl(CControl* /*control*/) { }
    virtual void OnMessageBoxResult(uint8_t /*button*/, int32_t /*value*/) { }
    virtual void OnContextMenuCommand(uint8_t /*item*/, int32_t /*value*/) { }
    virtual void OnControlDoubleClick(CControl* /*control*/) { }
    virtual void OnControlConfirm(CControl* /*control*/) { }
    virtual uint8_t OnActivate(uint8_t active);
    virtual void OnCloseBox() { Close(); }
    virtual void Close();
    virtual void BeginOpening();
    virtual void OnLButtonDown(float x, float y);
    virtual void OnLButtonUp(float x, float y);
    virtual void OnRButtonDown(float /*x*/, float /*y*/) { }
    virtual void OnRButtonUp(float /*x*/, float /*y*/) { }
    virtual void ExtraHook(int32_t, int32_t) { }
    virtual void Open();
    virtual void ReleaseControls();
    virtual void Draw() { }

    // Geometry.
    void MoveTo(float nx, float ny);
    void PlaceInParent(CWindowBase* parent, float px, float py);
    void SetSize(float w, float h);
    void SetClientSize(float w, float h);
    void UpdateRects();
    bool HitTest(int32_t px, int32_t py) const { return frameRect.Contains(px, py); }
    bool HitTestClient(int32_t px, int32_t py) const { return clientRect.Contains(px, py); }
    void GetClientCentre(int32_t* cx, int32_t* cy) const;
    void ScreenToClient(float* px, float* py) const;
    CWindowBase* RootOwner();

    // Child windows (the panels of a container; moved with it).
    void AppendChild(CWindowBase* window) { children.push_back(window); }
    void RemoveChild(CWindowBase* window);

    // Controls.
    void AddControl(CControl* control, int32_t atEnd);
    void AddImagePassControl(CControl* control, int32_t atEnd);
    void AddOverlayControl(CControl* control, int32_t atEnd);
    void AddTooltipControl(CControl* control) { tooltipControls.push_back(control); }
    void RemoveOverlayControl(CControl* control);
    void EnableAllControls(uint8_t flag);
    void HideAllControls(int32_t flag);
    void SetTitleIcon(float left, float top, float right, float bottom);
    // Takes every reference to the control out of the lists (the control is not deleted).
    void ForgetControl(CControl* control);

    // Keyboard focus among the controls.
    void SetFocusControl(CControl* control);
    CControl* FirstFocusableControl() const;
    CControl* NextFocusableControl() const;
    void FocusFirstControl();
    void FocusNextControl();
    void DropDisabledFocus();

    // Mouse, drag and close box.
    void BeginDrag(float mx, float my);
    void UpdateDrag(int32_t mx, int32_t my, const IntRect& bounds);
    void UpdateCloseBox();

    // Drawing helpers (inside a batch unless said otherwise).
    void DrawClientBackground();
    void DrawFrame();
    void DrawCloseBox(bool withCross);
    // The frame of a window with a menu bar, in a batch of its own with its own text pass.
    void DrawFrameWithMenu();
    void DrawControls();
    void DrawControlsAndFocus();
    void DrawAllControls();
    void DrawOverlayControls();
    void DrawTooltips();
    void DrawStandard();
    void DrawClientGradient(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
    // The colour with this window's alpha byte.
    uint32_t Faded(uint32_t colour) const;

    // Drops every link to `window` (owner, children, modal children, context menu).
    void ForgetWindow(CWindowBase* window);

    uint8_t interactive = 0;
    const char* caption = nullptr;
    uint8_t state = WINDOW_HIDDEN;
    WindowPhase openingPhase = nullptr;
    WindowPhase runningPhase = nullptr;
    WindowPhase closingPhase = nullptr;
    WindowPhase currentPhase = nullptr;
    uint8_t focused = 0;
    int32_t openDelay = 0;
    float x = 0.0f, y = 0.0f, width = 256.0f, height = 255.0f;
    float clientX = 0.0f, clientY = 0.0f, clientWidth = 0.0f, clientHeight = 0.0f;
    IntRect frameRect, clientRect, titleRect;
    uint8_t dragging = 0;
    int32_t grabX = 0, grabY = 0;
    int32_t userCounter = 0;
    uint32_t phaseTicks = 0;
    CWindowBase* owner = nullptr;
    float alpha = 1.0f, backgroundAlpha = 1.0f;
    uint8_t alphaByte = 255, backgroundAlphaByte = 255;
    CControl* focusedControl = nullptr;
    // The menu bar control; its presence lowers the client area by 21 pixels.
    CControl* menuBar = nullptr;
    std::vector<CWindowBase*> children;
    uint8_t closeBoxShown = 0, closeBoxArmed = 0, closeBoxActive = 0, dragAnywhere = 0;
    int32_t userValue = 0;
    std::vector<CControl*> controls, imagePassControls, overlayControls, tooltipControls;
    CWindowBase* messageBoxChild = nullptr;
    CWindowBase* dialogChild = nullptr;
    CWindowBase* contextMenu = nullptr;
    uint8_t titleIconShown = 0;
    UvRect titleIcon;

private:
    void DrawTitleAndBorders(uint32_t titleLeft, uint32_t titleRight, uint32_t frame);
    void QueueCaption(float shadowX, float shadowY, float textX, float textY, uint32_t colour);
};

// A child panel or a notice: drawn by its container, not by its own phases.
class CPanelWindow : public CWindowBase {
public:
    ~CPanelWindow() override = default;
};

// A modal dialog: its factory stores it as the owner's dialog child.
class CDialogWindow : public CWindowBase {
public:
    ~CDialogWindow() override = default;
    void Close() override;
};

// The phase functions windows choose from.
void OpenDelayCountdown(CWindowBase* window);
void WindowFadeIn(CWindowBase* window);
void WindowFadeOut(CWindowBase* window);
void PanelFadeIn(CWindowBase* window);
void PanelFadeOut(CWindowBase* window);
void OpenAtOnce(CWindowBase* window);
void EndOpening(CWindowBase* window);
void StandardRunningPhase(CWindowBase* window);
void EmptyHook(CWindowBase* window);
// A container's panel: the focus step only, since the container draws its panels itself.
void PanelRunningPhase(CWindowBase* window);

// Whether some usable control of the list is hit.
bool AnyControlHit(const std::vector<CControl*>& list, float x, float y);
// Sets the device viewport back to the whole screen (after children drew into their own).
void RestoreScreenViewport();

// How DrawFrameWithMenu draws the window's menu bar; the menu bar code sets it when it makes a bar.
using MenuBarDrawer = void (*)(CControl* bar);
inline MenuBarDrawer g_menuBarDrawer = nullptr;
