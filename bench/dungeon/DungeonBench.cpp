// Floor generation and the dungeon block: how long a world's dungeon takes to grow, and to be
// written and read back.
#include <benchmark/benchmark.h>

#include "area/ByteStream.h"
#include "area/DungeonLayout.h"
#include "area/DungeonWorld.h"

namespace {

// The dungeon's world reduced to a seeded linear congruential draw and fixed answers: table kind
// 2, id 1, every enemy id 1, and a null item table with a count of 20.
class BenchWorld : public IDungeonWorld {
public:
    explicit BenchWorld(uint32_t seed) : state(seed) {}
    uint32_t Random(uint32_t n) override
    {
        // The modulus keeps the state below 0xFFFFFFFE, and a zero n returns 0 instead of dividing
        // by zero.
        state = (state * 109u + 1021u) % 0xFFFFFFFEu;
        return n ? state % n : 0;
    }
    int32_t GetTableKind() const override { return 2; }
    int32_t Id1() const override { return 1; }
    void GetEnemyIds(int32_t ids[3], int32_t, int32_t) const override { ids[0] = ids[1] = ids[2] = 1; }
    int32_t GetItemTable(const uint32_t** table, int32_t, int32_t) const override
    {
        *table = nullptr;
        return 20;
    }
    uint32_t state;
};

void BM_BuildFiveFloors(benchmark::State& state)
{
    uint32_t seed = 1;
    for (auto _ : state) {
        // Each iteration grows its floors from a new seed.
        BenchWorld world(seed++);
        CDungeonLayout layout(&world);
        layout.SetKind(static_cast<int32_t>(state.range(0)));
        layout.SetFloorCount(5);
        layout.SetRoomBudget(11);
        layout.Build();
        benchmark::DoNotOptimize(layout.Floor(4));
    }
}
BENCHMARK(BM_BuildFiveFloors)->Arg(0)->Arg(3)->Arg(10);

void BM_WriteAndReadBlock(benchmark::State& state)
{
    BenchWorld world(77);
    CDungeonLayout layout(&world);
    layout.SetKind(1);
    layout.SetFloorCount(5);
    layout.SetRoomBudget(11);
    layout.Build();
    // Each iteration writes the built layout into a new block and reads it back into a fresh
    // layout over the same world; both halves are timed together.
    for (auto _ : state) {
        ByteWriter out;
        layout.Write(out);
        CDungeonLayout copy(&world);
        ByteReader in(out.Bytes());
        benchmark::DoNotOptimize(copy.Read(in));
    }
}
BENCHMARK(BM_WriteAndReadBlock);

} // namespace
