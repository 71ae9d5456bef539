/*
 * The area editor window is a panel container that builds its menus, creates and places its
 * panels, and runs each frame through phase functions. The constructor registers the window as the
 * single global editor, and the destructor deletes the panels before the area they point into,
 * then frees the slot and stops the server socket that Open started. The area's lifetime runs
 * through NewAreaRecord, ReleaseArea and CloseArea, and SetSlot keeps the console's slot list in
 * step with the slot the editor holds. While a save dialog is open, AwaitSavePhase replaces
 * RunningPhase and continues the waiting road only if the area really ended up saved.
 */
#include "editor/AreaEditorWindow.h"

#include "app/GameCalls.h"
#include "area/AreaData.h"
#include "area/RoomAttrMap.h"
#include "area/WorldData.h"
#include "data/TextTable.h"
#include "draw/PrimitiveBatcher.h"
#include "editor/AreaInfoPanel.h"
#include "editor/AreaPropertiesPanel.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorCovers.h"
#include "editor/EditorLinks.h"
#include "editor/FieldMapView.h"
#include "editor/FloorMapView.h"
#include "editor/MapToolPalette.h"
#include "editor/MiniMap.h"
#include "editor/PlacementPalette.h"
#include "ui/common/PanelHosts.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/controls/MenuBar.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

// Set by the constructor. The destructor clears it only if it still points at that window.
CAreaEditorWindow* g_pAreaEditorWindow = nullptr;

namespace {

// A null control is skipped, so menu items that were never built can be passed in safely.
void SetEnabled(CControl* control, bool on)
{
    if (control != nullptr)
        control->enabled = on ? 1 : 0;
}

} // namespace

CAreaEditorWindow::CAreaEditorWindow()
{
    g_pAreaEditorWindow = this;
    RegisterEditorWindow(this);
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    BuildMenu();
    UpdateCommandStates();
    // The editor starts holding no slot, and the console is told so. The slot list is asked to
    // refresh whatever saveSlot held before.
    SetSlot(-1);
}

CAreaEditorWindow::~CAreaEditorWindow()
{
    delete menuBar;
    menuBar = nullptr;
    // The panels go before the area they point into.
    while (!children.empty()) {
        std::vector<CWindowBase*> panels;
        panels.swap(children);
        activeChild = nullptr;
        for (CWindowBase* panel : panels) {
            panel->ReleaseControls();
            delete panel;
        }
    }
    ReleaseArea();
    GetRoomAttrCache().Clear();
    // A closed editor holds no slot: the console may host it again.
    SetSlot(-1);
    // The viewer refresh and the server-socket stop are posted after the area is gone.
    PostViewerRefresh();
    PostStopServerSocket();
    UnregisterEditorWindow(this);
    if (g_pAreaEditorWindow == this)
        g_pAreaEditorWindow = nullptr;
}

CAreaEditorWindow* CreateAreaEditorWindow()
{
    // Through the window manager when there is one; without one the window opens itself.
    auto* window = new CAreaEditorWindow();
    if (g_pWindowManager != nullptr)
        g_pWindowManager->OpenWindow(window, 1);
    else
        window->Open();
    return window;
}

void CAreaEditorWindow::BuildMenu()
{
    CMenuBar* bar = CreateMenuBar(this);
    // File gets a popup with four items. Words is a bare title, so a click reaches OnControl
    // directly as a command. World and Area each get a popup with two items.
    fileTitle = CreateMenuTitle(this, GetText(233));
    bar->AddTitle(fileTitle);
    filePopup = CreatePopupMenu(fileTitle);
    newAreaItem = CreateMenuItem(filePopup, GetText(234));
    saveItem = CreateMenuItem(filePopup, GetText(235));
    openItem = CreateMenuItem(filePopup, GetText(236));
    closeItem = CreateMenuItem(filePopup, GetText(237));
    for (CMenuItem* item : { newAreaItem, saveItem, openItem, closeItem })
        filePopup->AddItem(item);
    wordsTitle = CreateMenuTitle(this, GetText(238));
    bar->AddTitle(wordsTitle);
    worldTitle = CreateMenuTitle(this, GetText(239));
    bar->AddTitle(worldTitle);
    worldPopup = CreatePopupMenu(worldTitle);
    newWorldItem = CreateMenuItem(worldPopup, GetText(240));
    deleteWorldItem = CreateMenuItem(worldPopup, GetText(241));
    worldPopup->AddItem(newWorldItem);
    worldPopup->AddItem(deleteWorldItem);
    viewerReady = 0;
    // Clears only bit 0 of the viewer flags and leaves the rest.
    viewerSentFlags &= static_cast<uint8_t>(~1u);
    areaTitle = CreateMenuTitle(this, GetText(599));
    bar->AddTitle(areaTitle);
    areaPopup = CreatePopupMenu(areaTitle);
    settingsItem = CreateMenuItem(areaPopup, GetText(563));
    freeTextItem = CreateMenuItem(areaPopup, GetText(597));
    areaPopup->AddItem(settingsItem);
    areaPopup->AddItem(freeTextItem);
}

