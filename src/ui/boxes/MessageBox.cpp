// The message box window: opening over its owner, the report of the pressed button, and closing
// with the focus handed back.
#include "ui/boxes/MessageBox.h"

#include "app/DisplayDevice.h"
#include "draw/FontRenderer.h"
#include "platform/window/WindowSystem.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

using ui::Trunc;

namespace {

// Without a font renderer the width is 0, so Open keeps the box at its own width.
float MeasuredWidth(const std::string& text)
{
    return g_pFontRenderer != nullptr ? g_pFontRenderer->MeasureWidth(text.c_str()) : 0.0f;
}

// The default is 800 by 600. The display's size replaces it only when both its width and its
// height are positive; a single positive value is not enough.
void DisplayClientSize(int32_t* w, int32_t* h)
{
    *w = 800;
    *h = 600;
    if (g_pDisplayDevice != nullptr && g_pDisplayDevice->clientWidth > 0 && g_pDisplayDevice->clientHeight > 0) {
        *w = g_pDisplayDevice->clientWidth;
        *h = g_pDisplayDevice->clientHeight;
    }
}

} // namespace

CMessageBox::CMessageBox()
{
    // The starting size; Open may widen the client area for a long text.
    width = 370.0f;
    height = 103.0f;
}

CMessageBox::~CMessageBox() = default;

void CMessageBox::SetCaption(const char* text)
{
    m_caption = text != nullptr ? text : "";
    // The base's caption points into m_caption, so it stays valid as long as the box lives, and it
    // is set again whenever m_caption changes.
    caption = m_caption.c_str();
}

void CMessageBox::SetText(const char* text)
{
    m_text = text != nullptr ? text : "";
}

void CMessageBox::Open()
{
    openingPhase = OpenAtOnce;
    runningPhase = StandardRunningPhase;
    closingPhase = WindowFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    SetSize(width, height);
    alpha = backgroundAlpha = 1.0f;
    alphaByte = backgroundAlphaByte = 255;
    const float textWidth = MeasuredWidth(m_text);
    // The client area is widened when the text would leave less than 10 pixels on each side. A
    // 360-wide client with a 345-pixel text gives 340 <= 345, so it becomes 465 wide.
    if (clientWidth - 20.0f <= textWidth)
        SetClientSize(textWidth + 120.0f, clientHeight);
    float px = 0.0f, py = 0.0f;
    if (owner != nullptr) {
        int32_t cx = 0, cy = 0;
        owner->GetClientCentre(&cx, &cy);
        // Each offset runs from the owner's client origin to its centre, minus half the box. The
        // two parts are truncated separately before they are subtracted.
        px = static_cast<float>(Trunc(static_cast<float>(cx) - owner->clientX) - Trunc(width / 2.0f));
        py = static_cast<float>(Trunc(static_cast<float>(cy) - owner->clientY) - Trunc(height / 2.0f));
        PlaceInParent(owner, px, py);
    } else {
        // Without an owner the box stands in the middle of the display.
        int32_t dw = 0, dh = 0;
        DisplayClientSize(&dw, &dh);
        MoveTo(static_cast<float>(dw / 2 - Trunc(width / 2.0f)), static_cast<float>(dh / 2 - Trunc(height / 2.0f)));
    }
    int32_t dw = 0, dh = 0;
    DisplayClientSize(&dw, &dh);
    // The box is clamped to the display: a negative coordinate becomes 0, and a box running past
    // the right or bottom edge is pulled back so it ends at that edge.
    float nx = x < 0.0f ? 0.0f : x, ny = y < 0.0f ? 0.0f : y;
    if (nx > static_cast<float>(dw) - width)
        nx = static_cast<float>(dw) - width;
    if (ny > static_cast<float>(dh) - height)
        ny = static_cast<float>(dh) - height;
    MoveTo(nx, ny);
    if (g_pWindowSystem != nullptr)
        g_pWindowSystem->MessageBeep(MB_ICONEXCLAMATION);
}

void CMessageBox::Close()
{
    CWindowManager* manager = g_pWindowManager;
    // Focus and the child link are handed back only while the owner is still in the manager's
    // list. Focus moves only when this box's root owner is the topmost unowned window, and it goes
    // to the owner's dialog child if there is one.
    if (owner != nullptr && manager != nullptr && manager->IndexOfWindow(owner, nullptr)) {
        if (manager->TopmostUnownedWindow() == RootOwner())
            manager->SetFocusWindow(owner->dialogChild != nullptr ? owner->dialogChild : owner);
        if (owner->messageBoxChild == this)
            owner->messageBoxChild = nullptr;
    }
    CWindowBase::Close();
}

void CMessageBox::OnControl(CControl* control)
{
    // A box that is already going reports nothing more: its owner has its answer.
    if (currentPhase != runningPhase || state != WINDOW_SHOWN)
        return;
    // The owner is held in a local and its link cleared before Close. The result is reported only
    // after the box has closed.
    CWindowBase* asker = owner;
    if (asker != nullptr && asker->messageBoxChild == this)
        asker->messageBoxChild = nullptr;
    Close();
    uint8_t slot = 0;
    // A control that sits in no slot reports slot 0, the same as button A.
    for (int32_t i = 0; i < kSlots; ++i)
        if (slots[i] != nullptr && slots[i] == control)
            slot = static_cast<uint8_t>(i);
    if (asker != nullptr)
        asker->OnMessageBoxResult(slot, resultValue);
}

void CMessageBox::FocusButton(int32_t n)
{
    // Out-of-range numbers and slots the layout left empty are ignored.
    if (n < 0 || n >= kSlots || slots[n] == nullptr)
        return;
    SetFocusControl(slots[n]);
}
