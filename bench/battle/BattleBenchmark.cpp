// Time and heap allocations per tick of whole battles at levels 1, 50 and 100 at 60 ticks per second,
// and the time a recorded battle takes to play again.
#include <benchmark/benchmark.h>

#include <chrono>

#include "AllocationCounter.h"
#include "BattleBench.h"
#include "battle/BattleReplay.h"
#include "battle/BattleReplayer.h"
#include "vorn/storage/Storage.h"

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

// A replay must be much quicker than the battle was to play: "share" is replay time / play time.
void BM_ReplayRecordedBattle(benchmark::State& state) {
    BattleBench bench(1);  // the temporary store the replay's profile goes into
    std::string text;
    BattleReplay replay;
    const std::string path = PYRAVEL_SOURCE_DIR "/tests/tools/sim/replays/level10.replay";
    if (BattleReplay::readFile(path, text) || BattleReplay::parse(text, replay)) {
        state.SkipWithError(("cannot read " + path).c_str());
        return;
    }
    double playSeconds = 0.0;
    for (const BattleReplay::Steps& run : replay.steps)
        playSeconds += static_cast<double>(run.count) * run.dt;
    double replaySeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        vorn::Storage::clear("");
        BattleReplayer::applyProfile(replay);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BattleReplayer::play(replay).checksum);
        replaySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["play s"] = playSeconds;
    state.counters["share %"] =
        100.0 * replaySeconds / (static_cast<double>(state.iterations()) * playSeconds);
}

}  // namespace

BENCHMARK(BM_ReplayRecordedBattle)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BattleTick)->Arg(1)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

BENCHMARK_MAIN();
