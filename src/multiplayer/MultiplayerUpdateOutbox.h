// Turns the battle's update packages into the packages sent to the peer, repeating the latest states.
#pragma once

#include <cstdint>
#include <map>

#include "battle/BattleMultiplayerUpdatePackage.h"

// The battle records each state change once, in the package of the moment; a lost "battleUpdate"
// would then leave the peer's mirror wrong for good (a kill it never hears of). So every package
// sent carries, next to this interval's shots and spells, the latest health of every element that
// ever changed and the latest state of every monster that changed and is still alive; a destroyed
// monster's final state is repeated for RETENTION_TIME. That is longer than the peer's silence limit,
// so any package that still reaches a running peer repairs everything lost before it. Shots, spells
// and the shot a monster stopped are events: they travel once, in the package where they happened.
class MultiplayerUpdateOutbox {
public:
    static constexpr float RETENTION_TIME = 11.0f;

    // fetched: the own battle's package since the last fetch; now: the match clock in seconds.
    BattleMultiplayerUpdatePackage compose(const BattleMultiplayerUpdatePackage& fetched, float now);

private:
    struct MonsterEntry {
        BattleMultiplayerUpdatePackage::MonsterState state;
        float changedAt = 0.0f;
    };

    // Ordered maps, so that repeated records go out in a stable order.
    std::map<uint16_t, MonsterEntry> _monsters;
    std::map<uint8_t, int32_t> _elementHealth;
};
