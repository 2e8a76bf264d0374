// Time and heap allocations per tick of whole battles at levels 1, 50 and 100 at 60 ticks per second.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BattleBench.h"

namespace {

void BM_BattleTick(benchmark::State& state) {
    BattleBench bench(static_cast<int>(state.range(0)));
    uint64_t allocations = 0;
    uint64_t ticks = 0;
    // Ticks without a kill: a kill pays coins, which the profile writes through to the store.
    uint64_t quietAllocations = 0;
    uint64_t quietTicks = 0;
    for (auto _ : state) {
        if (!bench.isRunning()) {
            // Building a battle is not part of a tick.
            state.PauseTiming();
            bench.startBattle();
            state.ResumeTiming();
        }
        const uint64_t before = AllocationCounter::count();
        const int kills = bench.tick();
        const uint64_t made = AllocationCounter::count() - before;
        allocations += made;
        ++ticks;
        if (kills == 0) {
            quietAllocations += made;
            ++quietTicks;
        }
    }
    state.counters["allocs/tick"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(ticks));
    state.counters["allocs/quiet tick"] =
        benchmark::Counter(static_cast<double>(quietAllocations) / static_cast<double>(quietTicks));
    state.counters["battles"] = bench.getNumBattles();
}

}  // namespace

BENCHMARK(BM_BattleTick)->Arg(1)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

BENCHMARK_MAIN();
