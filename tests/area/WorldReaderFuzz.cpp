// Feeds arbitrary bytes to the world block reader (and through it the field block reader): a
// damaged block must fail or succeed cleanly, never crash, over-read or leak. The field of every
// world that reads is built, populated and started as the play field would do it.
#include <cstddef>
#include <cstdint>

#include "area/AreaData.h"
#include "area/ByteStream.h"
#include "area/FieldArea.h"
#include "area/FieldLayout.h"
#include "area/WorldData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
    world.Release();
    return 0;
}
