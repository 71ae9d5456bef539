/*
 * Runs modal wait boxes that draw a pulsing line under a centred caption. CreateServerWaitBox and
 * CreateEditorWaitBox make a box, set its owner and make it the owner's dialog child. Each
 * subclass records itself in its global pointer until it is destroyed. Open sets the fade phases,
 * size and title and centres the box on the display, and Draw uses one pulse shared by every box.
 * A message stored with SetMessage is shown as a message box over the owner when the box is
 * destroyed.
 */
#include "ui/common/WaitBox.h"

#include "data/TextTable.h"
#include "ui/boxes/MessageBox.h"
#include "ui/common/PanelHosts.h"
#include "ui/common/PulsingLine.h"
#include "ui/common/SharedPulse.h"
#include "ui/window/PanelContainer.h"
#include "ui/window/UiFrame.h"

// Set by each constructor and cleared by the destructor only while it still points at that box, so
// an older box's destructor never unregisters a newer box of the same kind.
CServerWaitBox* g_pServerWaitBox = nullptr;
CEditorWaitBox* g_pEditorWaitBox = nullptr;

namespace {

constexpr int32_t kTextWaitTitle = 139;

// One pulse for every wait box, so boxes opened at different times pulse in step.
CSharedPulse g_waitPulse;

void DrawOnlyPhase(CWindowBase* w)
{
    w->Draw();
}

// A deferred message is shown only when the owner is the control window (while that window is not
// closing) or the editor window. A null owner or any other window drops the message.
bool OwnerTakesMessages(const CWindowBase* owner)
{
    if (owner == nullptr)
        return false;
    const CPanelContainer* control = GetControlWindow();
    if (control != nullptr && control->IsClosing())
        return false;
    return owner == control || owner == GetEditorWindow();
}

} // namespace

CWaitBox::CWaitBox()
{
    SetSize(420, 80);
    SetCaption("TEST");
}

CWaitBox::~CWaitBox()
{
    // The message box is made during destruction, so it appears over the owner after the wait box
    // itself is gone.
    if (hasMessage && OwnerTakesMessages(owner))
        ShowMultiLineMessageBox(owner, GetText(kTextWaitTitle), message.c_str(), 0, MESSAGE_BOX_OK);
}

void CWaitBox::Open()
{
    // The phases are assigned before the base Open. Size, alpha, state and caption are assigned
    // after it, so they keep the values set here.
    openingPhase = WindowFadeIn;
    runningPhase = DrawOnlyPhase;
    closingPhase = WindowFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    SetSize(420, 80);
    backgroundAlpha = 0.2f;
    backgroundAlphaByte = 51;
    alpha = 0.0f;
    alphaByte = 0;
    caption = GetText(kTextWaitTitle);
    // Centres on the display. With an 800 x 600 display and a 420 x 80 box, x = trunc(400 - 210) =
    // 190 and y = trunc(300 - 40) = 260.
    MoveTo(static_cast<float>(ui::Trunc(static_cast<float>(ui::DisplayWidth()) / 2.0f - width / 2.0f)),
           static_cast<float>(ui::Trunc(static_cast<float>(ui::DisplayHeight()) / 2.0f - height / 2.0f)));
}

void CWaitBox::SetCaption(const char* text)
{
    // Keeps the line's origin from SetCentredLine, which Draw passes back together with
    // captionText.
    const SLineOrigin at = SetCentredLine(captionText, text, clientWidth, clientHeight);
    captionX = at.x;
    captionY = at.y;
}

void CWaitBox::SetMessage(const char* text)
{
    hasMessage = true;
    // A null text still sets hasMessage, so the destructor then shows a message box with empty
    // text.
    message = text != nullptr ? text : "";
}

void CWaitBox::Draw()
{
    DrawPulsingLineWindow(*this, g_waitPulse, captionText, { captionX, captionY });
}

CServerWaitBox::CServerWaitBox()
{
    g_pServerWaitBox = this;
}

CServerWaitBox::~CServerWaitBox()
{
    if (g_pServerWaitBox == this)
        g_pServerWaitBox = nullptr;
}

CEditorWaitBox::CEditorWaitBox()
{
    g_pEditorWaitBox = this;
}

CEditorWaitBox::~CEditorWaitBox()
{
    if (g_pEditorWaitBox == this)
        g_pEditorWaitBox = nullptr;
}

namespace {

template <typename T>
T* MakeBox(CWindowBase* owner)
{
    T* box = new T();
    box->owner = owner;
    // Overwrites any earlier dialogChild of the owner. A null owner leaves the box with no parent
    // link.
    if (owner != nullptr)
        owner->dialogChild = box;
    return box;
}

} // namespace

CServerWaitBox* CreateServerWaitBox(CWindowBase* owner)
{
    return MakeBox<CServerWaitBox>(owner);
}

CEditorWaitBox* CreateEditorWaitBox(CWindowBase* owner)
{
    return MakeBox<CEditorWaitBox>(owner);
}

float WaitBoxPulseAngle()
{
    return g_waitPulse.angle;
}
