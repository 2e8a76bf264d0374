// PlayerAttributeTable: value functions, limits, units, currencies and prices of every attribute.
#include "player/PlayerAttributeTable.h"

#include <math.h>

namespace {

// Describes each kind of attribute once as a row and expands the rows into named attributes.
// allRows joins prefixes, element, tower or effect names and row suffixes into 46 names, and both
// getNames and create walk that list, so they agree on names and order. A value function takes a
// level, while a price function takes the value of the level being bought. The names double as
// storage keys of the profile.
enum class Unit { NONE, SECONDS, PERCENT };

// One kind of attribute; the element, tower and effect kinds repeat it under several names.
struct Row {
    // Appended to a prefix and a name, except in ELEMENTS_COOLDOWN and SINGLE_EFFECT_ROWS, where
    // it is the whole attribute name.
    const char* suffix;
    int maxLevel;
    PlayerAttribute::ValueFunction value;
    Unit unit;
    bool paidInCoins;
    std::function<int(float)> price;
};

constexpr int NONE = PlayerAttribute::UNLIMITED;

engine::Variant intValue(int value) {
    return engine::Variant(value);
}
engine::Variant floatValue(float value) {
    return engine::Variant(value);
}

// Rounds to the nearest whole number, halves away from zero; the cast alone would cut the fraction
// off.
int rounded(float value) {
    return static_cast<int>(lroundf(value));
}

// Prices shared by several kinds.
int damagePrice(float x) {
    // An element's first damage upgrade brings 25: 1.25 to the power 1.8 is about 1.49, so the
    // price is 51.
    return rounded(powf(x / 20.0f, 1.8f) + 50.0f);
}
int percentPrice16(float x) {
    return rounded(powf(x, 1.6f) + 20.0f);
}

// Falls from 3.0 s at level 1 to 0.5 s at level 26. The price grows as the time shrinks: level 2
// gives 2.9 s, so 1.1 * 7 = 7.7 is raised to 2.59 and the price is 248.
const Row ELEMENTS_COOLDOWN = {
    "elements_cooldown", 26,   [](int l) { return floatValue(3.0f - 0.1f * static_cast<float>(l - 1)); },
    Unit::SECONDS,       true, [](float x) { return rounded(powf((4.0f - x) * 7.0f, 2.59f) + 50.0f); }};

// The pierce chance is 0 at level 1, jumps to 25 at level 2 and ends at 80 at level 13. The number
// of tiles is paid in gems: the second costs 2^5 + 20 = 52, the sixth 7796.
const std::vector<Row> ELEMENT_ROWS = {
    {"_damage", NONE, [](int l) { return intValue(20 + 5 * (l - 1)); }, Unit::NONE, true, damagePrice},
    {"_health", NONE, [](int l) { return intValue(100 + 10 * (l - 1)); }, Unit::NONE, true,
     [](float x) { return rounded(powf(x / 20.0f, 1.6f) + 50.0f); }},
    {"_crit_chance", 15, [](int l) { return intValue(5 * l); }, Unit::PERCENT, true,
     [](float x) { return rounded(powf(x, 1.8f) + 75.0f); }},
    {"_pierce_chance", 13, [](int l) { return intValue(l == 1 ? 0 : 20 + 5 * (l - 1)); }, Unit::PERCENT, true,
     [](float x) { return rounded(powf(x / 10.0f, 3.4f) + 50.0f); }},
    {"_tiles_num", 6, [](int l) { return intValue(l); }, Unit::NONE, false,
     [](float x) { return rounded(powf(x, 5.0f) + 20.0f); }},
    {"_tiles_damage", NONE, [](int l) { return intValue(2 * l); }, Unit::NONE, true,
     [](float x) { return rounded(powf(x / 10.0f, 2.4f) + 10.0f); }},
    {"_tiles_crit_chance", 50, [](int l) { return intValue(l); }, Unit::PERCENT, false, percentPrice16},
};

// Each cooldown level takes 5 percent off the previous time, so it approaches zero without
// reaching it; level 82 is about 0.11 s.
const std::vector<Row> TOWER_ROWS = {
    {"_cooldown", 82, [](int l) { return floatValue(7.0f * powf(0.95f, static_cast<float>(l - 1))); },
     Unit::SECONDS, false,
     [](float x) {
         // Priced by the seconds saved against level 1. Level 2 lasts 6.65 s, so 0.35 * 4 = 1.4,
         // squared plus 1 is 2.96, which rounds to 3 gems.
         const float saved = (7.0f - x) * 4.0f;
         return rounded(saved * saved + 1.0f);
     }},
    {"_splash_chance", 50, [](int l) { return intValue(l); }, Unit::PERCENT, false, percentPrice16},
    {"_damage", NONE, [](int l) { return intValue(35 + 5 * (l - 1)); }, Unit::NONE, true, damagePrice},
    {"_crit_chance", 75, [](int l) { return intValue(l); }, Unit::PERCENT, false,
     [](float x) { return rounded(powf(x, 1.5f) + 20.0f); }},
};

// Mana costs fall from 25 to 11 at level 8; a higher limit would push them towards zero. The price
// bases use 5 and 25, the level 1 values, so they must change together with those.
const std::vector<Row> EFFECT_ROWS = {
    {"_recharge_time", 19, [](int l) { return floatValue(5.0f * powf(0.95f, static_cast<float>(l - 1))); },
     Unit::SECONDS, false, [](float x) { return rounded(powf((5.0f - x) * 15.0f, 1.6f) + 20.0f); }},
    {"_mana_costs", 8, [](int l) { return intValue(25 - 2 * (l - 1)); }, Unit::NONE, false,
     [](float x) { return rounded(powf((25.0f - x) * 15.0f, 1.3f) + 20.0f); }},
};

const std::vector<Row> SINGLE_EFFECT_ROWS = {
    {"effect_healing_healingrate", 14, [](int l) { return intValue(10 + 5 * (l - 1)); }, Unit::PERCENT, true,
     [](float x) { return rounded(powf(x / 5.0f, 3.0f) + 150.0f); }},
    {"effect_frost_frosttime", 46, [](int l) { return floatValue(1.0f + 0.2f * static_cast<float>(l - 1)); },
     Unit::SECONDS, true,
     [](float x) {
         // The first upgrade brings 1.2 s, so 6 squared plus 150 makes 186 coins.
         const float scaled = x * 5.0f;
         return rounded(scaled * scaled + 150.0f);
     }},
    {"effect_tornado_damage", NONE, [](int l) { return intValue(20 + 5 * (l - 1)); }, Unit::NONE, true,
     damagePrice},
};

// These words become part of the storage keys. Renaming one makes the profile miss the stored
// levels and start those attributes at level 1.
const std::vector<std::string> ELEMENTS = {"ice", "nature", "fire", "stone"};
const std::vector<std::string> TOWERS = {"blue", "violet"};
const std::vector<std::string> EFFECTS = {"healing", "frost", "tornado"};

// Every (name, row) pair in creation order.
std::vector<std::pair<std::string, const Row*>> allRows() {
    // The row pointers stay valid after the return, because they point into the constant tables
    // above and not into this vector.
    std::vector<std::pair<std::string, const Row*>> rows;
    rows.emplace_back(ELEMENTS_COOLDOWN.suffix, &ELEMENTS_COOLDOWN);
    for (const auto& element : ELEMENTS) {
        // For example "element_" + "ice" + "_damage" gives element_ice_damage.
        for (const auto& row : ELEMENT_ROWS) rows.emplace_back("element_" + element + row.suffix, &row);
    }
    for (const auto& tower : TOWERS) {
        for (const auto& row : TOWER_ROWS) rows.emplace_back("tower_" + tower + row.suffix, &row);
    }
    for (const auto& effect : EFFECTS) {
        for (const auto& row : EFFECT_ROWS) rows.emplace_back("effect_" + effect + row.suffix, &row);
    }
    for (const auto& row : SINGLE_EFFECT_ROWS) rows.emplace_back(row.suffix, &row);
    return rows;
}

}  // namespace

const std::vector<std::string>& PlayerAttributeTable::getNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (const auto& [name, row] : allRows()) result.push_back(name);
        return result;
    }();
    return names;
}

std::map<std::string, PlayerAttribute> PlayerAttributeTable::create(const LevelSource& levelOf,
                                                                    const std::string& secondsUnit) {
    std::map<std::string, PlayerAttribute> attributes;
    for (const auto& [name, row] : allRows()) {
        const std::string unit = row->unit == Unit::SECONDS   ? secondsUnit
                                 : row->unit == Unit::PERCENT ? std::string("%")
                                                              : std::string();
        // The constructor clamps the level it is given, so a stored 90 for a tower cooldown
        // becomes 82 in memory. The store itself is not touched here.
        attributes.emplace(name, PlayerAttribute(levelOf(name), row->maxLevel, row->value, unit,
                                                 PlayerAttribute::Costs{row->paidInCoins, row->price}));
    }
    return attributes;
}
