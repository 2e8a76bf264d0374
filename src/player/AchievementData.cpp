// AchievementData: the fixed tables.
#include "player/AchievementData.h"

// Constant tables: each key maps to three values in ascending order, and the second table lists
// names in fixed order.
const std::map<std::string, std::vector<int>> AchievementData::ACHIEVEMENT_DATA = {
    {"single", {200, 1000, 5000}},
    {"all", {500, 2000, 10000}},
    {"reward", {5, 10, 20}},
};

const std::vector<std::string> AchievementData::MONSTER_KINDS = {
    "leggie", "pinkie", "bomb", "splash", "spike", "atom", "sukkubus", "water", "firebird",
};
