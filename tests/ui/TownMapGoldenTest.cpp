// The town map in the real operator start-up on the null window system: regression snapshots of
// the place panel for two towns with players at known places and facings (one of them under a board
// that fades in that town).
#include "PanelTestWindow.h"
#include "UiBench.h"

#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "ui/console/AreaViewContainer.h"
#include "ui/console/TownMapPanel.h"
#include "ui/window/UiRandom.h"

#include <cstring>

namespace {

struct Player {
    float x, z, heading;
};

class TownMapBench : public UiBench {
protected:
    void TearDown() override
    {
        CAreaStore* store = GetAreaStore();
        store->clientSlots.ClearAll();
        store->status.areaKind = -1;
        UiBench::TearDown();
    }

    // The town's map in a container of a control window, the players in the slots, after the
    // change's flash has faded.
    CAreaViewContainer* ShowTown(int32_t town, const std::vector<Player>& players)
    {
        CAreaStore* store = GetAreaStore();
        EXPECT_NE(store->GetArea(), nullptr);
        if (store->GetArea() == nullptr)
            return nullptr;
        store->GetArea()->homeTown = static_cast<uint32_t>(town);
        store->status.areaKind = 0;
        store->clientSlots.Lock();
        for (size_t i = 0; i < players.size(); ++i) {
            CClientSlot& slot = store->clientSlots.Player(static_cast<int>(i));
            slot.inUse = 1;
            slot.dataWord = 1;
            slot.position[0] = players[i].x;
            slot.position[2] = players[i].z;
            std::memcpy(&slot.stateWord, &players[i].heading, sizeof slot.stateWord);
        }
        store->clientSlots.Unlock();

        auto* control = new PanelTestWindow();
        g_pWindowManager->OpenWindow(control, 1);
        RunFrames(2);
        ui::SeedRand(1u);
        CAreaViewContainer* container = CreateAreaViewContainer(control, 0);
        control->AddChild(container);
        container->SetSubject(&subject);
        container->ShowAreaMap();
        // The flash fades over 100 ticks; the picture is taken when the arrows are at their brightest.
        RunFrames(110);
        for (int i = 0; i < 61 && g_pTownMapPanel != nullptr && g_pTownMapPanel->markerAlpha != 255; ++i)
            RunFrames(1);
        return container;
    }

    int subject = 0;
};

// World (x, z) of a town picture's map point: the inverse of the town's mapping.
Player At(int32_t town, float px, float py, float heading)
{
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    TownMapPoint(town, 0, 0, &x0, &z0);
    TownMapPoint(town, 1000, -1000, &x1, &z1);
    return { (px - x0) * 1000 / (x1 - x0), -(py - z0) * 1000 / (z1 - z0), heading };
}

TEST_F(TownMapBench, TownZeroGolden)
{
    CAreaViewContainer* c = ShowTown(0, { At(0, 68, 128, 0.0f), At(0, 40, 230, 1.5708f), At(0, 105, 215, 3.1416f) });
    ASSERT_NE(c, nullptr);
    ASSERT_NE(g_pTownMapPanel, nullptr);
    EXPECT_EQ(g_pTownMapPanel->flashActive, 0);
    EXPECT_EQ(g_pTownMapPanel->markerAlpha, 255u);
    ExpectGolden("town_map_0.png", Crop(static_cast<int32_t>(c->clientX), static_cast<int32_t>(c->clientY), 320, 320), 320, 320);
}

TEST_F(TownMapBench, TownOneWithAPlayerUnderABoardGolden)
{
    // (35, 38) stands under the board of the town's first facility, which fades.
    CAreaViewContainer* c = ShowTown(1, { At(1, 35, 38, 0.7854f), At(1, 90, 200, -1.5708f) });
    ASSERT_NE(c, nullptr);
    ExpectGolden("town_map_1.png", Crop(static_cast<int32_t>(c->clientX), static_cast<int32_t>(c->clientY), 320, 320), 320, 320);
}

} // namespace
