// A fingerprint of a battle's whole state, for determinism checks tick by tick.
#pragma once

#include <cstdint>

class Battle;

// The battle's hashState (each model class hashes its own fields), together with the state of the
// shared lrand48 sequence and of the battle's general generator. Two runs that agree on
// every tick's checksum agree on everything the simulation holds, not only on the random seed.
class BattleChecksum {
public:
    static uint64_t compute(const Battle& battle);
    // The 48-bit state of the process-wide lrand48 sequence, read without disturbing it.
    static uint64_t readRand48State();
};
