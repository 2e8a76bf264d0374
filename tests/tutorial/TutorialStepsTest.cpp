// Which tutorial step a scene starts with, for each kind of host and player profile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Variant.h"
#include "player/Player.h"
#include "support/TemporaryStore.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialHost.h"
#include "tutorial/TutorialSteps.h"
#include "vorn/storage/Storage.h"

namespace {

using Kind = TutorialHost::Kind;

// Checks which tutorial step a battle or shop starts with, given the player's level, purchases,
// stored shop page and tutorial progress. Every row of the table is a full profile: the test
// builds a player from it on an empty temporary store and compares the step with the expected one.
// Player is a single shared instance, so it is dropped before and after each case; otherwise one
// profile would leak into the next.
struct StepCase {
    const char* name;
    Kind kind;
    int level;
    // Attributes bought once beyond level 1.
    std::vector<std::string> upgrades;
    bool shopPageStored;
    int progress;
    int expected;
};

class TutorialStepTableTest : public ::testing::TestWithParam<StepCase> {
protected:
    // The _store member already exists by now, so the player created next works on the temporary
    // store.
    void SetUp() override { Player::destroyInstance(); }
    // Runs before _store is destroyed, so the player is gone before its folder is removed.
    void TearDown() override { Player::destroyInstance(); }
    TemporaryStore _store;
};

TEST_P(TutorialStepTableTest, StartsWithTheStepWhoseConditionHolds) {
    const StepCase& c = GetParam();
    Player* player = Player::getInstance();
    player->setMaxLevel(c.level);
    player->setTutorialProgress(c.progress);
    for (const std::string& name : c.upgrades) player->upgradeAttribute(name);
    // The table only says whether a page is stored, so one fixed number serves for all such rows.
    if (c.shopPageStored) vorn::Storage::write("shop_page", engine::Variant(2));
    EXPECT_EQ(TutorialSteps::getStartStep(c.kind), c.expected);
}

// Rows often come in pairs around a limit: a shop at level 18 with progress 12 starts step 12, and
// with progress 13 it is FINISHED. Other rows show which purchases count: at level 6
// element_ice_damage leaves step 10 in place, while element_fire_tiles_damage ends it. Progress
// may also lag behind, as at level 8, where 0 still gives step 11.
const StepCase STEP_CASES[] = {
    {"FirstBattle", Kind::BATTLE, 1, {}, false, 0, 0},
    {"FirstBattleHalfDone", Kind::BATTLE, 1, {}, false, 3, 0},
    // A lost battle is replayed with its guide, whatever the stored progress.
    {"FirstBattleReplayed", Kind::BATTLE, 1, {}, false, 4, 0},
    {"SecondBattle", Kind::BATTLE, 2, {}, false, 4, 6},
    {"SecondBattleReplayed", Kind::BATTLE, 2, {}, false, 8, 6},
    {"LaterBattle", Kind::BATTLE, 3, {}, false, 0, TutorialSteps::FINISHED},
    {"FirstShopVisit", Kind::SHOP, 2, {}, false, 4, 4},
    // The cooldown lesson ends only by the purchase: no stored progress hides it.
    {"FirstShopVisitAfterTheSecondBattle", Kind::SHOP, 2, {}, false, 8, 4},
    {"FirstShopVisitAnyProgress", Kind::SHOP, 2, {}, false, 13, 4},
    {"CooldownAlreadyBought", Kind::SHOP, 2, {"elements_cooldown"}, false, 4, TutorialSteps::FINISHED},
    {"ShopLevelOne", Kind::SHOP, 1, {}, false, 0, TutorialSteps::FINISHED},
    {"PagesNeverTurned", Kind::SHOP, 3, {}, false, 8, 8},
    {"PageStored", Kind::SHOP, 3, {}, true, 8, TutorialSteps::FINISHED},
    {"PagesTipSeen", Kind::SHOP, 3, {}, false, 9, TutorialSteps::FINISHED},
    {"DamageHint", Kind::SHOP, 5, {}, false, 9, 9},
    {"DamageHintSeen", Kind::SHOP, 5, {}, false, 10, TutorialSteps::FINISHED},
    {"ShopLevelFour", Kind::SHOP, 4, {}, false, 0, TutorialSteps::FINISHED},
    {"TilesUntouched", Kind::SHOP, 6, {"element_ice_damage"}, false, 10, 10},
    {"FireTilesBought", Kind::SHOP, 6, {"element_fire_tiles_damage"}, false, 10, TutorialSteps::FINISHED},
    {"TilesTipSeen", Kind::SHOP, 6, {}, false, 11, TutorialSteps::FINISHED},
    {"TowersUntouched", Kind::SHOP, 8, {"elements_cooldown"}, false, 0, 11},
    {"VioletCooldownBought", Kind::SHOP, 8, {"tower_violet_cooldown"}, false, 0, TutorialSteps::FINISHED},
    {"BlueSplashBought", Kind::SHOP, 8, {"tower_blue_splash_chance"}, false, 0, TutorialSteps::FINISHED},
    {"VioletCriticalBought", Kind::SHOP, 8, {"tower_violet_crit_chance"}, false, 0, TutorialSteps::FINISHED},
    {"BlueDamageBought", Kind::SHOP, 8, {"tower_blue_damage"}, false, 0, TutorialSteps::FINISHED},
    {"TowersTipSeen", Kind::SHOP, 8, {}, false, 12, TutorialSteps::FINISHED},
    {"PierceHint", Kind::SHOP, 18, {}, false, 12, 12},
    {"PierceHintSeen", Kind::SHOP, 18, {}, false, 13, TutorialSteps::FINISHED},
};

// Uses the row's name as the test's name, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(TutorialProfiles, TutorialStepTableTest, ::testing::ValuesIn(STEP_CASES),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST(TutorialHostTest, AnyOtherSceneHasNoTutorial) {
    // Declared first so that it outlives the player, which is destroyed by hand at the end.
    TemporaryStore store;
    Player::destroyInstance();
    // In a battle level 1 starts step 0, so FINISHED here comes from the kind of host and not from
    // the level.
    Player::getInstance()->setMaxLevel(1);
    EXPECT_EQ(Tutorial::getTutorialStepForCurrentState(TutorialHost::Kind::OTHER), TutorialSteps::FINISHED);
    // No main loop runs in this test, so the pool is emptied by hand while the player and the
    // store still exist.
    engine::AutoreleasePool::getInstance()->clear();
    Player::destroyInstance();
}

}  // namespace