void CAreaEditorWindow::Open()
{
    SetTitleIcon(0.033203125f, 0.87890625f, 0.060546875f, 0.904296875f);
    // Each phase is a static function. AnswerSaveRoad and AwaitSavePhase swap runningPhase between
    // RunningPhase and AwaitSavePhase.
    openingPhase = WindowFadeIn;
    runningPhase = RunningPhase;
    closingPhase = ClosingPhase;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    MoveTo(0, 0);
    SetSize(692, 588);
    // The move brings the rectangles up to date.
    MoveTo(0, 0);
    backgroundAlpha = 0.95f;
    backgroundAlphaByte = 242;
    caption = GetText(243);
    CreatePanels();
    // The child whose userValue is 2 becomes the active panel when one exists.
    if (CWindowBase* properties = FindChildById(2))
        SetActivePanel(properties);
    // No world is selected yet, so the world panels start disabled.
    EnableWorldPanels(false);
    PostStartServerSocket();
}

void CAreaEditorWindow::AddPanel(CWindowBase* panel)
{
    if (panel == nullptr)
        return;
    // A zero delay lets each panel appear together with the editor instead of after it.
    panel->openDelay = 0;
    AddChild(panel);
}

void CAreaEditorWindow::CreatePanels()
{
    // The map views, the mini-map and the placement palette come with their own parts; each
    // registers itself and is placed here when it exists.
    if (g_pFieldMapView == nullptr)
        AddPanel(CreateFieldMapView(this));
    if (g_pFloorMapView1 == nullptr)
        AddPanel(CreateFloorMapView1(this));
    if (g_pFloorMapView2 == nullptr)
        AddPanel(CreateFloorMapView2(this));
    if (g_pMiniMapPanel == nullptr)
        AddPanel(CreateMiniMapPanel(this));
    if (g_pMapToolPalette == nullptr)
        AddPanel(CreateMapToolPalette(this));
    if (g_pPlacementPalette == nullptr)
        AddPanel(CreatePlacementPalette(this));
    if (g_pAreaSelectPanel == nullptr)
        AddPanel(CreateAreaSelectPanel(this));
    if (g_pAreaInfoPanel == nullptr)
        AddPanel(CreateAreaInfoPanel(this));
    if (g_pAreaPropertiesPanel == nullptr)
        AddPanel(CreateAreaPropertiesPanel(this));
    struct Place {
        CWindowBase* panel;
        float x, y;
    };
    // The three map views share one spot at (0, 184). The properties panel has no entry here and
    // keeps its own position.
    const Place places[] = {
        { MapViewOf(0).window, 0, 184 },
        { MapViewOf(1).window, 0, 184 },
        { MapViewOf(2).window, 0, 184 },
        { g_pMiniMapPanel, 340, 0 },
        { g_pMapToolPalette, 564, 171 },
        { g_pPlacementPalette, 340, 358 },
        { g_pAreaSelectPanel, 340, 244 },
        { g_pAreaInfoPanel, 0, 100 },
    };
    for (const Place& p : places)
        if (p.panel != nullptr)
            p.panel->PlaceInParent(this, p.x, p.y);
}

void CAreaEditorWindow::ActivatePanelAfter(CWindowBase* after, CWindowBase* panel)
{
    // The panel is taken out of the children and put back right after `after`. If `after` is not a
    // child, the panel goes to the end.
    SetActivePanel(panel);
    RemoveChild(panel);
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] == after) {
            children.insert(children.begin() + static_cast<std::ptrdiff_t>(i + 1), panel);
            return;
        }
    }
    children.push_back(panel);
}

CWindowBase* CAreaEditorWindow::FindChildById(int32_t id) const
{
    // Returns the first child whose userValue matches, or null.
    for (CWindowBase* child : children)
        if (child->userValue == id)
            return child;
    return nullptr;
}

