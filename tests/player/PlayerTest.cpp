// Tests of the profile: defaults, write-through to the store file, upgrades, reloads and tampering.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "engine/base/Log.h"
#include "player/AchievementData.h"
#include "player/DisguisedInt.h"
#include "player/Player.h"
#include "player/PlayerAttributeTable.h"
#include "player/PlayerFixture.h"
#include "player/PlayerTestSeam.h"

namespace {

// Exercises the profile through its public calls and checks the outcome on two sides: what the
// getters return and what the store file holds. Tests that need a particular starting state write
// levels or counters straight into the storage before the profile is loaded. Destroying the
// profile instance makes the next player() call load again, which is how one test can try several
// stored values in turn. Several tests delete the store file and then look for it, because a write
// brings it back. The tamper tests overwrite the bytes of a disguised field in memory and expect
// the stored value to win.
class PlayerTest : public PlayerFixture {
protected:
    // Reads the file on disk and not the profile, so a value that was changed only in memory fails
    // the check.
    int storedInt(const std::string& key) const { return _store.entriesOnDisk().at(key).asInt(); }
};

// The level 1 values here are the bases of the formulas checked further down, such as 20 for the
// fire damage and 25 for the healing mana costs.
TEST_F(PlayerTest, AFreshProfileHasTheStartingValues) {
    Player& profile = player();
    EXPECT_EQ(profile.getMaxLevel(), 1);
    EXPECT_EQ(profile.getNumCoins(), 100);
    EXPECT_EQ(profile.getNumGems(), 0);
    EXPECT_EQ(profile.getTutorialProgress(), 0);
    EXPECT_EQ(profile.getNumWonMultiplayerBattles(), 0);
    EXPECT_FALSE(profile.hasWonLastLevel());
    // Walks the whole attribute table, so a newly added attribute is checked for starting at level
    // 1 without changing this test.
    for (const auto& name : PlayerAttributeTable::getNames()) {
        EXPECT_EQ(profile.getAttribute(name)->getLevel(), 1) << name;
    }
    EXPECT_FLOAT_EQ(profile.getAttributeValueAsFloat("elements_cooldown"), 3.0f);
    EXPECT_EQ(profile.getAttribute("elements_cooldown")->getUnit(), "s");
    for (const char* element : {"ice", "nature", "fire", "stone"}) {
        const std::string prefix = std::string("element_") + element;
        EXPECT_EQ(profile.getAttributeValueAsInt(prefix + "_damage"), 20);
        EXPECT_EQ(profile.getAttributeValueAsInt(prefix + "_health"), 100);
        EXPECT_EQ(profile.getAttributeValueAsInt(prefix + "_pierce_chance"), 0);
    }
    for (const char* tower : {"blue", "violet"}) {
        EXPECT_FLOAT_EQ(profile.getAttributeValueAsFloat(std::string("tower_") + tower + "_cooldown"), 7.0f);
    }
    for (const char* effect : {"healing", "frost", "tornado"}) {
        EXPECT_EQ(profile.getAttributeValueAsInt(std::string("effect_") + effect + "_mana_costs"), 25);
    }
    EXPECT_FLOAT_EQ(profile.getAttributeValueAsFloat("effect_frost_frosttime"), 1.0f);
    EXPECT_FALSE(std::filesystem::exists(_store.storeFile())) << "reading the profile writes nothing";
}

// Both the lookup and the upgrade have to throw for a name that is not in the table, so a misspelt
// name can't pass as a default attribute.
TEST_F(PlayerTest, UnknownAttributeNamesAreOutOfRange) {
    EXPECT_THROW(player().getAttribute("element_air_damage"), std::out_of_range);
    EXPECT_THROW(player().upgradeAttribute("element_air_damage"), std::out_of_range);
}

// One setter with its getter and store key. The current field must equal the fresh profile's
// value, since the first step of the test sets it again and expects no write.
struct SetterCase {
    const char* key;
    std::function<void(Player&, int)> set;
    std::function<int(const Player&)> get;
    int current;
};

TEST_F(PlayerTest, SettersWriteThroughAtOnceAndSkipAnEqualValue) {
    const std::vector<SetterCase> cases = {
        {"max_level", &Player::setMaxLevel, &Player::getMaxLevel, 1},
        {"num_coins", &Player::setNumCoins, &Player::getNumCoins, 100},
        {"num_gems", &Player::setNumGems, &Player::getNumGems, 0},
        {"tutorial_progress", &Player::setTutorialProgress, &Player::getTutorialProgress, 0},
        {"num_won_mp_battles", &Player::setNumWonMultiplayerBattles, &Player::getNumWonMultiplayerBattles, 0},
    };
    Player& profile = player();
    for (const auto& setter : cases) {
        SCOPED_TRACE(setter.key);
        // Any write would recreate the file, so its absence proves that nothing was written.
        std::filesystem::remove(_store.storeFile());
        // Setting the value the profile already has must not touch the file, even though this key
        // was never stored.
        setter.set(profile, setter.current);
        EXPECT_FALSE(std::filesystem::exists(_store.storeFile()));

        setter.set(profile, 4321);
        EXPECT_EQ(setter.get(profile), 4321);
        EXPECT_EQ(storedInt(setter.key), 4321);

        // The same check after a real change: the comparison has to be with the new 4321, not with
        // the value that was loaded.
        std::filesystem::remove(_store.storeFile());
        setter.set(profile, 4321);
        EXPECT_FALSE(std::filesystem::exists(_store.storeFile()));
    }
}

TEST_F(PlayerTest, UpgradesRespectTheHighestLevelAndStoreTheNewLevel) {
    // These levels must be in the storage before player() is first called, because the profile
    // takes them over when it loads. They place one attribute a step below its top level, one at a
    // high level without reaching its top, and one exactly at its top.
    vorn::Storage::write("element_stone_tiles_num", engine::Variant(5));
    vorn::Storage::write("element_fire_damage", engine::Variant(999));
    vorn::Storage::write("effect_healing_mana_costs", engine::Variant(8));
    Player& profile = player();

    profile.upgradeAttribute("element_stone_tiles_num");
    EXPECT_EQ(profile.getAttribute("element_stone_tiles_num")->getLevel(), 6);
    EXPECT_EQ(storedInt("element_stone_tiles_num"), 6);

    // Both attributes are at their top now, so two further upgrades must leave the deleted file
    // absent.
    std::filesystem::remove(_store.storeFile());
    profile.upgradeAttribute("element_stone_tiles_num");
    profile.upgradeAttribute("effect_healing_mana_costs");
    EXPECT_EQ(profile.getAttribute("element_stone_tiles_num")->getLevel(), 6);
    EXPECT_FALSE(std::filesystem::exists(_store.storeFile())) << "an upgrade at the top stores nothing";

    profile.upgradeAttribute("element_fire_damage");
    // Level 1 gives 20 and each further level adds 5, so going from 999 to 1000 makes 20 + 5 * 999
    // = 5015.
    EXPECT_EQ(profile.getAttributeValueAsInt("element_fire_damage"), 20 + 5 * 999);
    EXPECT_EQ(storedInt("element_fire_damage"), 1000);

    const PlayerAttribute* manaCosts = profile.getAttribute("effect_healing_mana_costs");
    // The costs fall from 25 at level 1 to 11 at level 8, which is 2 less for each of the 7 steps.
    // At this top level there is no price for a next one.
    EXPECT_EQ(profile.getAttributeValueAsInt("effect_healing_mana_costs"), 11);
    EXPECT_EQ(manaCosts->getUpgradePrice(), PlayerAttribute::NO_PRICE);
    EXPECT_EQ(profile.getNumCoins(), 100) << "upgrading charges nothing";
}

// Clamping has to come before the value formula, otherwise a level near INT_MAX would overflow it
// and one below 1 would give a value under the base. For example, a cooldown level of 40 becomes
// 26, and 25 steps down from 3.0 seconds end at 0.5.
TEST_F(PlayerTest, AStoredLevelOutsideItsRangeIsClampedBeforeValuesAreComputed) {
    constexpr int CEILING = PlayerAttribute::LEVEL_CEILING;
    const struct {
        const char* name;
        int stored;
        int level;
        float value;
    } cases[] = {
        {"element_ice_tiles_num", 9, 6, 6},
        {"element_ice_tiles_num", 0, 1, 1},
        {"element_ice_tiles_num", INT_MIN, 1, 1},
        {"elements_cooldown", 40, 26, 0.5f},
        {"element_fire_crit_chance", 40, 15, 75},
        {"element_fire_crit_chance", INT_MAX, 15, 75},
        {"element_fire_damage", -3, 1, 20},
        {"element_fire_damage", INT_MAX, CEILING, 20 + 5 * (CEILING - 1)},
        {"element_fire_tiles_damage", INT_MAX - 1, CEILING, 2 * CEILING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " stored as " + std::to_string(c.stored));
        vorn::Storage::write(c.name, engine::Variant(c.stored));
        // The running profile keeps the levels it has loaded, so it must go before the newly
        // written one can take effect.
        Player::destroyInstance();
        PlayerAttribute* attribute = player().getAttribute(c.name);
        EXPECT_EQ(attribute->getLevel(), c.level);
        EXPECT_FLOAT_EQ(attribute->getValue().asFloat(), c.value);
        // An attribute that can still be upgraded must have a price above zero, also right after
        // clamping.
        EXPECT_FALSE(attribute->isUpgradable() && attribute->getUpgradePrice() <= 0);
        // Upgrading from a clamped level may add one level or none. The bounds below catch a level
        // that wraps around or jumps back to the raw stored number.
        player().upgradeAttribute(c.name);
        EXPECT_LE(attribute->getLevel(), c.level + 1);
        EXPECT_GE(attribute->getLevel(), 1);
    }
    // Relies on the order of the cases: the last one written for this attribute stored INT_MAX,
    // and the case after it uses another key.
    EXPECT_FALSE(player().getAttribute("element_fire_damage")->isUpgradable()) << "at the ceiling";
}

TEST_F(PlayerTest, AStoredLevelOrKillCountBeyondWhatTheGameWritesIsClampedWhereRead) {
    const struct {
        int stored;
        int level;
    } levels[] = {{INT_MAX, Player::HIGHEST_LEVEL},
                  {Player::HIGHEST_LEVEL, Player::HIGHEST_LEVEL},
                  {77, 77},
                  {0, 1},
                  {INT_MIN, 1}};
    // Covers both ends and the inside of the range: too large a level becomes HIGHEST_LEVEL, zero
    // and negative ones become 1, and 77 is kept.
    for (const auto& c : levels) {
        vorn::Storage::write(Player::MAX_LEVEL_KEY, engine::Variant(c.stored));
        Player::destroyInstance();
        EXPECT_EQ(player().getMaxLevel(), c.level) << c.stored;
    }
    // Every counter at the largest int: their sum, and the tiers it pays, stay within an int.
    for (const std::string& kind : AchievementData::MONSTER_KINDS)
        vorn::Storage::write(Player::ACHIEVEMENTS_KEY_PREFIX + kind, engine::Variant(INT_MAX));
    // Replaces the INT_MAX the loop has just stored for this kind, so one counter is far too low
    // while the others are far too high.
    vorn::Storage::write(Player::ACHIEVEMENTS_KEY_PREFIX + std::string("bomb"), engine::Variant(INT_MIN));
    Player::destroyInstance();
    const int kinds = static_cast<int>(AchievementData::MONSTER_KINDS.size());
    EXPECT_EQ(player().getAchievementStep("leggie"), AchievementData::MAX_STEP);
    EXPECT_EQ(player().getAchievementStep("bomb"), -1);
    // The -1 of the bomb counter must add nothing to the total. If it were summed as it is, the
    // result would be one less than the full steps of the other kinds.
    EXPECT_EQ(player().getAchievementStep(AchievementData::ALL), (kinds - 1) * AchievementData::MAX_STEP);
    EXPECT_EQ(player().getReachedAchievements().at(AchievementData::ALL), AchievementData::NUM_TIERS);
}

TEST_F(PlayerTest, AfterDestroyInstanceTheProfileReloadsFromTheStoreFile) {
    Player& profile = player();
    profile.setMaxLevel(14);
    profile.setNumCoins(2500);
    profile.setNumGems(33);
    profile.setTutorialProgress(7);
    profile.setNumWonMultiplayerBattles(2);
    profile.setAchievementStep("pinkie", 120);
    profile.upgradeAttribute("tower_violet_crit_chance");
    profile.upgradeAttribute("tower_violet_crit_chance");
    profile.setWonLastLevel(true);

    // The profile is dropped first and the store reopened after it, so the values below have to
    // come through the file.
    Player::destroyInstance();
    _store.reopen();
    ASSERT_FALSE(vorn::Storage::isCorrupted());
    Player& reloaded = player();

    EXPECT_EQ(reloaded.getMaxLevel(), 14);
    EXPECT_EQ(reloaded.getNumCoins(), 2500);
    EXPECT_EQ(reloaded.getNumGems(), 33);
    EXPECT_EQ(reloaded.getTutorialProgress(), 7);
    EXPECT_EQ(reloaded.getNumWonMultiplayerBattles(), 2);
    EXPECT_EQ(reloaded.getAchievementStep("pinkie"), 120);
    // A kind that was never set reads as -1 after a reload, not as 0.
    EXPECT_EQ(reloaded.getAchievementStep("leggie"), -1);
    // Two upgrades from level 1 give 3, so both were stored and not just the first.
    EXPECT_EQ(reloaded.getAttribute("tower_violet_crit_chance")->getLevel(), 3);
    EXPECT_FALSE(reloaded.hasWonLastLevel()) << "kept in memory only";
}

TEST_F(PlayerTest, ABalanceEditedInMemoryFallsBackToTheStoredValue) {
    std::vector<std::string> lines;
    // The handler refers to the local list, so it must be removed before the test returns. That
    // happens ahead of the ASSERT below, which can leave the test early.
    engine::setLogHandler([&](const std::string& line) { lines.push_back(line); });
    Player& profile = player();
    profile.setNumCoins(640);
    PlayerTestSeam::overwriteWithPlainValue(PlayerTestSeam::coins(profile), 999999);
    // A single read finds the damaged field, returns the stored 640 and logs one line that names
    // the key.
    EXPECT_EQ(profile.getNumCoins(), 640);
    engine::setLogHandler(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("num_coins"), std::string::npos) << lines[0];
    // After the fallback the balance must be usable again, both in memory and in the file.
    profile.setNumCoins(700);
    EXPECT_EQ(profile.getNumCoins(), 700);
    EXPECT_EQ(storedInt("num_coins"), 700);

    profile.setAchievementStep("bomb", 30);
    PlayerTestSeam::overwriteWithPlainValue(PlayerTestSeam::achievementStep(profile, "bomb"), 5000);
    EXPECT_EQ(profile.getAchievementStep("bomb"), 30);
    // The total is built from the repaired 30 and not from 5000, and the kinds still at -1 take
    // nothing away from it.
    EXPECT_EQ(profile.getAchievementStep("all"), 30);
}

TEST(DisguisedIntTest, KeepsValuesButNeverTheirPlainForm) {
    for (int value : {0, 1, -1, 100, 123456789, INT32_MIN, INT32_MAX}) {
        const DisguisedInt disguised(value);
        ASSERT_TRUE(disguised.get().has_value());
        EXPECT_EQ(*disguised.get(), value);
        if (value == 123456789) {
            unsigned char bytes[sizeof disguised];
            std::memcpy(bytes, &disguised, sizeof disguised);
            // Compares at every byte offset, not only at aligned ones, and stops where a whole int
            // no longer fits in the object.
            for (std::size_t offset = 0; offset + sizeof value <= sizeof bytes; ++offset) {
                EXPECT_NE(std::memcmp(bytes + offset, &value, sizeof value), 0)
                    << "plain value at " << offset;
            }
        }
    }
    // Overwrites just the leading four bytes, and with the very number the object holds. It must
    // still report no value, so the check can't rest on comparing numbers.
    DisguisedInt edited(5);
    const uint32_t word = 5;
    std::memcpy(static_cast<void*>(&edited), &word, sizeof word);
    EXPECT_FALSE(edited.get().has_value());
}

}  // namespace
