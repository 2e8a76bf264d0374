// The pause popup of a one-player battle on the real engine headless: its four buttons and a held spell.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BattleSceneTestSupport.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "player/Player.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattlePausePopup.h"
#include "scenes/battle/BattleScene.h"
#include "sound/SoundEngine.h"
#include "vorn/Button.h"
#include "vorn/storage/Storage.h"

using battle_scene_test::BattleSceneFixture;
using battle_scene_test::registerStandInScene;
using engine::Director;
using engine::Vec2;

namespace {

// Long enough for the popup to come in and its buttons to answer.
constexpr float SHOW_TIME = 0.5f;

class BattlePausePopupTest : public BattleSceneFixture {
protected:
    void SetUp() override {
        BattleSceneFixture::SetUp();
        registerStandInScene("menu");
        registerStandInScene("shop");
        leaveOutTheTutorial();
    }

    // A battle at the level, paused with its popup in place.
    BattleScene* pausedBattle(int level) {
        BattleScene* scene = startBattle(level);
        // The back key pauses without needing button pictures. The popup's buttons come in locked,
        // so a tap made before SHOW_TIME has passed would have no effect.
        releaseBackKey();
        advance(SHOW_TIME);
        return scene;
    }
    // Touches the button at its own origin, converted to screen coordinates because its position
    // is relative to the popup.
    static void tap(const vorn::Button* button) {
        const Vec2 at = button->convertToWorldSpace(Vec2());
        touchDown(at.x, at.y);
        touchUp(at.x, at.y);
    }
};

TEST_F(BattlePausePopupTest, ButtonsSitOnThePopupAndAnswerOnceItIsIn) {
    if (!_atlases) GTEST_SKIP() << "the buttons take their size from their pictures";
    BattleScene* scene = startBattle(3);
    // The popup exists from the start of the battle and can be fetched before the pause.
    BattlePausePopup* popup = scene->getPausePopup();
    const struct {
        const char* name;
        float x, y;  // in units of the popup's size
    } cases[] = {{"resume", -0.22f, 0.16f},
                 {"exit", 0.22f, 0.16f},
                 {"sound", -0.165f, -0.24f},
                 {"music", 0.165f, -0.24f}};
    // No time is advanced before the loop, so it sees the buttons in place but still locked.
    releaseBackKey();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vorn::Button* button = popup->getButton(c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getName(), c.name);
        EXPECT_NEAR(button->getPositionX(), c.x * popup->getContentSize().width, 0.01f);
        EXPECT_NEAR(button->getPositionY(), c.y * popup->getContentSize().height, 0.01f);
        EXPECT_TRUE(button->isLocked()) << "not before the popup is in";
    }
    advance(SHOW_TIME);
    for (const auto& c : cases) EXPECT_FALSE(popup->getButton(c.name)->isLocked()) << c.name;
}

TEST_F(BattlePausePopupTest, ResumeGoesBackToTheBattle) {
    if (!_atlases) GTEST_SKIP() << "the buttons need their pictures to be touched";
    BattleScene* scene = pausedBattle(3);
    // Taken while paused, so that a larger value later proves that the battle runs again.
    const float elapsed = scene->getBattle()->getElapsedTime();
    tap(scene->getPausePopup()->getButton("resume"));
    EXPECT_FALSE(scene->isPaused());
    // Checked before any time passes: the buttons lock with the tap itself, not once the popup has
    // faded out. Otherwise a quick second tap could still leave the battle.
    EXPECT_TRUE(scene->getPausePopup()->getButton("exit")->isLocked()) << "a hidden popup takes no taps";
    advance(1.0f);
    EXPECT_FALSE(scene->getPausePopup()->isVisible());
    EXPECT_GT(scene->getBattle()->getElapsedTime(), elapsed);
    EXPECT_FALSE(scene->getHud()->getManaButton()->isLocked());
    EXPECT_TRUE(scene->getPausePopup()->getButton("exit")->isLocked()) << "still, once it has gone";
}

// The parameter is the level and the name of the scene that the exit must lead to.
class BattlePauseExitTest : public BattlePausePopupTest,
                            public ::testing::WithParamInterface<std::pair<int, std::string>> {};