void CAreaEditorWindow::EnableWorldPanels(bool on)
{
    // Every map mode's view, the info panel and the placement palette are switched together.
    for (int32_t mode = 0; mode < kMapModeCount; ++mode)
        if (CWindowBase* view = MapViewOf(mode).window)
            view->EnableAllControls(on ? 1 : 0);
    if (g_pAreaInfoPanel != nullptr)
        g_pAreaInfoPanel->EnableAllControls(on ? 1 : 0);
    if (g_pPlacementPalette != nullptr) {
        g_pPlacementPalette->EnableAllControls(on ? 1 : 0);
        // Without a world the palette offers no entries, its mode tabs drawn greyed while an area
        // is loaded; with one its rebuild shows what the mode has.
        if (!on)
            g_pPlacementPalette->ShowWithoutWorld();
    }
}

bool CAreaEditorWindow::CanAddWorld(const CAreaData& a)
{
    // A world can be added only if all three word lists are nonempty and there are fewer than
    // kMaxWorlds worlds. For example, an empty list 2 disables New World whatever the count.
    for (int32_t list = 0; list < 3; ++list)
        if (a.Words().List(list).empty())
            return false;
    return a.Worlds().size() < static_cast<size_t>(kMaxWorlds);
}

void CAreaEditorWindow::UpdateCommandStates()
{
    // With the viewer in game every command except Close is disabled.
    if (IsViewerInGame()) {
        for (CControl* c : std::initializer_list<CControl*> { wordsTitle, worldTitle, areaTitle, newAreaItem, saveItem,
                                                              openItem, newWorldItem, deleteWorldItem, settingsItem,
                                                              freeTextItem })
            SetEnabled(c, false);
        return;
    }
    SetEnabled(newAreaItem, true);
    SetEnabled(openItem, true);
    const bool loaded = area != nullptr;
    for (CControl* c : std::initializer_list<CControl*> { wordsTitle, worldTitle, areaTitle, saveItem, settingsItem,
                                                          freeTextItem })
        SetEnabled(c, loaded);
    if (!loaded)
        return;
    SetEnabled(newWorldItem, CanAddWorld(*area));
    const CAreaSelectPanel* panel = g_pAreaSelectPanel;
    // Delete World needs a selected world whose event flag is 0.
    SetEnabled(deleteWorldItem, panel != nullptr && panel->selectedWorld != nullptr
                                    && panel->selectedWorld->EventFlag() == 0);
}

void CAreaEditorWindow::SetSlot(int32_t slot)
{
    const int32_t old = saveSlot;
    // The old slot is refreshed so the list can show it as free again.
    saveSlot = slot;
    // The console's slot list refuses to host the slot the editor has open.
    SetEditorOpenSlot(slot);
    if (CAreaSlotListWindow* list = g_pAreaSlotListWindow)
        list->QueueSlotRefresh(old);
}

void CAreaEditorWindow::ReleaseArea()
{
    if (area == nullptr)
        return;
    // The held field object goes back before its field goes.
    if (g_pFieldMapView != nullptr)
        g_pFieldMapView->DetachField();
    area->Clear();
    delete area;
    area = nullptr;
}

int32_t CAreaEditorWindow::NewAreaRecord()
{
    if (area != nullptr) {
        ReleaseArea();
        PostViewerRefresh();
    }
    SetSlot(-1);
    editMark = 0;
    // If the allocation fails, the result is 0 with no area and no slot, because the old area and
    // the slot were already released.
    auto* record = new (std::nothrow) CAreaData();
    if (record == nullptr)
        return 0;
    record->Reset();
    record->MakeIdentifier();
    area = record;
    return 1;
}

void CAreaEditorWindow::CloseArea()
{
    // The field view drops its layout and the field window returns to shown before the area is
    // freed underneath them.
    if (g_pFieldMapView != nullptr)
        g_pFieldMapView->SetFieldLayout(nullptr);
    if (CWindowBase* field = MapViewOf(0).window)
        field->state = WINDOW_SHOWN;
    if (area != nullptr) {
        ReleaseArea();
        PostViewerRefresh();
    }
    editMark = 0;
    if (g_pAreaSelectPanel != nullptr)
        g_pAreaSelectPanel->SelectWorld(nullptr);
    SetSlot(-1);
    RefreshAreaPropertiesPanel();
    UpdateCommandStates();
    if (g_pAreaSelectPanel != nullptr)
        g_pAreaSelectPanel->UpdateButtonStates();
}

void CAreaEditorWindow::CloseEditor()
{
    // The viewer refresh is posted after the window and its children have begun closing.
    Close();
    PostViewerRefresh();
}

void CAreaEditorWindow::Close()
{
    CWindowBase::Close();
    if (g_pMainMenuScreen != nullptr)
        g_pMainMenuScreen->SyncHighlight(CMainMenuScreen::HIGHLIGHT_NONE);
    CloseChildren();
}

