// BattleChecksum: the battle's own state hash, with the two generators' states.
#include "battle/BattleChecksum.h"

#include <cstdlib>
#include <cstring>
#include <random>

#include "battle/Battle.h"
#include "battle/StateHasher.h"

// seed48() is used to read the state because it hands back the old one while installing a new one.
// The first call puts in zeros to get at the state, the second puts the state back. No lrand48
// draw may happen between the two, or it would come from the zero state.
uint64_t BattleChecksum::readRand48State() {
    unsigned short probe[3] = {0, 0, 0};
    unsigned short saved[3];
    // The returned pointer refers to the library's own buffer, which the second seed48() call
    // overwrites, so the state must be copied out first.
    std::memcpy(saved, seed48(probe), sizeof(saved));
    seed48(saved);
    // The first word holds the lowest 16 bits: {1, 2, 0} becomes 1 + 2 * 65536 = 131073.
    return static_cast<uint64_t>(saved[0]) | (static_cast<uint64_t>(saved[1]) << 16) |
           (static_cast<uint64_t>(saved[2]) << 32);
}

uint64_t BattleChecksum::compute(const Battle& battle) {
    StateHasher hasher;
    battle.hashState(hasher);
    hasher.add(readRand48State());
    // A copy of the general generator shows its state without advancing the original.
    std::mt19937 general = battle.getGeneralRandom();
    hasher.add(static_cast<uint32_t>(general()));
    return hasher.get();
}
