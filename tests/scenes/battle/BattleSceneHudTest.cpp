// The battle scene's HUD messages, slides and way out on the real engine headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BattleSceneTestSupport.h"
#include "battle/Battle.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "player/Player.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/SceneDirectory.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/Text.h"

using battle_scene_test::BattleSceneFixture;
using battle_scene_test::registerStandInScene;
using engine::Director;
using engine::Node;

namespace {

// Runs battles frame by frame, changes the profile or touches the screen, and then reads what the
// HUD shows. Achievement counts set on the profile are noticed during the next frame, so a step
// has to follow before toasts are counted. Toasts are recognised only by their z-order among the
// scene's direct children, and the constant here must therefore match the one the HUD uses. The
// remaining tests cover the slides on entering and leaving and the locking of buttons around a
// pause.
constexpr int TOAST_Z_ORDER = 100;

// Another direct child of the scene with the same z-order would be counted as a toast too.
int countToasts(BattleScene* scene) {
    int count = 0;
    for (Node* child : scene->getChildren()) count += child->getLocalZOrder() == TOAST_Z_ORDER ? 1 : 0;
    return count;
}

class BattleSceneHudTest : public BattleSceneFixture {};

TEST_F(BattleSceneHudTest, OneToastPerNewAchievementTierQueuedOneAfterAnother) {
    BattleScene* scene = startBattle(3);
    EXPECT_EQ(countToasts(scene), 0);
    Player* player = Player::getInstance();
    // Two kinds reach their first tier in the same frame (200 kills each); "all" reaches its first at 500.
    player->setAchievementStep("leggie", 200);
    player->setAchievementStep("pinkie", 200);
    step();
    EXPECT_EQ(countToasts(scene), 2);
    // Each queued toast adds one spacing to the delay, and the frame that queued them already
    // takes its own time off: two spacings less one step.
    EXPECT_FLOAT_EQ(scene->getHud()->getToastDelay(), 2 * BattleHud::TOAST_SPACING - battle_scene_test::STEP);
    step();
    EXPECT_EQ(countToasts(scene), 2) << "each tier is shown once";
    player->setAchievementStep("bomb", 200);  // 600 kills in all: "all" reaches its first tier too
    step();
    EXPECT_EQ(countToasts(scene), 4);
    // Each toast shows for about three seconds after its turn.
    advance(4 * BattleHud::TOAST_SPACING + 3.5f);
    EXPECT_EQ(countToasts(scene), 0);
    // The delay must stop at exactly zero. If it ran on below, later toasts would be timed from a
    // wrong start.
    EXPECT_EQ(scene->getHud()->getToastDelay(), 0.0f);
}

TEST_F(BattleSceneHudTest, ToastCountStaysClearOfTheThirdStar) {
    if (!_atlases) GTEST_SKIP() << "the stars' room comes from their pictures";
    BattleScene* scene = startBattle(3);
    Player* player = Player::getInstance();
    // Three kinds with 200 each make 600 in all, so one frame brings three toasts for the kinds
    // and a fourth for "all".
    for (const char* kind : {"leggie", "pinkie", "bomb"}) player->setAchievementStep(kind, 200);
    step();
    const engine::SpriteFrame* starBack =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("ui/achievements_star_back");
    int toasts = 0;
    for (Node* toast : scene->getChildren()) {
        if (toast->getLocalZOrder() != TOAST_Z_ORDER) continue;
        ++toasts;
        float starsRight = 0.0f;
        const vorn::Text* count = nullptr;
        for (Node* child : toast->getChildren()) {
            // Stars are found by comparing the frame itself with the background star's. The
            // furthest right edge among them is the limit for the text.
            if (auto* star = dynamic_cast<engine::Sprite*>(child); star && star->getSpriteFrame() == starBack)
                starsRight = std::max(starsRight, star->getBoundingBox().getMaxX());
            // The last text child wins, so this depends on the count being added after any other
            // text of the toast.
            if (auto* text = dynamic_cast<vorn::Text*>(child)) count = text;
        }
        ASSERT_NE(count, nullptr);
        // The position is the middle of the text, so half of the scaled width leads to either
        // edge. The left edge must clear the stars while the right one stays at 45% of the toast's
        // width.
        const float left = count->getPositionX() - count->getContentSize().width * count->getScale() / 2.0f;
        EXPECT_GT(left, starsRight) << count->getText();
        EXPECT_NEAR(count->getPositionX() + count->getContentSize().width * count->getScale() / 2.0f,
                    0.45f * toast->getContentSize().width, 0.01f)
            << "right-aligned as before";
    }
    // Without this, the loop would pass when no toast was found at all.
    EXPECT_EQ(toasts, 4);
}

TEST_F(BattleSceneHudTest, EnteringSlidesTheBattlefieldInAndLeavingSlidesTheCooldownOut) {
    Player::getInstance()->setMaxLevel(3);
    BattleScene* scene = BattleScene::create();
    Director::getInstance()->runWithScene(scene);
    Node* cooldown = scene->getHud()->getCooldownHolder();
    // The resting position is taken before the slide starts, as both slides are measured against
    // it.
    const float cooldownX = cooldown->getPositionX();
    scene->onEnteringTransition();
    // The offsets must be in place at once, before any frame runs, or the first picture would show
    // everything at its final position. The layers start a screen width to the left, the cooldown
    // one to the right.
    EXPECT_EQ(scene->getLayer("objects")->getPositionX(), -static_cast<float>(SCREEN_WIDTH));
    EXPECT_EQ(scene->getLayer("element_tiles")->getPositionX(), -static_cast<float>(SCREEN_WIDTH));
    EXPECT_EQ(cooldown->getPositionX(), cooldownX + static_cast<float>(SCREEN_WIDTH));
    advance(0.5f);
    EXPECT_EQ(scene->getLayer("objects")->getPositionX(), 0.0f);
    EXPECT_EQ(scene->getLayer("element_tiles")->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(cooldown->getPositionX(), cooldownX);

    scene->onLeavingTransition();
    advance(0.5f);
    // Leaving ends where entering began, a full screen width to the right.
    EXPECT_FLOAT_EQ(cooldown->getPositionX(), cooldownX + static_cast<float>(SCREEN_WIDTH));
}

// The pause button itself stays unlocked during the pause, since it is also the way to resume. The
// mana button is locked for longer than the pause lasts: resuming ends the pause at once, but the
// lock holds until the popup has gone.
TEST_F(BattleSceneHudTest, PauseButtonPausesAndResumes) {
    if (!_atlases) GTEST_SKIP() << "the pause button needs its picture to be touched";
    BattleScene* scene = startBattle(3);
    const engine::Vec2 pause = scene->getHud()->getPauseButton()->getPosition();
    touchDown(pause.x, pause.y);
    touchUp(pause.x, pause.y);
    EXPECT_TRUE(scene->isPaused());
    EXPECT_FALSE(scene->getHud()->getPauseButton()->isLocked()) << "the way back stays open";
    EXPECT_TRUE(scene->getHud()->getManaButton()->isLocked());
    // Gives the popup time to arrive before the same spot is pressed again.
    advance(0.7f);
    touchDown(pause.x, pause.y);
    touchUp(pause.x, pause.y);
    EXPECT_FALSE(scene->isPaused());
    EXPECT_TRUE(scene->getHud()->getManaButton()->isLocked()) << "until the popup has gone";
    advance(0.7f);
    EXPECT_FALSE(scene->getHud()->getManaButton()->isLocked());
}

}  // namespace
