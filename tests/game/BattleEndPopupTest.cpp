// The end popup of a one-player battle on the real engine headless: layout, reveal, skip and way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleSceneTestSupport.h"
#include "battle/BattleTestSupport.h"
#include "battle/Element.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "player/Player.h"
#include "scenes/battle/BattleEndPopup.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/battle/ElementNode.h"
#include "vorn/Button.h"
#include "vorn/Text.h"

using battle_scene_test::BattleSceneFixture;
using battle_scene_test::registerStandInScene;
using engine::Color3B;
using engine::Director;
using engine::Node;
using engine::Vec2;

namespace {

// Plays a battle to its end and checks the summary that appears: its texts, colours and places
// after the reveal, the jump to the final values on a tap, and the scene that follows. Most tests
// end the battle through finish(), whose step lets the scene open the popup, then advance the time
// and look nodes up by name. GREEN and RED are also the two ends of the health colour scale, so
// the blended colours expected further down depend on them.
const Color3B GREEN(26, 187, 91);
const Color3B RED(171, 30, 58);
const Color3B WHITE(255, 255, 255);
// Long enough for the whole reveal: eleven rows, the last counter done by 4 s.
constexpr float REVEAL_TIME = 5.0f;

class BattleEndPopupTest : public BattleSceneFixture {
protected:
    void SetUp() override {
        BattleSceneFixture::SetUp();
        LOCALE.insert({{"game_end_won", "won!"},
                       {"game_end_lost", "lost"},
                       {"game_end_aborted", "aborted"},
                       {"game_end_kills", "Kills"},
                       {"game_end_reward", "Reward"},
                       {"menu_ok", "OK"}});
        // Both possible targets are registered for each test, so the scene that runs afterwards
        // shows which one the battle chose.
        registerStandInScene("menu");
        registerStandInScene("shop");
        // No guided first battle: the popup is what is under test.
        leaveOutTheTutorial();
    }

    // Ends the battle and lets the scene react to it.
    static void finish(BattleScene* scene, BattleOutcome result) {
        scene->getBattle()->_finish(result);
        step();
    }
    // Gives null when the popup has no text of that name; most callers use the result unchecked,
    // so a renamed node crashes the test instead of failing it.
    static vorn::Text* text(BattleScene* scene, const std::string& name) {
        return findText(scene->getEndPopup(), name);
    }
    // Searches depth first. A node with the right name that is not a Text gives null without a
    // look at its children, and the search goes on with its siblings.
    static vorn::Text* findText(Node* node, const std::string& name) {
        if (node->getName() == name) return dynamic_cast<vorn::Text*>(node);
        for (Node* child : node->getChildren()) {
            if (vorn::Text* found = findText(child, name)) return found;
        }
        return nullptr;
    }
    // The OK button sits 0.32 of the popup's height below its middle, so this tap is meant for the
    // summary itself.
    static void tapPopupCentre() {
        touchDown(static_cast<float>(SCREEN_WIDTH) / 2.0f, static_cast<float>(SCREEN_HEIGHT) / 2.0f);
        touchUp(static_cast<float>(SCREEN_WIDTH) / 2.0f, static_cast<float>(SCREEN_HEIGHT) / 2.0f);
    }
    // The id of the playing effect whose file names the sound; 0 when none plays.
    int playingEffect(const std::string& sound) const {
        // Part of the path is enough, so callers need neither folder nor file ending; the first
        // match wins.
        for (const auto& [id, path] : _audio.playingEffects) {
            if (path.find(sound) != std::string::npos) return id;
        }
        return 0;
    }
    static std::string runningSceneName() { return Director::getInstance()->getRunningScene()->getName(); }
    // Waits for the scene transition to hand over.
    static void waitForTransition(BattleScene* scene) {
        // The limit of 300 steps keeps a scene that never leaves from hanging the run; the
        // caller's check of the scene name then fails. The old scene is only compared by address
        // here, because it may be gone after the change.
        for (int i = 0; i < 300 && Director::getInstance()->getRunningScene() == scene; ++i) step();
    }
};

// Anything but a win or a loss is named Aborted, so a suite with two further outcomes would get
// the same test name twice.
std::string caseName(BattleOutcome result) {
    return result == BattleOutcome::Won ? "Won" : result == BattleOutcome::Lost ? "Lost" : "Aborted";
}

// One outcome and how the popup has to present it. The title is given without the space that the
// popup puts in front of it, and the sound is a part of a file name for playingEffect().
struct ResultCase {
    BattleOutcome result;
    const char* title;
    Color3B titleColour;
    const char* sound;
};

// A separate fixture, because GetParam() works only in tests written with TEST_P, while the plain
// tests use the base class.
class BattleEndPopupResultTest : public BattleEndPopupTest,
                                 public ::testing::WithParamInterface<ResultCase> {};

TEST_P(BattleEndPopupResultTest, ShowsTheOutcomeOfEveryElementAndTheReward) {
    const ResultCase& c = GetParam();
    BattleScene* scene = startBattle(3);
    Battle* battle = scene->getBattle();
    // Element 0 destroyed, 1 untouched, 2 with half a percent left, 3 at half health.
    battle->getElement(0)->_reduceHealth(battle->getElement(0)->getBaseHealth());
    // With a base of 200 a single point is half a percent, for which the popup must show 1% and
    // not the 0% that integer division would give.
    BattleTestSeam::setElementBaseHealth(battle->getElement(2), 200);
    BattleTestSeam::setElementHealth(battle->getElement(2), 1);
    BattleTestSeam::setElementBaseHealth(battle->getElement(3), 200);
    BattleTestSeam::setElementHealth(battle->getElement(3), 100);
    // The win has kills and the other outcomes have none, so the kill counter is seen both in
    // green and in red.
    BattleTestSeam::setNumDestroyedMonsters(*battle, c.result == BattleOutcome::Won ? 17 : 0);
    // The health and kill figures are set before this call, since ending the battle is what brings
    // up the popup.
    finish(scene, c.result);
    BattleEndPopup* popup = scene->getEndPopup();
    ASSERT_TRUE(popup->isDisplayed());
    EXPECT_TRUE(scene->getHud()->getPauseButton()->isLocked()) << "the battle's buttons are done";
    // Looked up before the five seconds of reveal, during which the sound could run out.
    EXPECT_NE(playingEffect(c.sound), 0);
    advance(REVEAL_TIME);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->getOpacity(), 255);

