// The floor-map view's frame (the panel, the map pass into the off-screen target with the cached
// image, the icons and the labels, and the composite) at zoom 3 (1.75 x) on an empty floor and on a
// floor of fifteen large rooms. The room picture is cached, so the full floor should cost little
// more than the empty one: the difference is the rooms' object icons and labels, one batch.
#include "EditorBench.h"

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "editor/FloorMapView.h"
#include "editor/RoomCatalogue.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The editor bench of the tests, driven by hand: one start-up for the whole program.
class Rig : public EditorBench {
public:
    void TestBody() override { }
    bool Start()
    {
        SetUp();
        if (::testing::Test::HasFatalFailure())
            return false;
        if (OpenLoadedEditor() == nullptr)
            return false;
        CWorldData* world = FindWorld([](CWorldData& w) {
            return w.Dungeon1() != nullptr && w.Dungeon1()->FloorCount() > 1 && w.Dungeon1()->Kind() != 8;
        });
        if (world == nullptr)
            return false;
        ShowWorld(world, 1);
        view = g_pFloorMapView1;
        dungeon = world->Dungeon1();
        return view != nullptr && view->dungeon == dungeon && FillFloors();
    }
    void Stop() { TearDown(); }

    // Floor 0 empty; floor 1 with fifteen rooms of the first large plain model, five to a row.
    bool FillFloors()
    {
        CRoomCatalogue catalogue;
        catalogue.Build(dungeon->Kind());
        const CCatalogueEntry* large = nullptr;
        for (const CCatalogueEntry* e : catalogue.List(ROOM_LIST_LARGE)) {
            int32_t index = 0;
            if (large == nullptr && e->mark == 0 && !e->HasStartOrGoalVariant(&index))
                large = e;
        }
        if (large == nullptr)
            return false;
        dungeon->Floor(0)->DeleteAllRooms();
        CDungeonFloor* full = dungeon->Floor(1);
        full->DeleteAllRooms();
        for (int32_t i = 0; i < 15; ++i) {
            CDungeonRoom* room = view->MakeRoomFromEntry(*large);
            const int32_t span = room->GetSpan();
            room->SetCell((i % 5) * span, (i / 5) * span);
            if (!full->AddRoom(room, true)) {
                delete room;
                return false;
            }
            room->PlaceGimmicks(dungeon->Owner(), dungeon, full->GetFloorNumber());
        }
        full->Relink();
        size_t objects = 0;
        for (const CDungeonRoom* room : full->Rooms())
            objects += room->objects.size();
        std::printf("full floor: %zu rooms of span %d, %zu objects\n", full->Rooms().size(),
                    full->Rooms().front()->GetSpan(), objects);
        return full->Rooms().size() == 15;
    }

    void Show(int32_t floor)
    {
        view->SelectFloor(floor);
        view->zoomIndex = 3;
        view->ApplyZoom();
        view->CentreCamera(20000.0f, 40000.0f);
        view->RefreshImage();
        RunFrames(2);
    }

    CFloorMapView* view = nullptr;
    CDungeonLayout* dungeon = nullptr;
};

// The rig lives for the whole process and is never torn down: torn down at exit it would reach the
// room attribute cache, a function-local static made after it and so already destroyed.
Rig* TheRig()
{
    static Rig* const rig = [] {
        auto* made = new Rig();
        if (made->Start())
            return made;
        delete made;
        return static_cast<Rig*>(nullptr);
    }();
    return rig;
}

void FloorFrame(benchmark::State& state)
{
    Rig* rig = TheRig();
    if (rig == nullptr) {
        state.SkipWithError("the editor bench did not start");
        return;
    }
    rig->Show(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
        rig->view->Draw();
    state.SetLabel(state.range(0) == 0 ? "empty floor" : "15 large rooms");
}
BENCHMARK(FloorFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
