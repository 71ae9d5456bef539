#include "ui/common/WaitBox.h"

#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "platform/Cp932.h"
#include "ui/boxes/MessageBox.h"
#include "ui/common/PanelHosts.h"
#include "ui/common/SharedPulse.h"
#include "ui/window/PanelContainer.h"
#include "ui/window/UiFrame.h"

#include <cstring>
#include <string_view>

CServerWaitBox* g_pServerWaitBox = nullptr;
CEditorWaitBox* g_pEditorWaitBox = nullptr;

namespace {

constexpr int32_t kTextWaitTitle = 139;

CSharedPulse g_waitPulse;

void DrawOnlyPhase(CWindowBase* w)
{
    w->Draw();
}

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
    if (hasMessage && OwnerTakesMessages(owner))
        ShowMultiLineMessageBox(owner, GetText(kTextWaitTitle), message.c_str(), 0, MESSAGE_BOX_OK);
}

void CWaitBox::Open()
{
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
    MoveTo(static_cast<float>(ui::Trunc(static_cast<float>(ui::DisplayWidth()) / 2.0f - width / 2.0f)),
           static_cast<float>(ui::Trunc(static_cast<float>(ui::DisplayHeight()) / 2.0f - height / 2.0f)));
}

void CWaitBox::SetCaption(const char* text)
{
    const std::string_view view(text != nullptr ? text : "");
    const size_t n = plat::FitOnCharBoundary(view, kCaptionBytes);
    std::memcpy(captionText, view.data(), n);
    captionText[n] = '\0';
    const CFontRenderer* font = g_pFontRenderer;
    const float textWidth = font != nullptr ? font->MeasureWidth(captionText) : 0.0f;
    const float lineHeight = font != nullptr ? font->GetLineHeight() : 0.0f;
    captionX = ui::Trunc(clientWidth * 0.5f - textWidth * 0.5f);
    captionY = ui::Trunc(clientHeight * 0.5f - lineHeight * 0.5f);
}

void CWaitBox::SetMessage(const char* text)
{
    hasMessage = true;
    message = text != nullptr ? text : "";
}

void CWaitBox::Draw()
{
    CPrimitiveBatcher* batcher = g_pPrimitiveBatcher;
    CFontRenderer* font = g_pFontRenderer;
    if (batcher == nullptr)
        return;
    if (font != nullptr)
        font->ResetQueues();
    batcher->Begin(130);
    DrawClientBackground();
    DrawFrame();
    const uint32_t a = CSharedPulse::TextAlpha(g_waitPulse.Advance(), alpha);
    if (font != nullptr) {
        const float tx = clientX + static_cast<float>(captionX), ty = clientY + static_cast<float>(captionY);
        font->QueueText(tx + 1.0f, ty + 1.0f, captionText, ui::WithAlpha(0x000000, a));
        font->QueueText(tx, ty, captionText, ui::WithAlpha(0xFFFFFF, a));
    }
    batcher->End();
    if (font != nullptr)
        font->Flush();
    ui::BindAtlas();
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
