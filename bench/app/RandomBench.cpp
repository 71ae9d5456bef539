/*
 * Times one draw at a time: the process-wide call, a CMtGenerator of its own, the standard
 * twister, and RandomSigned with 10 as its argument.
 */
#include "app/Random.h"

#include <benchmark/benchmark.h>

#include <random>

// The process-wide draw, with its lock.
static void BM_MtRandom(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MtRandom());
}
BENCHMARK(BM_MtRandom);

static void BM_MtGeneratorNext(benchmark::State& state)
{
    CMtGenerator gen;
    // The same seed as the std::mt19937 below, so both twisters start from one value.
    gen.Seed(4352);
    for (auto _ : state)
        benchmark::DoNotOptimize(gen.Next());
}
BENCHMARK(BM_MtGeneratorNext);

// The standard library's twister as the yardstick.
static void BM_StdMt19937(benchmark::State& state)
{
    std::mt19937 gen(4352);
    for (auto _ : state)
        benchmark::DoNotOptimize(gen());
}
BENCHMARK(BM_StdMt19937);

static void BM_RandomSigned(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RandomSigned(10.0f));
}
BENCHMARK(BM_RandomSigned);
