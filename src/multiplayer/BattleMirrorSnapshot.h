// What a peer's mirror must show of a battle: monsters, element health and kills, for comparisons.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

class Battle;

// A copy of everything the update packages carry into the mirror and everything both peers generate
// from the shared seed, taken from either battle. Positions are left out: the mirror walks its
// monsters on its own clock, which runs a little apart from the peer's.
class BattleMirrorSnapshot {
public:
    struct MonsterState {
        std::string name;
        int rank = 0;
        int pathway = 0;
        float speed = 0.0f;
        float attackOffset = 0.0f;
        int baseHealth = 0;
        int health = 0;
        int damage = 0;
        bool destroyed = false;
        bool transformed = false;
        bool frozen = false;
    };

    static BattleMirrorSnapshot take(const Battle& battle);

    // The differences of a mirror from the battle it mirrors, one line each (empty when it matches).
    // Monsters are compared up to the lower of the two last ids; a pruned monster counts as
    // destroyed; a transformed atom's speed is its own battle's draw and is not compared.
    static std::vector<std::string> compare(const BattleMirrorSnapshot& original,
                                            const BattleMirrorSnapshot& mirror);

    // A digest that is the same for a battle and a mirror that matches it, whichever waves either
    // side has generated or pruned so far: monsters nothing has happened to yet are left out, and a
    // pruned monster counts as destroyed. A MultiplayerTrace hash.
    std::string digest() const;

    int getLastMonsterId() const { return _lastMonsterId; }
    // Destroyed monsters among ids 1..upToId, pruned ones included.
    int countKills(int upToId) const;

private:
    int _lastMonsterId = 0;
    // Monsters still in the wave table, by id.
    std::map<int, MonsterState> _monsters;
    std::array<int, 4> _elementHealth = {0, 0, 0, 0};
};
