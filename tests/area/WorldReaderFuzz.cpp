// Feeds arbitrary bytes to the world block reader (and through it the field block reader): a
// damaged block must fail or succeed cleanly, never crash, over-read or leak. The field of every
// world that reads is built, populated and started as the play field would do it.
#include <cstddef>
#include <cstdint>

#include "area/AreaData.h"
#include "area/ByteStream.h"
#include "area/FieldArea.h"
#include "area/DungeonArea.h"
#include "area/DungeonLayout.h"
#include "area/FieldLayout.h"
#include "area/WorldData.h"
#include "support/seams/AreaGameServicesBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The area code asks the game about weather particles and portals: the test base answers.
    static ScopedAreaGameBase game;
    static CAreaData* area = [] {
        auto* a = new CAreaData;
        a->Reset();
        return a;
    }();
    CWorldData world(area);
    ByteReader in(data, size);
    if (world.Read(in) && world.Field()) {
        // A world that reads must also write and answer its queries.
        ByteWriter out;
        world.Write(out);
        world.Field()->CountTrees();
        world.Field()->GetGroundHeight(47999.0f, 0.0f);
        CFieldArea field;
        field.Build();
        field.PopulateFromWorld(&world);
        field.SpawnFountainAndFood();
        field.SpawnLayoutPortals(world.Field());
        field.SpawnEntrancesAndSymbols();
        field.GetHeightAt(47999.0f, 0.0f);
    }
    if (world.IsPlayable()) {
        // The play dungeon builds every dungeon of a world that reads, from its client tables.
        for (int32_t index = 0; index < 2; ++index) {
            CDungeonLayout* layout = index == 0 ? world.Dungeon1() : world.Dungeon2();
            if (!layout)
                continue;
            DungeonAreaSetup setup;
            setup.index = index;
            setup.kind = layout->Kind();
            setup.floorCount = layout->FloorCount();
            setup.roomBudget = world.RoomBudget();
            setup.world = &world;
            setup.layout = layout;
            CDungeonArea dungeon(setup);
            dungeon.Build();
            AreaPos entry;
            dungeon.UseExit(entry, dungeon.GetGoalPosition(0));
            dungeon.ComputeDungeonValue();
        }
    }
    world.Release();
    return 0;
}
