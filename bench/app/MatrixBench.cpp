/*
 * Times the turns of the two matrix function tables, x87 against SSE, with the benchmark argument
 * choosing the table and the label naming it, and sets beside them the same turn built as a
 * rotation matrix and multiplied in. Each benchmark keeps one matrix across its iterations, and
 * DoNotOptimize on it after every call keeps the work from being dropped.
 */
#include "app/Matrix.h"

#include <benchmark/benchmark.h>

namespace {

// Any non-zero argument picks the SSE table; the registrations below pass only 0 and 1.
const MatrixFunctionTable& Table(int sse) { return sse ? GetSseMatrixFunctions() : GetX87MatrixFunctions(); }

void Label(benchmark::State& state) { state.SetLabel(state.range(0) ? "sse" : "x87"); }

} // namespace

static void BM_RotateX(benchmark::State& state)
{
    const MatrixFunctionTable& table = Table(static_cast<int>(state.range(0)));
    CMatrix m;
    float angle = 0.001f;
    for (auto _ : state) {
        table.rotateX(&m.Get(), angle);
        benchmark::DoNotOptimize(m.Get());
    }
    Label(state);
}
BENCHMARK(BM_RotateX)->Arg(0)->Arg(1);

static void BM_RotateEuler(benchmark::State& state)
{
    const MatrixFunctionTable& table = Table(static_cast<int>(state.range(0)));
    CMatrix m;
    for (auto _ : state) {
        table.rotateEuler(&m.Get(), 0.001f, 0.002f, 0.003f);
        benchmark::DoNotOptimize(m.Get());
    }
    Label(state);
}
BENCHMARK(BM_RotateEuler)->Arg(0)->Arg(1);

// The same turn done as a full matrix product, for comparison.
static void BM_RotateXByMultiply(benchmark::State& state)
{
    CMatrix m;
    for (auto _ : state) {
        plat::Mat4 r;
        plat::MatrixRotationX(&r, 0.001f);
        plat::MatrixMultiply(&m.Get(), &r, &m.Get());
        benchmark::DoNotOptimize(m.Get());
    }
}
BENCHMARK(BM_RotateXByMultiply);
