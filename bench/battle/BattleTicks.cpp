// battle_ticks: a fixed number of battle ticks at one level, for instruction counts under callgrind.
#include <cstdio>
#include <cstdlib>

#include "BattleBench.h"

// callgrind.sh counts only the instructions inside BattleBench::tick (--toggle-collect), so building
// battles and profiles stays out of the per-tick figure.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: battle_ticks LEVEL TICKS\n");
        return 2;
    }
    const int level = std::atoi(argv[1]);
    const long ticks = std::atol(argv[2]);
    if (level < 1 || ticks < 1) {
        std::fprintf(stderr, "battle_ticks: LEVEL and TICKS must be positive\n");
        return 2;
    }
    BattleBench bench(level);
    for (long i = 0; i < ticks; ++i) {
        if (!bench.isRunning()) {
            bench.startBattle();
        }
        bench.tick();
    }
    std::printf("level %d: %ld ticks in %d battles\n", level, ticks, bench.getNumBattles());
    return 0;
}
