#include "editor/EditorServices.h"
#include "editor/PlacementPalette.h"

#include "app/UiCalls.h"
#include "app/services/UiServices.h"
#include "area/WorldData.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaNameDialogs.h"
#include "editor/AreaPropertiesPanel.h"
#include "editor/AreaSelectPanel.h"
#include "editor/AreaSlotDialogs.h"
#include "editor/EditorLinks.h"
#include "editor/MapViewCamera.h"
#include "ui/EditorUiHooks.h"
#include "ui/common/PanelHosts.h"
#include "ui/common/WaitBox.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/ServerControlWindow.h"

namespace {

PanelPostHooks g_consolePosts;

void RefreshEditorCommands()
{
    if (CAreaEditorWindow* editor = g_pAreaEditorWindow)
        editor->UpdateCommandStates();
    if (CAreaSelectPanel* panel = g_pAreaSelectPanel)
        panel->UpdateButtonStates();
}

} // namespace

bool CEditorServices::AllocEditorScratch()
{
    return CreateMapScratchBuffer();
}

void CEditorServices::FreeEditorScratch()
{
    FreeMapScratchBuffer();
}

bool CEditorServices::IsEditorOpen()
{
    return g_pAreaEditorWindow != nullptr;
}

bool CEditorServices::IsViewerDialogFree()
{
    // A box already on its way out counts as gone.
    CEditorWaitBox* box = g_pEditorWaitBox;
    return box == nullptr || box->state == WINDOW_CLOSED || box->currentPhase == box->closingPhase;
}

void CEditorServices::CloseViewerDialog()
{
    // Called from the game thread too: the box itself is closed by the interface queue.
    PostCloseEditorWaitBox();
}

void CEditorServices::ClearViewerRequestMark()
{
    if (CAreaEditorWindow* editor = g_pAreaEditorWindow)
        editor->viewerSentFlags &= static_cast<uint8_t>(~1u);
}

void CEditorServices::EditorQuerySuspend()
{
    if (CAreaEditorWindow* editor = g_pAreaEditorWindow)
        editor->OnQuerySuspend();
}

bool CEditorServices::IsAreaSelectPanelOpen()
{
    return g_pAreaSelectPanel != nullptr;
}

void InstallAreaEditor(CEditorServices& services)
{
    g_pEditorServices = &services;
    MenuWindowHook hook;
    hook.instance = [] { return static_cast<CWindowBase*>(g_pAreaEditorWindow); };
    hook.create = [] { CreateAreaEditorWindow(); };
    SetMainMenuWindowHook(MENU_ICON_EDITOR, hook);
    EditorUiHooks ui;
    ui.setViewerReady = [](int32_t flag) {
        if (CAreaEditorWindow* editor = g_pAreaEditorWindow)
            editor->viewerReady = flag;
        if (CAreaPropertiesPanel* properties = g_pAreaPropertiesPanel) {
            properties->Refresh();
            properties->ApplyViewerState();
        }
        RefreshEditorCommands();
    };
    SetEditorUiHooks(ui);
    EditorDialogHooks dialogs = GetEditorDialogHooks();
    dialogs.openNewArea = OpenNewAreaDialog;
    dialogs.openNewWorld = OpenNewWorldDialog;
    dialogs.openSettings = OpenAreaSettingsDialog;
    dialogs.openFreeText = OpenAreaFreeTextDialog;
    dialogs.openLoad = OpenAreaLoadDialog;
    dialogs.openSave = OpenAreaSaveDialog;
    dialogs.saveDialogExists = AreaSaveDialogExists;
    SetEditorDialogHooks(dialogs);
    ServerControlHooks control = GetServerControlHooks();
    control.refreshEditorSlots = RefreshEditorSlotDialogs;
    SetServerControlHooks(control);
    // The console's halves run first, then the editor's.
    g_consolePosts = GetPanelPostHooks();
    PanelPostHooks posts = g_consolePosts;
    posts.gameStatusShown = [] {
        if (g_consolePosts.gameStatusShown != nullptr)
            g_consolePosts.gameStatusShown();
        RefreshEditorCommands();
    };
    posts.gameStatusClosed = [] {
        if (g_consolePosts.gameStatusClosed != nullptr)
            g_consolePosts.gameStatusClosed();
        RefreshEditorCommands();
        if (CPlacementPalette* palette = g_pPlacementPalette) {
            palette->RebuildEntries();
            palette->UpdateEnabledStates();
        }
    };
    SetPanelPostHooks(posts);
}

void RemoveAreaEditor()
{
    SetPanelPostHooks(g_consolePosts);
    SetEditorUiHooks({});
    SetEditorDialogHooks({});
    ServerControlHooks control = GetServerControlHooks();
    control.refreshEditorSlots = nullptr;
    SetServerControlHooks(control);
    SetMainMenuWindowHook(MENU_ICON_EDITOR, {});
    g_pEditorServices = nullptr;
}

EditorPreview ReadEditorPreview()
{
    EditorPreview preview;
    CInterfaceLock& lock = GetInterfaceLock();
    lock.Lock();
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    CAreaSelectPanel* panel = g_pAreaSelectPanel;
    preview.areaLoaded = editor != nullptr && editor->area != nullptr;
    if (preview.areaLoaded && panel != nullptr && panel->selectedWorld != nullptr) {
        const CWorldData* world = panel->selectedWorld;
        preview.wordIds[0] = world->Id1();
        preview.wordIds[1] = world->Id2();
        preview.wordIds[2] = world->Id3();
        preview.hasField = world->Field() != nullptr;
        preview.hasDungeon[0] = world->Dungeon1() != nullptr;
        preview.hasDungeon[1] = world->Dungeon2() != nullptr;
    }
    lock.Unlock();
    return preview;
}