    EXPECT_EQ(text(scene, "end_title_level")->getText(), "Level 3");
    EXPECT_TRUE(text(scene, "end_title_level")->isVisible());
    // The space separates the result from the level title in front of it.
    EXPECT_EQ(text(scene, "end_title_result")->getText(), std::string(" ") + c.title);
    EXPECT_EQ(text(scene, "end_title_result")->getColor(), c.titleColour);

    const float cw = popup->getContentSize().width;
    const float ch = popup->getContentSize().height;
    const int kills = battle->getNumDestroyedMonsters();
    const std::string coins = std::to_string(battle->getNumEarnedCoins());
    const std::string gems = std::to_string(battle->getNumEarnedGems());
    struct Counter {
        const char* name;
        std::string shown;
        Color3B colour;
        Vec2 position;  // of the row node, in units of the popup's size
    };
    // Plain counters are red at zero and green otherwise, while health blends from red to green.
    // Stone at 100 of 200 lies halfway between (171, 30, 58) and (26, 187, 91), which is (98.5,
    // 108.5, 74.5), cut down to (98, 108, 74). The health rows follow the element indices 0 to 3:
    // ice, nature, fire, stone.
    const std::vector<Counter> counters = {
        {"end_kills", std::to_string(kills), kills == 0 ? RED : GREEN, {0.09f, 0.288f}},
        {"end_health_ice", "0%", RED, {-0.085f, 0.178f}},
        {"end_health_nature", "100%", GREEN, {0.2f, 0.178f}},
        {"end_health_fire", "1%", BattleEndPopup::healthColor(1, 200), {-0.085f, 0.043f}},
        {"end_health_stone", "50%", Color3B(98, 108, 74), {0.2f, 0.043f}},
        {"end_coins", coins, coins == "0" ? RED : GREEN, {-0.22f, -0.182f}},
        {"end_gems", gems, gems == "0" ? RED : GREEN, {0.15f, -0.182f}},
    };
    for (const Counter& counter : counters) {
        SCOPED_TRACE(counter.name);
        vorn::Text* label = text(scene, counter.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), counter.shown);
        EXPECT_EQ(label->getColor(), counter.colour);
        // The row node carries the place and the pop animation's scale, so the checks go to the
        // label's parent.
        EXPECT_NEAR(label->getParent()->getPositionX(), counter.position.x * cw, 0.01f);
        EXPECT_NEAR(label->getParent()->getPositionY(), counter.position.y * ch, 0.01f);
        EXPECT_FLOAT_EQ(label->getParent()->getScale(), 1.0f) << "back at full size after the pop";
    }
    // The counter above was compared with the battle's own number; this pins that number itself,
    // so that a wrong reward cannot match on both sides.
    EXPECT_EQ(gems, c.result == BattleOutcome::Won ? "1" : "0");

    // The element pictures are sized relative to the popup's picture, so the expected scale
    // follows whichever picture is loaded.
    const float pictureScale = 0.95f * popup->getPicture()->getScale();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Node* picture = popup->getChildByName("end_element_" + Element::indexToName(i));
        ASSERT_NE(picture, nullptr);
        // The pictures form a grid of two by two: even indices on the left, 0 and 1 in the upper
        // row. Each sits 0.15 of the popup's width to the left of its health counter, for example
        // -0.235 beside -0.085.
        EXPECT_NEAR(picture->getPositionX(), (i % 2 == 0 ? -0.235f : 0.05f) * cw, 0.01f);
        EXPECT_NEAR(picture->getPositionY(), (i < 2 ? 0.178f : 0.043f) * ch, 0.01f);
        EXPECT_FLOAT_EQ(picture->getScale(), pictureScale);
        EXPECT_EQ(picture->getChildByName("end_element_destroyed") != nullptr, i == 0)
            << "crossed when destroyed";
    }
    const vorn::Button* ok = popup->getOkButton();
    EXPECT_EQ(ok->getPosition(), Vec2(0.0f, -0.32f * ch));
    EXPECT_FALSE(ok->isLocked());
    EXPECT_EQ(text(scene, "end_reward")->getPosition(), Vec2(0.0f, -0.09f * ch));
    EXPECT_EQ(text(scene, "end_kills_label")->getParent()->getPositionX(), -0.09f * cw);
}

