// Playing a battle with the keyboard on the real engine headless: pathways, a spell at the pointer,
// double speed, pause, mute and the keys' help; none of it in a two-player battle's speed.
#include <gtest/gtest.h>

#include "BattleSceneTestSupport.h"
#include "battle/Battle.h"
#include "engine/Director.h"
#include "engine/View.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleScene.h"
#include "sound/SoundEngine.h"
#include "support/DesignTouches.h"

using battle_scene_test::BattleSceneFixture;
using engine::KeyCode;

namespace {

class BattleSceneKeysTest : public BattleSceneFixture {
protected:
    static void press(KeyCode key) {
        engine::Director::getInstance()->getView()->handleKey(key, true);
        engine::Director::getInstance()->getView()->handleKey(key, false);
    }
};

TEST_F(BattleSceneKeysTest, NumbersFireTheirPathwaysAndASpellLandsAtThePointer) {
    BattleScene* scene = startBattle(3);
    Battle* battle = scene->getBattle();
    ASSERT_TRUE(battle->hasStarted());
    press(KeyCode::KEY_3);
    advance(0.3f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(battle->getElement(i)->getShots().empty(), i != 2) << "element " << i;

    // The pointer rests on the second pathway (the cooldown keeps the touch from firing).
    const float y = static_cast<float>(scene->getPathwayPosition(1));
    touchDown(600.0f, y);
    touchUp(600.0f, y);
    const float mana = battle->getMana();
    press(KeyCode::KEY_Q);
    step(2);
    EXPECT_LT(battle->getMana(), mana) << "the healing is paid for";
    engine::Node* healing = scene->getLayer("effects")->getChildByName("healing");
    ASSERT_NE(healing, nullptr);
    EXPECT_NEAR(healing->getPositionY(), y, 0.5f);
}

TEST_F(BattleSceneKeysTest, FRunsTheBattleAtDoubleSpeedAndTheOtherKeysPauseMuteAndHelp) {
    BattleScene* scene = startBattle(3);
    Battle* battle = scene->getBattle();
    ASSERT_NE(scene->getHud()->getFastForwardButton(), nullptr);
    float before = battle->getElapsedTime();
    advance(1.0f);
    EXPECT_NEAR(battle->getElapsedTime() - before, 1.0f, 0.05f);
    press(KeyCode::KEY_F);
    EXPECT_TRUE(scene->isFastForward());
    before = battle->getElapsedTime();
    advance(1.0f);
    EXPECT_NEAR(battle->getElapsedTime() - before, 2.0f, 0.05f) << "two seconds of battle a second";
    press(KeyCode::KEY_F);
    EXPECT_FALSE(scene->isFastForward());

    press(KeyCode::KEY_P);
    EXPECT_TRUE(scene->isPaused());
    press(KeyCode::KEY_1);
    advance(0.3f);
    EXPECT_TRUE(battle->getElement(0)->getShots().empty()) << "paused, the keys fire nothing";
    press(KeyCode::KEY_SPACE);
    EXPECT_FALSE(scene->isPaused());

    press(KeyCode::KEY_M);
    EXPECT_TRUE(SoundEngine::areSoundsMute() && SoundEngine::isMusicMute());
    press(KeyCode::KEY_M);
    EXPECT_FALSE(SoundEngine::areSoundsMute() || SoundEngine::isMusicMute());

    const bool shownByItself = scene->getKeyHelp() != nullptr;
    press(KeyCode::KEY_F1);
    EXPECT_NE(scene->getKeyHelp() != nullptr, shownByItself);
    if (!scene->getKeyHelp()) press(KeyCode::KEY_QUESTION);
    ASSERT_NE(scene->getKeyHelp(), nullptr);
    advance(7.0f);
    EXPECT_EQ(scene->getKeyHelp(), nullptr) << "the help goes by itself";
}

TEST_F(BattleSceneKeysTest, ThePadPlaysTheBattleAndPausedLeavesItsButtonsTheirEverydayMeaning) {
    BattleScene* scene = startBattle(3);
    Battle* battle = scene->getBattle();
    engine::View* view = engine::Director::getInstance()->getView();
    // Y is the top pathway, as the face buttons lie: Y up, X left, B right, A down.
    EXPECT_TRUE(view->handleKey(KeyCode::KEY_PAD_Y, true)) << "the battle takes the button";
    EXPECT_TRUE(view->handleKey(KeyCode::KEY_PAD_Y, false));
    advance(0.3f);
    EXPECT_FALSE(battle->getElement(0)->getShots().empty());

    EXPECT_TRUE(view->handleKey(KeyCode::KEY_PAD_START, true));
    view->handleKey(KeyCode::KEY_PAD_START, false);
    ASSERT_TRUE(scene->isPaused());
    // Paused, B and A are the pad's back and tap again (the runner's SdlPad turns them so).
    EXPECT_FALSE(view->handleKey(KeyCode::KEY_PAD_B, true));
    EXPECT_FALSE(view->handleKey(KeyCode::KEY_PAD_B, false));
    EXPECT_FALSE(view->handleKey(KeyCode::KEY_PAD_A, false));
}

}  // namespace
