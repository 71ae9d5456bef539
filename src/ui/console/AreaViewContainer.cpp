/*
 * Hosts one map view per area kind and passes frames, clicks and drawing to the view that matches
 * the current area's kind. CreateAreaViewContainer asks each kind's maker for a view, opens its
 * window and stores it by kind; the destructor releases and deletes those windows. SetSubject
 * shows the current view and records the subject, and while no subject is set Draw fills the
 * client area with map noise. InstallAreaViewContainer registers the container and info panel
 * makers in the server control hooks.
 */
#include "ui/console/AreaViewContainer.h"

#include "area/AreaStore.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/console/InfoPanel.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/console/TownMapPanel.h"
#include "ui/window/UiFrame.h"

CAreaViewContainer* g_pAreaViewContainer = nullptr;

namespace {

constexpr int32_t kTextCaption = 119;

} // namespace

int32_t CurrentAreaKind()
{
    CAreaStore* store = GetAreaStore();
    // Returns -1 when there is no store, which View turns into no view.
    return store != nullptr ? store->status.areaKind : -1;
}

CAreaViewContainer::CAreaViewContainer()
{
    g_pAreaViewContainer = this;
}

CAreaViewContainer::~CAreaViewContainer()
{
    // The container owns each view's window: its controls are released before the window is
    // deleted.
    for (IAreaMapView*& view : m_views) {
        if (view == nullptr)
            continue;
        CWindowBase* window = view->Window();
        window->ReleaseControls();
        delete window;
        view = nullptr;
    }
    subject.store(nullptr);
    if (g_pAreaViewContainer == this)
        g_pAreaViewContainer = nullptr;
}

IAreaMapView* CAreaViewContainer::View(int32_t kind) const
{
    // A kind outside the array, or one whose maker gave no view, yields null.
    return kind >= 0 && kind < AREA_MAP_KIND_COUNT ? m_views[kind] : nullptr;
}

IAreaMapView* CAreaViewContainer::CurrentView() const
{
    return View(CurrentAreaKind());
}

void CAreaViewContainer::Open()
{
    openingPhase = PanelFadeIn;
    runningPhase = RunningPhase;
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    SetClientSize(320, 320);
    if (owner != nullptr)
        PlaceInParent(owner, 300, 129);
    backgroundAlpha = 0.85f;
    backgroundAlphaByte = 216;
    alpha = 0.0f;
    alphaByte = 0;
    caption = GetText(kTextCaption);
}

void CAreaViewContainer::SetSubject(const void* object)
{
    // Every view is hidden first, so at most the current kind's view is shown, and none when the
    // subject is null.
    for (IAreaMapView* view : m_views)
        if (view != nullptr)
            view->SetShown(0);
    if (object != nullptr)
        if (IAreaMapView* view = CurrentView())
            view->SetShown(1);
    // Stored after the views change; Draw reads it to choose between the view and the noise.
    subject.store(object);
}

void CAreaViewContainer::ShowAreaMap()
{
    if (IAreaMapView* view = CurrentView())
        view->RequestShow();
}

void CAreaViewContainer::RunningPhase(CWindowBase* window)
{
    auto* self = static_cast<CAreaViewContainer*>(window);
    if (IAreaMapView* view = self->CurrentView())
        view->Step();
}

void CAreaViewContainer::OnLButtonDown(float x, float y)
{
    // The panel's own handling runs first, then the current view's.
    CPanelWindow::OnLButtonDown(x, y);
    if (IAreaMapView* view = CurrentView())
        view->Window()->OnLButtonDown(x, y);
}

void CAreaViewContainer::OnRButtonDown(float x, float y)
{
    // Only the view: the container's own right-button handling is not run.
    if (IAreaMapView* view = CurrentView())
        view->Window()->OnRButtonDown(x, y);
}

void CAreaViewContainer::Draw()
{
    CPrimitiveBatcher* batcher = g_pPrimitiveBatcher;
    CFontRenderer* font = g_pFontRenderer;
    if (font != nullptr)
        font->ResetQueues();
    if (batcher != nullptr) {
        batcher->Begin(130);
        DrawFrame();
        batcher->End();
    }
    if (font != nullptr)
        font->Flush();
    IAreaMapView* view = subject.load() != nullptr ? CurrentView() : nullptr;
    if (view != nullptr)
        view->Window()->Draw();
    else
        DrawMapNoise(clientX, clientY, clientWidth, clientHeight, alphaByte);
    ui::BindAtlas();
}

CAreaViewContainer* CreateAreaViewContainer(CWindowBase* owner, int32_t openDelay)
{
    auto* container = new CAreaViewContainer();
    container->openDelay = openDelay;
    container->owner = owner;
    for (int32_t kind = 0; kind < AREA_MAP_KIND_COUNT; ++kind) {
        AreaMapViewMaker make = GetAreaMapViewMaker(kind);
        IAreaMapView* view = make != nullptr ? make(container) : nullptr;
        if (view == nullptr)
            continue;
        view->Window()->owner = container;
        // Each view opens with no delay and has the container as its owner.
        view->Window()->openDelay = 0;
        view->Window()->Open();
        container->m_views[kind] = view;
    }
    return container;
}

void InstallAreaViewContainer()
{
    ServerControlHooks hooks = GetServerControlHooks();
    // These lambdas capture nothing and reach the live container or info panel through the
    // globals, so they do nothing while none exists.
    hooks.createAreaViewContainer = [](CWindowBase* owner) -> CWindowBase* {
        return CreateAreaViewContainer(owner, 0);
    };
    hooks.clearMapSubject = [] {
        if (g_pAreaViewContainer != nullptr)
            g_pAreaViewContainer->SetSubject(nullptr);
    };
    hooks.createInfoPanel = [](CWindowBase* owner) -> CWindowBase* { return CreateInfoPanel(owner, 0); };
    hooks.resetInfoPanel = [] {
        if (g_pInfoPanel != nullptr)
            g_pInfoPanel->Reset();
    };
    // The hooks are read, changed and written back, so any other hook fields keep their values.
    SetServerControlHooks(hooks);
    InstallTownMapPanel();
}