// A lost connection shares the sound of a defeat but has a title and a neutral colour of its own.
INSTANTIATE_TEST_SUITE_P(Results, BattleEndPopupResultTest,
                         ::testing::Values(ResultCase{BattleOutcome::Won, "won!", GREEN, "level_win"},
                                           ResultCase{BattleOutcome::Lost, "lost", RED, "level_lose"},
                                           ResultCase{BattleOutcome::ConnectionLost, "aborted", WHITE,
                                                      "level_lose"}),
                         [](const auto& info) { return caseName(info.param.result); });

TEST_F(BattleEndPopupTest, TwoPlayerSummaryNamesNoLevel) {
    BattleScene* scene = startBattle(3);
    // Called directly instead of through finish(), so that no step runs before the popup is given
    // the two-player summary below.
    scene->getBattle()->_finish(BattleOutcome::ConnectionLost);
    BattleEndSummary summary = BattleEndSummary::fromBattle(*scene->getBattle(), true, 1);
    scene->getEndPopup()->display(summary, [] {});
    advance(REVEAL_TIME);
    EXPECT_FALSE(text(scene, "end_title_level")->isVisible());
    vorn::Text* outcome = text(scene, "end_title_result");
    EXPECT_EQ(outcome->getText(), " aborted");
    EXPECT_EQ(outcome->getColor(), WHITE);
    EXPECT_EQ(outcome->getPositionX(), 0.0f) << "alone in the middle";
    EXPECT_EQ(outcome->getScale(), 1.0f);
}

TEST_F(BattleEndPopupTest, HealthColourAndPercentage) {
    struct Case {
        int health;
        int baseHealth;
        int percent;
        Color3B colour;
    };
    // Colours are blended channel by channel from red to green and cut down, not rounded. For 57
    // of 100, red is 171 - 145 x 0.57 = 88.35, green 30 + 157 x 0.57 = 119.49 and blue 58 + 33 x
    // 0.57 = 76.81, which gives (88, 119, 76).
    const Case cases[] = {
        {0, 100, 0, RED},
        {100, 100, 100, GREEN},
        {1, 200, 1, Color3B(170, 30, 58)},
        {57, 100, 57, Color3B(88, 119, 76)},
        {3, 4, 75, Color3B(62, 147, 82)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BattleEndPopup::healthPercent(c.health, c.baseHealth), c.percent) << c.health;
        EXPECT_EQ(BattleEndPopup::healthColor(c.health, c.baseHealth), c.colour) << c.health;
    }
}

