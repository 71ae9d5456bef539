// Building a play dungeon by its own generator: ten floors of the largest room budget, every room
// instanced once for its stairs and spawn nodes. The target is well inside one 33 ms frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "area/AreaRandom.h"
#include "area/DungeonArea.h"
#include "area/RoomAnimation.h"
#include "model/ModelFile.h"
#include "qms/Qms.h"

namespace {

// A room set of kind 0 whose every room carries the stairs, a chest and a circle node.
CModelFile* RoomSet()
{
    static std::vector<uint8_t> bytes;
    static std::unique_ptr<CModelFile> file;
    if (file)
        return file.get();
    std::set<std::string> names;
    for (int32_t s = 0; s < 3; ++s)
        for (const RoomAnimationRecord* t : {GetPlayRoomSetsBySize(0, s), GetRoomSetsBySize(0, s)})
            for (int32_t i = 0; t && i < GetRoomSetCountBySize(0, s); ++i)
                for (int32_t k = 0; k < t[i].nameCount; ++k)
                    names.insert(t[i].names[k]);
    names.insert("ANM_sd1m0n90");
    std::string d = "file sd1\nsubfile \"_sd1\"\nobject OBJ_0ppp\nobject OBJ_0ppi01\nobject OBJ_0ppm01\n";
    for (const std::string& n : names) {
        d += "animation " + n + " frames 2\n";
        for (const char* o : {"OBJ_0ppp", "OBJ_0ppi01", "OBJ_0ppm01"})
            d += std::string("keys object ") + o + "\ntranslation const 100 -900 0\nendkeys\n";
        d += "frame 1\nstop\nendanim\n";
    }
    d += "end\n";
    std::string error;
    if (!qms::WriteQms(d, bytes, error))
        return nullptr;
    file = std::make_unique<CModelFile>();
    file->Stream()->InitOverMemory(bytes.data(), bytes.size());
    file->Parse();
    return file.get();
}

void BM_BuildTenFloorGeneratedDungeon(benchmark::State& state)
{
    if (!RoomSet()) {
        state.SkipWithError("the room set could not be written");
        return;
    }
    DungeonAreaSetup setup;
    setup.kind = 0;
    setup.floorCount = 10;
    setup.roomBudget = 11;
    uint32_t seed = 1;
    for (auto _ : state) {
        SeedAreaRandom(seed++);
        CDungeonArea dungeon(setup);
        dungeon.Build();
        benchmark::DoNotOptimize(dungeon.TotalRows());
    }
}
BENCHMARK(BM_BuildTenFloorGeneratedDungeon)->Unit(benchmark::kMillisecond);

} // namespace

