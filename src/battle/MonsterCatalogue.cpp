// The monster table and the level rules that pick kinds and ranks from it.
#include <algorithm>

#include "battle/Monster.h"

// Holds the base values of the monster kinds and derives from them which ranks and debuts a level
// has. Rows list name, rank, health, damage, speed and first level, and the map is walked in key
// order, not in the order written here. The atomsplitter's -1 keeps it out of random waves and
// debuts, since it arises from a dying atom.
const std::map<std::string, MonsterTemplate> Monster::MONSTER_TEMPLATES = {
    {"atom", {"atom", 3, 15, 6, 0.05f, 29}},          {"atomsplitter", {"atomsplitter", -1, 7, 10, 0.1f, -1}},
    {"bomb", {"bomb", 4, 6, 20, 0.05f, 8}},           {"firebird", {"firebird", 3, 20, 12, 0.07f, 55}},
    {"leggie", {"leggie", 1, 20, 10, 0.05f, 1}},      {"leggie#2", {"leggie", 2, 22, 13, 0.05f, 2}},
    {"pinkie", {"pinkie", 2, 15, 6, 0.1f, 2}},        {"pinkie#2", {"pinkie", 3, 18, 8, 0.09f, 3}},
    {"spike", {"spike", 5, 6, 1, 0.075f, 20}},        {"splash", {"splash", 3, 15, 10, 0.065f, 12}},
    {"sukkubus", {"sukkubus", 4, 20, 10, 0.05f, 35}}, {"water", {"water", 4, 16, 9, 0.065f, 45}},
};

namespace {

// Keys with "#" are stronger variants; they join the random choice but never count as a kind's debut.
bool isVariantKey(const std::string& key) {
    return key.find('#') != std::string::npos;
}

}  // namespace

// Ranks open up with the level: level 7 gives 3, level 8 adds the bomb for 4, and level 20 the
// spike for 5.
int Monster::getMaxRankForLevel(int level) {
    int maxRank = 0;
    for (const auto& [key, monsterTemplate] : MONSTER_TEMPLATES) {
        if (monsterTemplate.firstLevel != -1 && monsterTemplate.firstLevel <= level) {
            maxRank = std::max(maxRank, monsterTemplate.rank);
        }
    }
    return maxRank;
}

std::string Monster::getFirstOccuringForLevel(int level) {
    for (const auto& [key, monsterTemplate] : MONSTER_TEMPLATES) {
        // Without the variant check level 2 would debut leggie, because "leggie#2" sorts before
        // "pinkie".
        if (!isVariantKey(key) && monsterTemplate.firstLevel == level) {
            return monsterTemplate.name;
        }
    }
    return "";
}

// Each pass picks the lowest debut level above the last one, giving leggie 1, pinkie 2, bomb 8 and
// so on. Two kinds sharing a debut level would yield one pair.
std::vector<std::pair<std::string, int>> Monster::getMonsterLevelPairs() {
    std::vector<std::pair<std::string, int>> pairs;
    int lastLevel = -1;
    while (true) {
        const MonsterTemplate* next = nullptr;
        for (const auto& [key, monsterTemplate] : MONSTER_TEMPLATES) {
            if (isVariantKey(key) || monsterTemplate.firstLevel == -1 ||
                monsterTemplate.firstLevel <= lastLevel) {
                continue;
            }
            if (next == nullptr || monsterTemplate.firstLevel < next->firstLevel) {
                next = &monsterTemplate;
            }
        }
        if (next == nullptr) {
            return pairs;
        }
        pairs.emplace_back(next->name, next->firstLevel);
        lastLevel = next->firstLevel;
    }
}
