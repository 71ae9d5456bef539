#include "ui/common/PanelPosts.h"

#include "app/services/GameServices.h"
#include "area/AreaStore.h"
#include "ui/common/InfoWindow.h"
#include "ui/common/PanelHosts.h"
#include "ui/common/StatusNotice.h"
#include "ui/common/WaitBox.h"
#include "ui/menus/ContextMenu.h"
#include "ui/window/PanelContainer.h"
#include "ui/window/WindowManager.h"

namespace {

// Reuses the notice when it exists (shown again, drawn last), else makes it as a panel.
template <typename T>
void ShowNotice(CPanelContainer* container, T* existing, T* (*create)(CWindowBase*), const char* text)
{
    if (container == nullptr)
        return;
    CStatusNotice* notice = existing;
    if (notice != nullptr) {
        notice->state = WINDOW_SHOWN;
        container->RemoveChild(notice);
        container->AppendChild(notice);
    } else {
        notice = create(container);
        if (notice == nullptr)
            return;
        container->AddChild(notice);
    }
    notice->SetCaption(text);
}

// The viewer client is in the area: its slot in state 2 or 3 with a viewer present.
bool ViewerInArea()
{
    IGameServices* game = g_pGameServices;
    if (game == nullptr)
        return false;
    const uint8_t slot = game->GetViewerSlotState();
    return (slot == 2 || slot == 3) && game->HasViewer();
}

void RunHook(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

// The field-map and floor-map menus each hold a command that changes the area; it must wait while the
// area's state changes, and a menu already open is closed rather than left offering it.
void EnableAreaChangingMenuItems(uint8_t enabled)
{
    if (CFieldMapContextMenu* menu = g_pFieldMapContextMenu) {
        menu->SetItemEnabled(2, enabled);
        if (enabled == 0)
            menu->Close();
    }
    if (CFloorMapContextMenu* menu = g_pFloorMapContextMenu) {
        menu->SetItemEnabled(3, enabled);
        if (enabled == 0)
            menu->Close();
    }
}

} // namespace

void ShowServerWaitBoxPost(const char* caption)
{
    if (g_pServerWaitBox != nullptr) {
        g_pServerWaitBox->SetCaption(caption);
        return;
    }
    CPanelContainer* control = GetControlWindow();
    if (control == nullptr || g_pWindowManager == nullptr)
        return;
    CServerWaitBox* box = CreateServerWaitBox(control);
    g_pWindowManager->OpenWindow(box, 1);
    box->SetCaption(caption);
}

void CloseServerWaitBoxPost()
{
    if (g_pServerWaitBox != nullptr)
        g_pServerWaitBox->Close();
}

void CloseServerWaitBoxWithMessagePost(const char* text)
{
    if (g_pServerWaitBox == nullptr)
        return;
    g_pServerWaitBox->SetMessage(text);
    g_pServerWaitBox->Close();
}

void CloseEditorWaitBoxPost()
{
    if (g_pEditorWaitBox != nullptr)
        g_pEditorWaitBox->Close();
    RunHook(GetPanelPostHooks().editorWaitBoxClosed);
}

void ShowGameStatusPost(const char* text)
{
    if (GetAreaStore()->mode.load() == 0)
        ShowNotice<CGameStatusNotice>(GetControlWindow(), g_pGameStatusNotice, CreateGameStatusNotice, text);
    if (ViewerInArea())
        ShowNotice<CGameStateNotice>(GetEditorWindow(), g_pGameStateNotice, CreateGameStateNotice, text);
    EnableAreaChangingMenuItems(0);
    RunHook(GetPanelPostHooks().gameStatusShown);
}

void CloseGameStatusPost()
{
    if (g_pGameStatusNotice != nullptr)
        g_pGameStatusNotice->state = WINDOW_HIDDEN;
    if (g_pGameStateNotice != nullptr)
        g_pGameStateNotice->state = WINDOW_HIDDEN;
    EnableAreaChangingMenuItems(1);
    RunHook(GetPanelPostHooks().gameStatusClosed);
}

void ShowPublishStatusPost(const char* text)
{
    ShowNotice<CPublishStatusNotice>(GetControlWindow(), g_pPublishStatusNotice, CreatePublishStatusNotice, text);
}

void ClosePublishStatusPost()
{
    if (g_pPublishStatusNotice != nullptr)
        g_pPublishStatusNotice->Close();
}

void ClosePublishStatusWithResultPost(const char* text)
{
    if (g_pPublishStatusNotice == nullptr)
        return;
    g_pPublishStatusNotice->SetResult(text);
    g_pPublishStatusNotice->Close();
}

void ShowLobbyFailureInfoPost()
{
    if (CPanelContainer* control = GetControlWindow())
        CreateCountdownInfoWindow(control);
}

void ShowViewerInfoPost()
{
    CPanelContainer* owner = GetControlWindow();
    if (owner == nullptr)
        owner = GetEditorWindow();
    // Without either window nobody could call the viewer back or send it: the notice has no reason.
    if (owner == nullptr)
        return;
    CreateInfoWindow(owner, "Connected with the Browser");
}

void CloseViewerInfoPost()
{
    // A window already fading out is left to finish.
    if (g_pInfoWindow != nullptr && g_pInfoWindow->currentPhase != g_pInfoWindow->closingPhase)
        g_pInfoWindow->Close();
}