TEST_F(BattleEndPopupTest, TapDuringTheRevealShowsEveryFinalValueAndSilencesTheResult) {
    BattleScene* scene = startBattle(3);
    finish(scene, BattleOutcome::Won);
    // The id is kept because the check after the fade asks whether this very sound is still
    // playing.
    const int resultSound = playingEffect("level_win");
    ASSERT_NE(resultSound, 0);
    // Early enough that the coins still show zero; otherwise the tap would have nothing left to
    // skip.
    advance(0.6f);
    ASSERT_EQ(text(scene, "end_coins")->getText(), "0") << "still counting";
    tapPopupCentre();
    // No time is advanced after the tap, so the final values have to be in place as soon as the
    // touch is handled.
    EXPECT_EQ(text(scene, "end_coins")->getText(), std::to_string(scene->getBattle()->getNumEarnedCoins()));
    EXPECT_EQ(text(scene, "end_gems")->getText(), "1");
    EXPECT_EQ(text(scene, "end_health_nature")->getText(), "100%");
    EXPECT_EQ(text(scene, "end_gems")->getParent()->getOpacity(), 255);
    EXPECT_EQ(text(scene, "end_title_result")->getOpacity(), 255) << "the title has come in too";
    EXPECT_FLOAT_EQ(text(scene, "end_title_result")->getScale(), 1.0f);
    EXPECT_EQ(runningSceneName(), scene->getName()) << "a tap on the summary does not leave";
    advance(0.6f);
    EXPECT_EQ(_audio.playingEffects.count(resultSound), 0u) << "the result sound faded out and stopped";
    // Checked again after more time, since a counting animation that survived the tap would
    // overwrite the final value.
    EXPECT_EQ(text(scene, "end_coins")->getText(), std::to_string(scene->getBattle()->getNumEarnedCoins()));

    // A touch beside the popup is the battlefield's, which is over.
    touchDown(5.0f, 5.0f);
    touchUp(5.0f, 5.0f);
    EXPECT_FALSE(scene->getElementNode(3)->isPreparingShot());
}

// One way out of a finished battle: the level and outcome, how the player leaves, and the name of
// the scene that must follow.
struct LeaveCase {
    int level;
    BattleOutcome result;
    bool backKey;  // else the OK button
    const char* target;
};

class BattleEndPopupLeaveTest : public BattleEndPopupTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(BattleEndPopupLeaveTest, OkAndTheBackKeyLeaveForTheMenuOnlyBeforeTheFirstWin) {
    const LeaveCase& c = GetParam();
    BattleScene* scene = startBattle(c.level);
    finish(scene, c.result);
    // The reveal is still running at this point, so leaving must not depend on its last counter.
    advance(0.6f);
    if (c.backKey) {
        releaseBackKey();
    } else {
        // The button's own origin in screen coordinates, as touches are given there and the
        // button's position is relative to the popup.
        const Vec2 ok = scene->getEndPopup()->getOkButton()->convertToWorldSpace(Vec2());
        touchDown(ok.x, ok.y);
        touchUp(ok.x, ok.y);
    }
    EXPECT_FALSE(scene->isPaused()) << "the back key does not pause a finished battle";
    waitForTransition(scene);
    EXPECT_EQ(runningSceneName(), c.target);
}

// The menu follows only a defeat at level 1; a win there already leads to the shop, as does either
// outcome at level 3. Button and back key are spread over both levels.
INSTANTIATE_TEST_SUITE_P(Targets, BattleEndPopupLeaveTest,
                         ::testing::Values(LeaveCase{1, BattleOutcome::Lost, false, "menu"},
                                           LeaveCase{1, BattleOutcome::Won, true, "shop"},
                                           LeaveCase{3, BattleOutcome::Lost, true, "shop"},
                                           LeaveCase{3, BattleOutcome::Won, false, "shop"}),
                         [](const auto& info) {
                             // Gives names such as Level1LostOk. They have to differ between the
                             // cases and hold only letters, digits and underscores.
                             const LeaveCase& c = info.param;
                             return "Level" + std::to_string(c.level) + caseName(c.result) +
                                    (c.backKey ? "BackKey" : "Ok");
                         });

TEST_F(BattleEndPopupTest, SpellMarkerFadesWhereItWasWhenTheBattleEndsDuringADrag) {
    if (!_atlases) GTEST_SKIP() << "the spell buttons need their pictures to be touched";
    BattleScene* scene = startBattle(3);
    // The finger stays down after this call and its position is returned, so the battle ends in
    // the middle of the drag.
    const Vec2 onPathway = holdSpellOverPathway(scene, 0, 500.0f, 1);
    finish(scene, BattleOutcome::Lost);
    // -1 stands for no selected spell.
    EXPECT_EQ(scene->getSelectedEffect(), -1);
    advance(0.3f);
    EXPECT_FALSE(scene->getEffectAreaMarker()->isVisible());
    EXPECT_EQ(scene->getEffectAreaMarker()->getPosition(), onPathway) << "it fades where the finger left it";
    // Lifting the finger is what would normally cast the spell; after the end it must start
    // nothing.
    touchUp(onPathway.x, onPathway.y);
    EXPECT_TRUE(scene->getBattle()->getRunningEffects().empty());
}

}  // namespace
