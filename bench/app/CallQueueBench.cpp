// The cost of handing a call to another thread: one post (allocation and copy under the lock) and
// its share of a drain, against a plain std::function queue under a mutex.
#include "app/CallArgs.h"
#include "app/CallQueue.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <mutex>

namespace {

int64_t g_sum = 0;

void AddArgument(CallRecord* record)
{
    CCallArgReader in(record);
    g_sum += in.Int();
}

void BM_CallQueuePostAndDrain(benchmark::State& state)
{
    CCallQueue queue;
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            CCallArgs args;
            args.Int(i);
            args.PostTo(&queue, AddArgument);
        }
        queue.Drain();
    }
    benchmark::DoNotOptimize(g_sum);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_CallQueuePostAndDrain)->Arg(1)->Arg(64);

void BM_FunctionQueuePostAndDrain(benchmark::State& state)
{
    std::mutex lock;
    std::deque<std::function<void()>> queue;
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            std::lock_guard<std::mutex> guard(lock);
            queue.emplace_back([i] { g_sum += i; });
        }
        std::deque<std::function<void()>> taken;
        {
            std::lock_guard<std::mutex> guard(lock);
            taken.swap(queue);
        }
        for (auto& call : taken)
            call();
    }
    benchmark::DoNotOptimize(g_sum);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_FunctionQueuePostAndDrain)->Arg(1)->Arg(64);

} // namespace
