#pragma once
// The control window's bottom-right panel: a 320 x 320 picture of the place the running area is
// at. It holds the town, field and dungeon views and shows the one of the kind in the area status
// block while a subject is set; otherwise moving static. The game thread clears the subject before
// it rebuilds a place and waits for that, so a view is never drawn while its data changes.
#include "ui/console/AreaMapView.h"
#include "ui/window/WindowBase.h"

#include <atomic>
#include <cstdint>

class CAreaViewContainer : public CPanelWindow {
public:
    CAreaViewContainer();
    ~CAreaViewContainer() override;

    void OnLButtonDown(float x, float y) override;
    void OnRButtonDown(float x, float y) override;
    void Open() override;
    void Draw() override;

    // Clears every view's shown flag, sets the current kind's when the subject is not null, and
    // stores the subject.
    void SetSubject(const void* object);
    // The current kind's view flashes and rebuilds.
    void ShowAreaMap();
    // The view of the current kind, or null (no view for the kind).
    IAreaMapView* CurrentView() const;
    IAreaMapView* View(int32_t kind) const;

    // The followed object; read by the game thread's area-change waits, so it lives beyond the
    // window (cleared with it).
    static inline std::atomic<const void*> subject { nullptr };

private:
    friend CAreaViewContainer* CreateAreaViewContainer(CWindowBase* owner, int32_t openDelay);
    static void RunningPhase(CWindowBase* window);

    IAreaMapView* m_views[AREA_MAP_KIND_COUNT] = {};
};

extern CAreaViewContainer* g_pAreaViewContainer;

// The container and its views, each opened.
CAreaViewContainer* CreateAreaViewContainer(CWindowBase* owner, int32_t openDelay);
// The area status block's kind (-1 without a store).
int32_t CurrentAreaKind();
// The control window's factories for the container and the info panel, and the town map's maker.
void InstallAreaViewContainer();