uint8_t CAreaEditorWindow::OnActivate(uint8_t active)
{
    // When the editor gains focus, the main menu's highlight is synced from the focus.
    CPanelContainer::OnActivate(active);
    if (active != 0 && g_pMainMenuScreen != nullptr)
        g_pMainMenuScreen->SyncHighlight(CMainMenuScreen::kHighlightFromFocus);
    return 1;
}

// The frame.

void CAreaEditorWindow::DispatchPanelMouse()
{
    // An open drop-down list of the active panel takes the press itself.
    if (ui::LeftPressed() && activeChild != nullptr
        && AnyControlHit(activeChild->overlayControls, static_cast<float>(ui::MouseX()),
                         static_cast<float>(ui::MouseY())))
        return;
    // Any press that the active panel's overlay controls did not take goes to the children.
    DispatchChildMouse();
}

void CAreaEditorWindow::RunningPhase(CWindowBase* window)
{
    auto* self = static_cast<CAreaEditorWindow*>(window);
    // Children that have closed are deleted before the menu is drawn and the mouse is dispatched,
    // so no input reaches a panel that is gone.
    self->DeleteClosedChildren();
    if (self->menuBar != nullptr)
        self->menuBar->Draw();
    if (self->focused != 0)
        self->DispatchPanelMouse();
    self->RunChildPhases();
    self->UpdateCloseBox();
    self->Draw();
}

// Runs the normal frame first, then waits until the editor is shown and no save dialog exists.
void CAreaEditorWindow::AwaitSavePhase(CWindowBase* window)
{
    RunningPhase(window);
    auto* self = static_cast<CAreaEditorWindow*>(window);
    const EditorDialogHooks& hooks = GetEditorDialogHooks();
    if (self->state != WINDOW_SHOWN || (hooks.saveDialogExists != nullptr && hooks.saveDialogExists()))
        return;
    // The dialog is gone: the road that asked goes on only when the area was really saved; a
    // cancelled or failed save leaves the editor running with the edits.
    CAreaData* area = self->area;
    // Saved means a slot is set, the digest is stored and nothing has changed since. A cancelled
    // dialog leaves the slot at -1, so saved is false and the road stops there.
    const bool saved = area != nullptr && self->saveSlot >= 0 && !area->IsContentDigestEmpty() && !self->IsAreaChanged();
    // The normal phase comes back before the road goes on, so ContinueRoad runs from a plain
    // running editor.
    self->runningPhase = RunningPhase;
    self->currentPhase = RunningPhase;
    if (saved)
        self->ContinueRoad(self->m_savedKindAfterDialog);
}

void CAreaEditorWindow::ClosingPhase(CWindowBase* window)
{
    // The children keep running their closing phases while the window fades out.
    static_cast<CAreaEditorWindow*>(window)->RunChildPhasesWhileClosing();
    WindowFadeOut(window);
}

void CAreaEditorWindow::DrawBackground()
{
    CPrimitiveBatcher* batcher = g_pPrimitiveBatcher;
    // For example, a backgroundAlpha of 0.95 at full window alpha gives 0.95 × 255 = 242.25,
    // truncated to 242, over the colour's own RGB.
    const uint32_t a = static_cast<uint32_t>(ui::Trunc(backgroundAlpha * alpha * 255.0f)) & 0xff;
    const uint32_t colour = (a << 24) | (backgroundColour & 0xffffff);
    // Where the map view's or the mini-map's opaque composite will lie, none of it would show.
    CoverRect covers[2];
    const int32_t coverCount = OpaqueEditorCovers(covers);
    CoverRect pieces[16];
    const int32_t count = SubtractCovers({ clientX, clientY, clientX + clientWidth, clientY + clientHeight }, covers,
                                         coverCount, pieces, 16);
    batcher->Begin(100);
    // A negative count means SubtractCovers could not split the rectangle, so the whole client
    // area is filled. A count of 0 means it is fully covered and nothing is drawn.
    if (count < 0)
        batcher->AddGradientQuad(clientX, clientY, clientX + clientWidth, clientY + clientHeight, colour, colour,
                                 colour, colour);
    for (int32_t i = 0; i < count; ++i)
        batcher->AddGradientQuad(pieces[i].x0, pieces[i].y0, pieces[i].x1, pieces[i].y1, colour, colour, colour,
                                 colour);
    batcher->End();
}

void CAreaEditorWindow::Draw()
{
    if (g_pPrimitiveBatcher == nullptr)
        return;
    // Drawn bottom to top: background, panels, frame with menu, then the tooltips over everything
    // after the atlas is bound.
    DrawBackground();
    DrawChildren();
    DrawFrameWithMenu();
    ui::BindAtlas();
    DrawTooltips();
}