TEST_P(BattlePauseExitTest, ExitLeavesForTheMenuOnlyFromTheFirstLevel) {
    if (!_atlases) GTEST_SKIP() << "the buttons need their pictures to be touched";
    const auto& [level, target] = GetParam();
    BattleScene* scene = pausedBattle(level);
    const float elapsed = scene->getBattle()->getElapsedTime();
    tap(scene->getPausePopup()->getButton("exit"));
    // A short wait in which the battle would move on if leaving had resumed it; the comparison
    // below is exact for that reason.
    advance(0.2f);
    EXPECT_EQ(scene->getBattle()->getElapsedTime(), elapsed) << "the battle stops where it was left";
    // Waits at most 300 steps for the transition, so a scene that never leaves fails the name
    // check instead of hanging.
    for (int i = 0; i < 300 && Director::getInstance()->getRunningScene() == scene; ++i) step();
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), target);
}

INSTANTIATE_TEST_SUITE_P(Targets, BattlePauseExitTest,
                         ::testing::Values(std::make_pair(1, std::string("menu")),
                                           std::make_pair(3, std::string("shop"))),
                         [](const auto& info) { return "Level" + std::to_string(info.param.first); });

// One switch of the popup. The button name also selects its mute icon, isMute asks the sound
// engine for the current state, and storeKey is where the choice is saved.
struct MuteCase {
    const char* button;
    std::function<bool()> isMute;
    const char* storeKey;
};

class BattlePauseMuteTest : public BattlePausePopupTest, public ::testing::WithParamInterface<MuteCase> {};

TEST_P(BattlePauseMuteTest, SwitchMutesShowsTheCrossAtOnceAndIsRemembered) {
    if (!_atlases) GTEST_SKIP() << "the buttons need their pictures to be touched";
    const MuteCase& c = GetParam();
    BattleScene* scene = pausedBattle(3);
    BattlePausePopup* popup = scene->getPausePopup();
    // The case starts unmuted with the cross fully transparent; a mute state left over from before
    // would turn the tap below into unmuting.
    EXPECT_EQ(popup->getMuteIcon(c.button)->getOpacity(), 0);
    tap(popup->getButton(c.button));
    EXPECT_TRUE(c.isMute());
    // The default is false, so a value that was never stored fails here too.
    EXPECT_TRUE(vorn::Storage::read(c.storeKey, false).asBool());
    advance(0.15f);
    EXPECT_EQ(popup->getMuteIcon(c.button)->getOpacity(), 255);
    EXPECT_TRUE(scene->isPaused()) << "the switch keeps the popup";

    // The next battle starts muted and says so.
    BattleScene* next = startBattle(3);
    // Read before this battle is paused, so the icon must take the stored state when the popup is
    // built, not when it is shown.
    EXPECT_EQ(next->getPausePopup()->getMuteIcon(c.button)->getOpacity(), 255);
    releaseBackKey();
    advance(SHOW_TIME);
    // A second press takes the mute back, which also leaves the sound state as the test found it.
    tap(next->getPausePopup()->getButton(c.button));
    EXPECT_FALSE(c.isMute());
    advance(0.15f);
    EXPECT_EQ(next->getPausePopup()->getMuteIcon(c.button)->getOpacity(), 0);
}

// The functions are passed uncalled, so that the state is asked for during the test and not when
// the cases are set up.
INSTANTIATE_TEST_SUITE_P(Switches, BattlePauseMuteTest,
                         ::testing::Values(MuteCase{"sound", SoundEngine::areSoundsMute, "sounds_mute"},
                                           MuteCase{"music", SoundEngine::isMusicMute, "music_mute"}),
                         [](const auto& info) { return std::string(info.param.button); });

TEST_F(BattlePausePopupTest, SpellHeldWhilePausingIsNeitherCastNorPaidFor) {
    if (!_atlases) GTEST_SKIP() << "the spell buttons need their pictures to be touched";
    BattleScene* scene = startBattle(3);
    // The finger is still down when the back key arrives, which is the case under test.
    const Vec2 onPathway = holdSpellOverPathway(scene, 1, 500.0f, 2);
    releaseBackKey();
    ASSERT_TRUE(scene->isPaused());
    EXPECT_EQ(scene->getSelectedEffect(), -1);
    // The release reaches a paused scene whose selection is already cleared, so it must neither
    // start the effect nor take mana.
    touchUp(onPathway.x, onPathway.y);
    advance(0.3f);
    EXPECT_TRUE(scene->getBattle()->getRunningEffects().empty());
    EXPECT_EQ(scene->getBattle()->getMana(), Battle::MAX_MANA);
    EXPECT_EQ(scene->getLayer("effects")->getChildByName("frost"), nullptr);
    EXPECT_FALSE(scene->getEffectAreaMarker()->isVisible());
}

}  // namespace
