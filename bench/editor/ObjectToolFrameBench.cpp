// The object tool's drawing for one frame on a large room at the deepest zoom, with a dozen
// objects and a pending chest: both views rendered into the off-screen target
// and laid onto the window, on the operator start-up and the null window system.
#include "../FrameScreen.h"

#include "area/DungeonRoom.h"
#include "area/RoomAttrMap.h"
#include "area/RoomObject.h"
#include "editor/ObjectPlacementTool.h"
#include "editor/RoomCatalogue.h"
#include "platform/gfx/Device.h"
#include "app/DisplayDevice.h"
#include "ui/controls/Button.h"
#include "ui/window/WindowBase.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The window the tool is a dialog child of.
class OwnerWindow : public CWindowBase {
public:
    void Open() override
    {
        CWindowBase::Open();
        runningPhase = StandardRunningPhase;
        state = WINDOW_SHOWN;
        SetSize(200, 100);
    }
};

struct Screen : FrameScreen {
    Screen()
        : FrameScreen(20048)
    {
        if (ready)
            Frame();
    }
};

void BM_ObjectToolFrame(benchmark::State& state)
{
    // The room outlives the windows, which go with the application.
    std::unique_ptr<CDungeonRoom> room;
    Screen screen;
    if (!screen.ready) {
        state.SkipWithError("the operator start-up failed");
        return;
    }
    GetRoomAttrCache().PreloadKind(0);
    CRoomCatalogue catalogue;
    catalogue.Build(0);
    const CCatalogueEntry* entry = nullptr;
    for (CCatalogueEntry* e : catalogue.List(ROOM_LIST_LARGE))
        if (entry == nullptr && !e->variants.empty())
            entry = e;
    if (entry == nullptr) {
        state.SkipWithError("no large room in the catalogue");
        return;
    }
    room = std::make_unique<CDungeonRoom>(nullptr, nullptr);
    room->ConstructNamed(entry->name, entry->value, entry->sizeClass, entry->variants.front().pattern,
                         entry->variants.front().rotation);
    for (int32_t i = 0; i < 12; ++i) {
        auto* o = new CRoomObject;
        o->type = static_cast<uint8_t>(i % 3 == 0 ? 0 : 2);
        o->SetPosition(-600.0f + 400.0f * static_cast<float>(i % 4), -400.0f + 400.0f * static_cast<float>(i / 4));
        o->SetSize(270.0f);
        o->placementFlags = i % 3 == 0 ? 0x0F : 0x03;
        o->SetFacing(0.0f, 0.0f, 1.0f);
        room->AddObject(o);
    }
    auto* owner = new OwnerWindow;
    g_pWindowManager->OpenWindow(owner, 1);
    CObjectPlacementTool* tool = OpenObjectPlacementTool(owner, room.get(), 0);
    g_pWindowManager->OpenWindow(tool, 1);
    // The tool closes itself on its first running frame without an editor world to follow, so the
    // bench runs no more frames and times the tool's drawing by hand.
    tool->alpha = 1.0f;
    tool->zoomLevel = CObjectPlacementTool::kMaxZoom;
    tool->ApplyZoom();
    tool->OnControl(tool->icons[1]);
    if (tool->pendingObject == nullptr) {
        state.SkipWithError("no pending object");
        return;
    }
    tool->pendingObject->SetPosition(0.0f, 100.0f);
    tool->placeValid = tool->FootprintFits(0.0f, 100.0f, tool->pendingObject->size) ? 1 : 0;
    plat::gfx::Device* device = g_pD3DDevice;
    for (auto _ : state) {
        device->BeginScene();
        tool->Draw();
        device->EndScene();
    }
    state.SetLabel("zoom 10, 12 objects, a pending chest");
}
BENCHMARK(BM_ObjectToolFrame)->Unit(benchmark::kMillisecond);

} // namespace
