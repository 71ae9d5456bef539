// How long a world takes to generate from its words (the editor adds worlds one by one) and to read
// back from its block (every world of an area is read, and its field regenerated, when the area
// loads).
#include <benchmark/benchmark.h>

#include "area/AreaData.h"
#include "area/FieldLayout.h"
#include "area/WorldData.h"

namespace {

void BM_GenerateWorld(benchmark::State& state)
{
    CAreaData area;
    area.Reset();
    int32_t n = 0;
    for (auto _ : state) {
        CWorldData world(&area);
        world.Generate(n % 8, 13, 26 + n % 5);
        benchmark::DoNotOptimize(world.Field());
        ++n;
    }
}
BENCHMARK(BM_GenerateWorld);

void BM_ReadWorld(benchmark::State& state)
{
    CAreaData area;
    area.Reset();
    CWorldData* source = area.AddWorld(0, 132, 26);
    ByteWriter block;
    source->Write(block);
    for (auto _ : state) {
        CWorldData world(&area);
        ByteReader in(block.Bytes());
        benchmark::DoNotOptimize(world.Read(in));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(block.Bytes().size()));
}
BENCHMARK(BM_ReadWorld);

} // namespace
