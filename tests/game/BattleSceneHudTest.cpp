// The battle scene's HUD messages, slides and way out on the real engine headless.
#include <gtest/gtest.h>

#include <string>

#include "BattleSceneTestSupport.h"
#include "battle/Battle.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "player/Player.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/SceneDirectory.h"
#include "util/Util.h"
#include "vorn/Button.h"

using battle_scene_test::BattleSceneFixture;
using engine::Director;
using engine::Node;

namespace {

// Drives the battle scene in small steps and checks what its HUD does around the fight: toasts for
// new achievement tiers, the slides on entering and leaving, the pause button and the scene that
// follows a result. Events are triggered through the player, the scene's transition hooks, touches
// or the battle itself, and the reaction is read after a step or a longer advance. Toasts are
// recognised by this z order alone, so another direct child of the scene at the same order would
// be counted as one.
constexpr int TOAST_Z_ORDER = 100;

int countToasts(BattleScene* scene) {
    int count = 0;
    for (Node* child : scene->getChildren()) count += child->getLocalZOrder() == TOAST_Z_ORDER ? 1 : 0;
    return count;
}

// The scenes a battle leads to, as plain scenes carrying their name.
void registerStandInScene(const std::string& name) {
    SceneDirectory::Entry entry;
    // The name is captured by value because the function is called long after
    // registerStandInScene() has returned.
    entry.create = [name] {
        engine::Scene* scene = engine::Scene::create();
        scene->setName(name);
        return scene;
    };
    entry.createAndPlaceBackground = [] { return Node::create(); };
    SceneDirectory::registerScene(name, std::move(entry));
}

class BattleSceneHudTest : public BattleSceneFixture {};

TEST_F(BattleSceneHudTest, OneToastPerNewAchievementTierQueuedOneAfterAnother) {
    BattleScene* scene = startBattle(3);
    EXPECT_EQ(countToasts(scene), 0);
    Player* player = Player::getInstance();
    // Two kinds reach their first tier in the same frame (200 kills each); "all" reaches its first at 500.
    player->setAchievementStep("leggie", 200);
    // With these the total is 400, still short of the 500 that "all" needs, so exactly two toasts
    // are due.
    player->setAchievementStep("pinkie", 200);
    step();
    EXPECT_EQ(countToasts(scene), 2);
    // Two toasts add one spacing each, and the step that queued them has already taken its own
    // time off the delay.
    EXPECT_FLOAT_EQ(scene->getHud()->getToastDelay(), 2 * BattleHud::TOAST_SPACING - battle_scene_test::STEP);
    step();
    EXPECT_EQ(countToasts(scene), 2) << "each tier is shown once";
    // This gives two toasts at once, one for the kind itself and one for the total, which makes
    // four with the earlier two.
    player->setAchievementStep("bomb", 200);  // 600 kills in all: "all" reaches its first tier too
    step();
    EXPECT_EQ(countToasts(scene), 4);
    // Each toast shows for about three seconds after its turn.
    advance(4 * BattleHud::TOAST_SPACING + 3.5f);
    EXPECT_EQ(countToasts(scene), 0);
    // The delay has to stop at exactly zero; if it ran below, later toasts would be queued too
    // early.
    EXPECT_EQ(scene->getHud()->getToastDelay(), 0.0f);
}

TEST_F(BattleSceneHudTest, EnteringSlidesTheBattlefieldInAndLeavingSlidesTheCooldownOut) {
    Player::getInstance()->setMaxLevel(3);
    BattleScene* scene = BattleScene::create();
    Director::getInstance()->runWithScene(scene);
    Node* cooldown = scene->getHud()->getCooldownHolder();
    // The resting place is noted before the slide, as both directions are measured against it.
    const float cooldownX = cooldown->getPositionX();
    scene->onEnteringTransition();
    // Read before any step, so the layers have to be off screen at once; otherwise they would show
    // in place for a frame before sliding in.
    EXPECT_EQ(scene->getLayer("objects")->getPositionX(), -static_cast<float>(SCREEN_WIDTH));
    EXPECT_EQ(scene->getLayer("element_tiles")->getPositionX(), -static_cast<float>(SCREEN_WIDTH));
    EXPECT_EQ(cooldown->getPositionX(), cooldownX + static_cast<float>(SCREEN_WIDTH));
    advance(0.5f);
    EXPECT_EQ(scene->getLayer("objects")->getPositionX(), 0.0f);
    EXPECT_EQ(scene->getLayer("element_tiles")->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(cooldown->getPositionX(), cooldownX);

    // On leaving, the cooldown holder goes back one screen width to the right, the side it came
    // from.
    scene->onLeavingTransition();
    advance(0.5f);
    EXPECT_FLOAT_EQ(cooldown->getPositionX(), cooldownX + static_cast<float>(SCREEN_WIDTH));
}

TEST_F(BattleSceneHudTest, PauseButtonPausesAndResumes) {
    if (!_atlases) GTEST_SKIP() << "the pause button needs its picture to be touched";
    BattleScene* scene = startBattle(3);
    const engine::Vec2 pause = scene->getHud()->getPauseButton()->getPosition();
    touchDown(pause.x, pause.y);
    touchUp(pause.x, pause.y);
    EXPECT_TRUE(scene->isPaused());
    EXPECT_FALSE(scene->getHud()->getPauseButton()->isLocked()) << "the way back stays open";
    EXPECT_TRUE(scene->getHud()->getManaButton()->isLocked());
    // Gives the popup time to come in before the same button is used to resume.
    advance(0.7f);
    touchDown(pause.x, pause.y);
    touchUp(pause.x, pause.y);
    EXPECT_FALSE(scene->isPaused());
    // The battle's buttons open later than the battle itself resumes, so that a tap cannot reach
    // them through the popup while it fades out.
    EXPECT_TRUE(scene->getHud()->getManaButton()->isLocked()) << "until the popup has gone";
    advance(0.7f);
    EXPECT_FALSE(scene->getHud()->getManaButton()->isLocked());
}

// Until the end popup exists the battle leaves on its own a moment after the result.
class BattleSceneEndTest : public BattleSceneFixture,
                           public ::testing::WithParamInterface<std::tuple<int, bool, std::string>> {};

// The parameters are the level, whether a shop scene exists, and the name of the scene expected at
// the end.
TEST_P(BattleSceneEndTest, FinishedBattleReturnsToTheShopOrTheMenu) {
    const auto& [level, shopRegistered, expected] = GetParam();
    registerStandInScene("menu");
    if (shopRegistered) registerStandInScene("shop");
    BattleScene* scene = startBattle(level);
    scene->getBattle()->_finish(BattleResult::Lost);
    step();
    EXPECT_TRUE(scene->getHud()->getManaButton()->isLocked());
    releaseBackKey();
    EXPECT_FALSE(scene->isPaused()) << "the back key does not pause a finished battle";
    // Stops just short of the delay to show that the battle stays on screen for it; the loop below
    // then waits for the change, at most 300 steps.
    advance(BattleScene::RETURN_DELAY - 0.1f);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
    for (int i = 0; i < 300 && Director::getInstance()->getRunningScene() == scene; ++i) step();
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), expected);
}

// Level 1 goes to the menu although the shop is there, level 3 to the shop, and level 3 falls back
// to the menu when no shop is registered.
INSTANTIATE_TEST_SUITE_P(Targets, BattleSceneEndTest,
                         ::testing::Values(std::make_tuple(1, true, "menu"), std::make_tuple(3, true, "shop"),
                                           std::make_tuple(3, false, "menu")));

}  // namespace
