/*
 * Implements the pulsing status notices as panels. Each subclass records itself in its global
 * pointer when constructed and clears it when destroyed, and the factories refuse to make a second
 * notice while one exists. Open installs phase steps that keep the notice above the other panels
 * while it fades in, runs and fades out. All notices share one pulse. The publish notice can store
 * a result, and when it is destroyed that result becomes a result Info window under the same
 * owner.
 */
#include "ui/common/StatusNotice.h"

#include "ui/common/InfoWindow.h"
#include "ui/common/PulsingLine.h"
#include "ui/common/SharedPulse.h"
#include "ui/window/PanelContainer.h"
#include "ui/window/UiFrame.h"

CGameStatusNotice* g_pGameStatusNotice = nullptr;
CGameStateNotice* g_pGameStateNotice = nullptr;
CPublishStatusNotice* g_pPublishStatusNotice = nullptr;

namespace {

// One pulse for every notice, so notices shown together pulse in step.
CSharedPulse g_noticePulse;

// "ゲーム状況" and "公開状況" in code page 932.
const char kGameStatusTitle[] = "\x83\x51\x81\x5B\x83\x80\x8F\xF3\x8B\xB5";
const char kPublishStatusTitle[] = "\x8C\xF6\x8A\x4A\x8F\xF3\x8B\xB5";

// A notice stays above the container's other panels unless it is the active one; this runs in
// its phase step, before the container draws, so it is drawn last in the very same frame.
void KeepAbovePanels(CWindowBase* w)
{
    auto* container = dynamic_cast<CPanelContainer*>(w->owner);
    // Nothing moves without a container, for the active panel, or when the notice is already last.
    if (container == nullptr || container->activeChild == w || container->children.empty()
        || container->children.back() == w)
        return;
    container->RemoveChild(w);
    container->AppendChild(w);
}

void NoticeFadeIn(CWindowBase* w)
{
    KeepAbovePanels(w);
    PanelFadeIn(w);
}

void NoticeRunning(CWindowBase* w)
{
    KeepAbovePanels(w);
}

void NoticeFadeOut(CWindowBase* w)
{
    KeepAbovePanels(w);
    PanelFadeOut(w);
}

template <typename T>
T* Make(CWindowBase* owner, T* existing)
{
    // Null when one exists; ShowNotice then reuses the existing notice instead.
    if (existing != nullptr)
        return nullptr;
    T* notice = new T();
    notice->owner = owner;
    return notice;
}

} // namespace

CStatusNotice::CStatusNotice()
{
    // The size comes before the caption, because SetCaption centres the text on the client size.
    SetSize(320, 80);
    SetCaption("TEST");
}

void CStatusNotice::Open()
{
    openingPhase = NoticeFadeIn;
    runningPhase = NoticeRunning;
    closingPhase = NoticeFadeOut;
    // The phase steps are set before the base Open runs. The values after it replace the base's
    // defaults: alpha 0 makes the fade-in start from invisible, and the background byte 51 is 0.2
    // x 255.
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    backgroundAlpha = 0.2f;
    backgroundAlphaByte = 51;
    alpha = 0.0f;
    alphaByte = 0;
    // Centred in the owner: a 640 x 480 client area with a 320 x 80 notice places it at (160,
    // 200).
    if (owner != nullptr)
        PlaceInParent(owner, static_cast<float>(ui::Trunc(owner->clientWidth / 2.0f - width / 2.0f)),
                      static_cast<float>(ui::Trunc(owner->clientHeight / 2.0f - height / 2.0f)));
}

void CStatusNotice::SetCaption(const char* text)
{
    const SLineOrigin at = SetCentredLine(message, text, clientWidth, clientHeight);
    messageX = at.x;
    messageY = at.y;
}

void CStatusNotice::Draw()
{
    DrawPulsingLineWindow(*this, g_noticePulse, message, { messageX, messageY });
}

CGameStatusNotice::CGameStatusNotice()
{
    caption = kGameStatusTitle;
    g_pGameStatusNotice = this;
}

CGameStatusNotice::~CGameStatusNotice()
{
    if (g_pGameStatusNotice == this)
        g_pGameStatusNotice = nullptr;
}

CGameStateNotice::CGameStateNotice()
{
    caption = kGameStatusTitle;
    g_pGameStateNotice = this;
}

CGameStateNotice::~CGameStateNotice()
{
    if (g_pGameStateNotice == this)
        g_pGameStateNotice = nullptr;
}

CPublishStatusNotice::CPublishStatusNotice()
{
    caption = kPublishStatusTitle;
    SetSize(480, 80);
    // The placeholder is centred again on the new width of 480.
    SetCaption("TEST");
    g_pPublishStatusNotice = this;
}

CPublishStatusNotice::~CPublishStatusNotice()
{
    if (g_pPublishStatusNotice == this)
        g_pPublishStatusNotice = nullptr;
    // A result window appears only after SetResult was called and an owner is set.
    if (hasResult && owner != nullptr)
        CreateResultInfoWindow(owner, resultText.c_str());
}

void CPublishStatusNotice::SetResult(const char* text)
{
    hasResult = true;
    // A null text is stored as an empty string.
    resultText = text != nullptr ? text : "";
}

CGameStatusNotice* CreateGameStatusNotice(CWindowBase* owner)
{
    return Make(owner, g_pGameStatusNotice);
}

CGameStateNotice* CreateGameStateNotice(CWindowBase* owner)
{
    return Make(owner, g_pGameStateNotice);
}

CPublishStatusNotice* CreatePublishStatusNotice(CWindowBase* owner)
{
    return Make(owner, g_pPublishStatusNotice);
}

float StatusNoticePulseAngle()
{
    // Reads the angle without moving the pulse.
    return g_noticePulse.angle;
}
