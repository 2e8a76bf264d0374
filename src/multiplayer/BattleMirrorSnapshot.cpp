// BattleMirrorSnapshot: copying a battle's mirrored state and listing where a mirror differs.
#include "multiplayer/BattleMirrorSnapshot.h"

#include <algorithm>

#include "battle/Battle.h"
#include "multiplayer/MultiplayerTrace.h"

// Copies values rather than keeping Monster pointers, so the snapshot stays usable after the
// battle changes. Monsters already pruned from the waves get no entry, yet _lastMonsterId still
// covers them; the other methods read such a gap as a destroyed monster.
BattleMirrorSnapshot BattleMirrorSnapshot::take(const Battle& battle) {
    BattleMirrorSnapshot snapshot;
    snapshot._lastMonsterId = battle.getLastMonsterId();
    for (const auto& [wave, monsters] : battle.getWaves()) {
        for (const Monster* monster : monsters) {
            MonsterState& state = snapshot._monsters[monster->getId()];
            state.name = monster->getName();
            state.rank = monster->getRank();
            state.pathway = monster->getPathway();
            state.speed = monster->getSpeed();
            state.attackOffset = monster->getAttackOffset();
            state.baseHealth = monster->getBaseHealth();
            state.health = monster->getHealth();
            state.damage = monster->getDamage();
            state.destroyed = monster->isDestroyed();
            state.transformed = monster->isTransformed();
            state.frozen = monster->isFrozen();
        }
    }
    for (int i = 0; i < Battle::NUM_ELEMENTS; ++i) {
        // _elementHealth has four slots, so NUM_ELEMENTS must not grow past four without enlarging
        // it.
        snapshot._elementHealth[static_cast<size_t>(i)] = battle.getElement(i)->getHealth();
    }
    return snapshot;
}

// Capping at _lastMonsterId keeps ids not yet generated from counting as pruned. With last id 5,
// monster 2 pruned and monster 4 destroyed, upToId 3 gives 1 and upToId 10 gives 2.
int BattleMirrorSnapshot::countKills(int upToId) const {
    int kills = 0;
    for (int id = 1; id <= std::min(upToId, _lastMonsterId); ++id) {
        const auto found = _monsters.find(id);
        kills += found == _monsters.end() || found->second.destroyed ? 1 : 0;
    }
    return kills;
}

namespace {

// Serves both the lines of compare() and the text digest() hashes, so any change of wording
// changes the digests, and both peers must build the same text. Speed, attack offset and damage
// are not shown, so a difference in those alone prints two equal descriptions.
std::string describe(const BattleMirrorSnapshot::MonsterState* state) {
    if (state == nullptr) {
        return "pruned";
    }
    return state->name + " rank " + std::to_string(state->rank) + " pathway " +
           std::to_string(state->pathway) + " health " + std::to_string(state->health) + "/" +
           std::to_string(state->baseHealth) + (state->destroyed ? " destroyed" : "") +
           (state->transformed ? " transformed" : "") + (state->frozen ? " frozen" : "");
}

// Null stands for a pruned monster. It matches a destroyed one or another null, but pruned against
// living is a difference.
bool sameMonster(const BattleMirrorSnapshot::MonsterState* a, const BattleMirrorSnapshot::MonsterState* b) {
    if (a == nullptr || b == nullptr) {
        // Only a destroyed monster is ever pruned.
        return (a == nullptr || a->destroyed) && (b == nullptr || b->destroyed);
    }
    // One transformed side is enough to skip the speed; the mismatch in transformed itself is
    // still caught below.
    const bool sameSpeed = a->transformed || b->transformed || a->speed == b->speed;
    return a->name == b->name && a->rank == b->rank && a->pathway == b->pathway && sameSpeed &&
           a->attackOffset == b->attackOffset && a->baseHealth == b->baseHealth && a->health == b->health &&
           a->damage == b->damage && a->destroyed == b->destroyed && a->transformed == b->transformed &&
           a->frozen == b->frozen;
}

}  // namespace

std::vector<std::string> BattleMirrorSnapshot::compare(const BattleMirrorSnapshot& original,
                                                       const BattleMirrorSnapshot& mirror) {
    std::vector<std::string> differences;
    // One side may have generated more waves: with last ids 12 and 10, monsters 11 and 12 are not
    // compared.
    const int lastId = std::min(original._lastMonsterId, mirror._lastMonsterId);
    for (int id = 1; id <= lastId; ++id) {
        const auto a = original._monsters.find(id);
        const auto b = mirror._monsters.find(id);
        const MonsterState* left = a == original._monsters.end() ? nullptr : &a->second;
        const MonsterState* right = b == mirror._monsters.end() ? nullptr : &b->second;
        if (!sameMonster(left, right)) {
            differences.push_back("monster " + std::to_string(id) + ": " + describe(left) + " vs " +
                                  describe(right));
        }
    }
    for (size_t i = 0; i < original._elementHealth.size(); ++i) {
        if (original._elementHealth[i] != mirror._elementHealth[i]) {
            differences.push_back("element " + std::to_string(i) + ": health " +
                                  std::to_string(original._elementHealth[i]) + " vs " +
                                  std::to_string(mirror._elementHealth[i]));
        }
    }
    return differences;
}

// Walks ids in ascending order so that equal states give equal text. With monster 1 untouched, 2
// pruned and 3 at health 40/50, the text holds "2 destroyed;", then the description of 3, then the
// element healths.
std::string BattleMirrorSnapshot::digest() const {
    std::string text;
    for (int id = 1; id <= _lastMonsterId; ++id) {
        const auto found = _monsters.find(id);
        // Pruned and destroyed must write the same words, because the two sides may prune at
        // different times; describe() would tell them apart.
        if (found == _monsters.end() || found->second.destroyed) {
            text += std::to_string(id) + " destroyed;";
            continue;
        }
        const MonsterState& state = found->second;
        // Without this skip, a side that had already generated another wave would hash
        // differently.
        if (state.health == state.baseHealth && !state.transformed && !state.frozen) continue;
        text += std::to_string(id) + " " + describe(&state) + ";";
    }
    // Added for every element, damaged or not, so position alone tells which element a number
    // belongs to.
    for (const int health : _elementHealth) text += " " + std::to_string(health);
    return MultiplayerTrace::hash(text);
}
