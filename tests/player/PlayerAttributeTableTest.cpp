// Tests of the attribute table: names, limits, units, currencies, values and the balanced prices.
#include <gtest/gtest.h>

#include <set>

#include "player/PlayerAttributeTable.h"

namespace {

// Compares the attribute table with expectations written out by hand. KINDS describes each kind of
// attribute once, and names() expands it to all elements, towers or effects that share its
// numbers. The tests build a whole table at one level with tableAtLevel and walk through KINDS,
// looking up each name in it. These constants must stay above KINDS, because objects at namespace
// scope in one file are initialised from top to bottom and KINDS copies from them.
const std::vector<std::string> ELEMENTS = {"ice", "nature", "fire", "stone"};
const std::vector<std::string> TOWERS = {"blue", "violet"};
const std::vector<std::string> EFFECTS = {"healing", "frost", "tornado"};

// The result follows the order of the kinds: the prefix "tower_" with TOWERS and "_damage" gives
// tower_blue_damage, then tower_violet_damage.
std::vector<std::string> names(const std::string& prefix, const std::vector<std::string>& kinds,
                               const std::string& suffix) {
    std::vector<std::string> result;
    for (const auto& kind : kinds) result.push_back(prefix + kind + suffix);
    return result;
}

// One kind of attribute under all its names; prices are (from level, price of the next level).
struct KindCase {
    std::vector<std::string> names;
    // The value -1 stands for no limit of its own; such a kind still ends at
    // PlayerAttribute::LEVEL_CEILING.
    int maxLevel;
    std::string unit;
    bool paidInCoins;
    // Tells whether the value must be a FLOAT variant. The expected values below are floats for
    // all kinds, so they cannot show this themselves.
    bool floatValue;
    // Pairs of level and value, mostly taken from the first levels and the highest one. For
    // elements_cooldown a step of 0.1 leads from 3.0 at level 1 to 3.0 - 25 x 0.1 = 0.5 at level
    // 26.
    std::vector<std::pair<int, float>> values;
    std::vector<std::pair<int, int>> prices;
};

const std::string SECONDS = "sek";

const std::vector<KindCase> KINDS = {
    {{"elements_cooldown"},
     26,
     SECONDS,
     true,
     true,
     {{1, 3.0f}, {2, 2.9f}, {26, 0.5f}},
     {{1, 248}, {25, 4012}}},
    {names("element_", ELEMENTS, "_damage"), -1, "", true, false, {{1, 20}, {3, 30}}, {{1, 51}}},
    {names("element_", ELEMENTS, "_health"), -1, "", true, false, {{1, 100}, {2, 110}}, {{1, 65}}},
    {names("element_", ELEMENTS, "_crit_chance"), 15, "%", true, false, {{1, 5}, {15, 75}}, {{1, 138}}},
    {names("element_", ELEMENTS, "_pierce_chance"),
     13,
     "%",
     true,
     false,
     {{1, 0}, {2, 25}, {13, 80}},
     {{1, 73}, {12, 1226}}},
    {names("element_", ELEMENTS, "_tiles_num"), 6, "", false, false, {{1, 1}, {6, 6}}, {{1, 52}, {5, 7796}}},
    {names("element_", ELEMENTS, "_tiles_damage"), -1, "", true, false, {{1, 2}, {5, 10}}, {{1, 10}}},
    {names("element_", ELEMENTS, "_tiles_crit_chance"), 50, "%", false, false, {{1, 1}, {50, 50}}, {{1, 23}}},
    {names("tower_", TOWERS, "_cooldown"),
     82,
     SECONDS,
     false,
     true,
     {{1, 7.0f}, {2, 6.65f}},
     {{1, 3}, {81, 761}}},
    {names("tower_", TOWERS, "_splash_chance"), 50, "%", false, false, {{1, 1}, {50, 50}}, {}},
    {names("tower_", TOWERS, "_damage"), -1, "", true, false, {{1, 35}, {2, 40}}, {{1, 53}}},
    {names("tower_", TOWERS, "_crit_chance"), 75, "%", false, false, {{1, 1}, {75, 75}}, {{1, 23}}},
    {names("effect_", EFFECTS, "_recharge_time"),
     19,
     SECONDS,
     false,
     true,
     {{1, 5.0f}, {2, 4.75f}},
     {{1, 28}}},
    {names("effect_", EFFECTS, "_mana_costs"),
     8,
     "",
     false,
     false,
     {{1, 25}, {8, 11}},
     {{1, 103}, {7, 1064}}},
    {{"effect_healing_healingrate"}, 14, "%", true, false, {{1, 10}, {14, 75}}, {{1, 177}}},
    {{"effect_frost_frosttime"}, 46, SECONDS, true, true, {{1, 1.0f}, {46, 10.0f}}, {{1, 186}}},
    {{"effect_tornado_damage"}, -1, "", true, false, {{1, 20}, {2, 25}}, {{1, 51}}},
};

// The lookup ignores the name, so all attributes get the same level. The map is returned by value:
// a caller that keeps a reference to an attribute must keep the map too.
std::map<std::string, PlayerAttribute> tableAtLevel(int level) {
    return PlayerAttributeTable::create([level](const std::string&) { return level; }, SECONDS);
}

TEST(PlayerAttributeTableTest, HasAllAttributesInCreationOrder) {
    // 1 + 4 elements x 7 + 2 towers x 4 + 3 effects x 2 + 3 single effect attributes.
    const auto& all = PlayerAttributeTable::getNames();
    ASSERT_EQ(all.size(), 46u);
    EXPECT_EQ(all.front(), "elements_cooldown");
    EXPECT_EQ(all[1], "element_ice_damage");
    // The positions follow from the group sizes. The elements fill 1 to 28 (4 x 7), the towers 29
    // to 36 (2 x 4), and the effects begin at 37.
    EXPECT_EQ(all[29], "tower_blue_cooldown");
    EXPECT_EQ(all[37], "effect_healing_recharge_time");
    EXPECT_EQ(all.back(), "effect_tornado_damage");

    std::set<std::string> fromKinds;
    for (const auto& kind : KINDS) fromKinds.insert(kind.names.begin(), kind.names.end());
    // Comparing sets works in both directions: an attribute missing from KINDS fails just like a
    // name in KINDS that the table does not know. A new attribute therefore needs an entry there.
    EXPECT_EQ(fromKinds, std::set<std::string>(all.begin(), all.end()));
    EXPECT_EQ(tableAtLevel(1).size(), 46u);
}

TEST(PlayerAttributeTableTest, EveryKindHasItsLimitUnitCurrencyAndValues) {
    const auto attributes = tableAtLevel(1);
    for (const auto& kind : KINDS) {
        for (const auto& name : kind.names) {
            SCOPED_TRACE(name);
            const PlayerAttribute& attribute = attributes.at(name);
            EXPECT_EQ(attribute.getLevel(), 1);
            EXPECT_EQ(attribute.getMaxLevel(), kind.maxLevel);
            EXPECT_EQ(attribute.getUnit(), kind.unit);
            EXPECT_EQ(attribute.getCosts().paidInCoins, kind.paidInCoins);
            for (const auto& [level, value] : kind.values) {
                // Values at other levels are asked from an attribute that stays at level 1, so one
                // table is enough here.
                const engine::Variant actual = attribute.getValueAtLevel(level);
                // The type is checked on its own because asFloat also converts integers, so the
                // comparison below would not notice a wrong type.
                EXPECT_EQ(actual.getType() == engine::Variant::Type::FLOAT, kind.floatValue)
                    << "level " << level;
                EXPECT_FLOAT_EQ(actual.asFloat(), value) << "level " << level;
            }
        }
    }
}

TEST(PlayerAttributeTableTest, PricesMatchTheBalancedReferencePrices) {
    for (const auto& kind : KINDS) {
        for (const auto& [from, price] : kind.prices) {
            // The price depends on the attribute's current level, so each pair needs its own
            // table. The pair (25, 4012) builds everything at level 25 and checks the step to 26.
            // Kinds without listed prices skip this loop.
            const auto attributes = tableAtLevel(from);
            for (const auto& name : kind.names) {
                EXPECT_EQ(attributes.at(name).getUpgradePrice(), price)
                    << name << " " << from << "->" << from + 1;
            }
        }
    }
}

TEST(PlayerAttributeTableTest, AtTheHighestLevelThereIsNoFurtherPrice) {
    for (const auto& kind : KINDS) {
        for (const auto& name : kind.names) {
            SCOPED_TRACE(name);
            // Unlimited kinds stop at the ceiling that keeps every formula in range.
            const int top = kind.maxLevel == -1 ? PlayerAttribute::LEVEL_CEILING : kind.maxLevel;
            // The table is kept in a variable because at() returns a reference into it; a
            // temporary map would be gone before the checks.
            const auto belowTable = tableAtLevel(top - 1);
            const PlayerAttribute& below = belowTable.at(name);
            EXPECT_TRUE(below.isUpgradable());
            // For unlimited kinds this is the price just below the ceiling, the largest level that
            // still has one. A formula that overflowed to zero or less would fail here.
            EXPECT_GE(below.getUpgradePrice(), 1);
            const auto topTable = tableAtLevel(top);
            const PlayerAttribute& atTop = topTable.at(name);
            EXPECT_FALSE(atTop.isUpgradable());
            EXPECT_EQ(atTop.getUpgradePrice(), PlayerAttribute::NO_PRICE);
        }
    }
}

TEST(PlayerAttributeTableTest, TheSecondsUnitIsTheGivenText) {
    const auto attributes = PlayerAttributeTable::create([](const std::string&) { return 1; }, "Sek.");
    // A text different from SECONDS, checked on a tower and on an effect, shows that the unit is
    // passed through and not fixed in the table.
    EXPECT_EQ(attributes.at("tower_violet_cooldown").getUnit(), "Sek.");
    EXPECT_EQ(attributes.at("effect_frost_recharge_time").getUnit(), "Sek.");
}

}  // namespace
