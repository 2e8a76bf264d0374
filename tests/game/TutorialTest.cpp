// Tutorial: the step table for profile states, and the battle steps shown, ended and recorded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BattleSceneTestSupport.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/base/AutoreleasePool.h"
#include "support/OffscreenPicture.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialSteps.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/Text.h"
#include "vorn/storage/Storage.h"

namespace {

using Kind = TutorialHost::Kind;

// One profile and the step it must lead to. The rows of STEP_CASES are filled by position, so a
// new or moved field has to be matched in each row.
struct StepCase {
    const char* name;
    Kind kind;
    int level;
    // Attributes bought once beyond level 1.
    std::vector<std::string> upgrades;
    // When true, the test writes a "shop_page" entry to storage before it asks for the step;
    // PagesNeverTurned and PageStored show the difference, step 8 against FINISHED.
    bool shopPageStored;
    int progress;
    // Index of the step to start with, or TutorialSteps::FINISHED when the profile is to get none.
    int expected;
};

// Player is a singleton, so it is destroyed before and after each row to keep levels and upgrades
// from leaking into the next one. As a member, _store exists before SetUp and is still there when
// TearDown destroys the player.
class TutorialStepTableTest : public ::testing::TestWithParam<StepCase> {
protected:
    void SetUp() override { Player::destroyInstance(); }
    void TearDown() override { Player::destroyInstance(); }
    TemporaryStore _store;
};

// The whole profile has to be in place before getStartStep is called, as the answer is drawn from
// that state. For example, level 2 with progress 8 and no purchase gives step 4 in the shop, while
// the same profile gives step 6 in battle.
TEST_P(TutorialStepTableTest, StartsWithTheStepWhoseConditionHolds) {
    const StepCase& c = GetParam();
    Player* player = Player::getInstance();
    player->setMaxLevel(c.level);
    player->setTutorialProgress(c.progress);
    for (const std::string& name : c.upgrades) player->upgradeAttribute(name);
    if (c.shopPageStored) vorn::Storage::write("shop_page", engine::Variant(2));
    EXPECT_EQ(TutorialSteps::getStartStep(c.kind), c.expected);
}

// Rows come in groups that differ by one condition, so a failure points at that condition. At
// level 8, "elements_cooldown" leaves step 11 due, whereas one purchase of any of the four listed
// tower attributes gives FINISHED, and so does progress 12.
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

// The row's name becomes the test's name, so googletest needs it to be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(TutorialProfiles, TutorialStepTableTest, ::testing::ValuesIn(STEP_CASES),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST(TutorialHostTest, AnyOtherSceneHasNoTutorial) {
    TemporaryStore store;
    Player::destroyInstance();
    // Level 1 with no progress would give step 0 in a battle, so FINISHED can only come from the
    // kind of scene.
    Player::getInstance()->setMaxLevel(1);
    EXPECT_EQ(Tutorial::getTutorialStepForCurrentState(engine::Scene::create()), TutorialSteps::FINISHED);
    engine::AutoreleasePool::getInstance()->clear();
    Player::destroyInstance();
}

using battle_scene_test::BattleSceneFixture;

constexpr const char* NOSCALE_FRAMES = "graphics/general_noscale_1.plist";

// A running battle scene of its own (level 3, which has no tutorial) hosting a tutorial for a
// player at the level under test, as the battle scene adds it: above the HUD, buttons locked.
class TutorialBattleTest : public BattleSceneFixture {
protected:
    // The base fixture goes first because the check of _atlases depends on it. A skip here keeps
    // the test body from running, but googletest still calls TearDown, which is why that method
    // checks _atlases again before it removes the frames.
    void SetUp() override {
        BattleSceneFixture::SetUp();
        if (!_atlases) GTEST_SKIP() << "the build has not made the art";
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(NOSCALE_FRAMES);
        LOCALE["menu_continue"] = "Continue";
        LOCALE["menu_ok"] = "OK";
        // Each step gets a text with its own number, so a test can tell from the bubble which step
        // is shown.
        for (int i = 0; i < TutorialSteps::FINISHED; ++i) {
            LOCALE["tutorial_" + std::to_string(i)] = "Step " + std::to_string(i) + " of the tutorial";
        }
        _scene = startBattle(3);
    }
    void TearDown() override {
        if (_atlases) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(NOSCALE_FRAMES);
        BattleSceneFixture::TearDown();
    }

    // The level must be set before the tutorial is created, since the first step is chosen from
    // the player's state: level 1 starts at step 0 and level 2 at step 6. The scene itself stays
    // the level 3 battle.
    Tutorial* addTutorial(int level) {
        Player::getInstance()->setMaxLevel(level);
        Tutorial* tutorial = Tutorial::create(_scene);
        _scene->addChild(tutorial, 4);
        Util::setLockOnAllDescendantButtons(_scene, true, 3);
        return tutorial;
    }
    // Shows the tutorial's current step; every end of a step is counted.
    void show(Tutorial* tutorial, const engine::Vec2& point = {}) {
        tutorial->step([this] { ++_ended; }, point);
    }
    // Gives nullptr for a step without a button, as the cast of a missing child is null; the test
    // of step 1 relies on that.
    static vorn::Button* button(Tutorial* tutorial) {
        return dynamic_cast<vorn::Button*>(tutorial->getBubble()->getChildByTag(Tutorial::BUTTON_TAG));
    }
    // A frame runs after the press and another after the release, so the scene handles them as two
    // separate events.
    static void tap(const engine::Vec2& point) {
        touchDown(point.x, point.y);
        step();
        touchUp(point.x, point.y);
        step();
    }
    // Counts exact matches in the recorded audio calls, which tells a tapped button (one sound)
    // from the back key (none).
    int buttonSounds() const {
        int count = 0;
        for (const std::string& call : _audio.calls) count += call == "playEffect sfx/button.ogg" ? 1 : 0;
        return count;
    }

    BattleScene* _scene = nullptr;
    // Grows by one per finished step and is not reset between steps, so a test that ends two steps
    // expects 2.
    int _ended = 0;
};

TEST_F(TutorialBattleTest, StepWithButtonShowsItsTextAndEndsByTheButton) {
    Tutorial* tutorial = addTutorial(1);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_EQ(tutorial->getStep(), 0);
    EXPECT_FALSE(tutorial->isVisible());
    show(tutorial);

    EXPECT_TRUE(tutorial->isVisible());
    auto* text = dynamic_cast<vorn::Text*>(tutorial->getBubble()->getChildByTag(Tutorial::TEXT_TAG));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), "Step 0 of the tutorial");
    vorn::Button* ok = button(tutorial);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(tutorial->getBakedBubble(), nullptr);
    EXPECT_TRUE(tutorial->getBakedBubble()->isFlippedY());
    // Step 0: the fox stands right of the bubble.
    EXPECT_GT(tutorial->getFoxHolder()->getPositionX(), tutorial->getBubbleHolder()->getPositionX());

    // Locked for the first half second, so a tap meant for the battle does not end the step.
    EXPECT_TRUE(ok->isLocked());
    advance(0.3f);
    tap(ok->convertToWorldSpace(engine::Vec2()));
    EXPECT_EQ(tutorial->getStep(), 0);
    // Together with the 0.3 seconds before the early tap this passes the half second for which the
    // button is locked.
    advance(0.3f);
    EXPECT_FALSE(ok->isLocked());

    tap(ok->convertToWorldSpace(engine::Vec2()));
    EXPECT_EQ(tutorial->getStep(), 1);
    EXPECT_TRUE(ok->isLocked()) << "a closing step takes no second tap";
    EXPECT_EQ(buttonSounds(), 1);
    EXPECT_EQ(_ended, 0) << "the scene is called back once the overlay has faded";
    advance(0.6f);
    EXPECT_EQ(_ended, 1);
    EXPECT_FALSE(tutorial->isVisible());
    // Three children are left once the step's own nodes are gone; step 1 adds three more while it
    // is shown.
    EXPECT_EQ(tutorial->getChildrenCount(), 3u);
    // Read from the disk rather than from Player, so this proves the progress was saved. The
    // stored number is the next step, 1, not the step that ended.
    EXPECT_EQ(_store.entriesOnDisk()["tutorial_progress"].asInt(), 1);
}

TEST_F(TutorialBattleTest, BackKeyEndsAStepWithButtonWithoutTheSound) {
    Tutorial* tutorial = addTutorial(2);
    ASSERT_EQ(tutorial->getStep(), 6);
    show(tutorial);
    // Step 6: the fox stands left of the bubble, the arrow on the bubble's left edge.
    EXPECT_LT(tutorial->getFoxHolder()->getPositionX(), tutorial->getBubbleHolder()->getPositionX());
    EXPECT_FLOAT_EQ(tutorial->getBubble()->getPositionX(),
                    tutorial->getBubbleHolder()->getContentSize().width / 2);
    advance(0.6f);

    releaseBackKey();
    EXPECT_EQ(tutorial->getStep(), 7);
    EXPECT_TRUE(tutorial->handleBackKey()) << "the key still belongs to the fading step";
    // A second press during the fade must neither skip step 7 nor call the scene back twice.
    releaseBackKey();
    advance(0.6f);
    EXPECT_EQ(_ended, 1);
    EXPECT_EQ(tutorial->getStep(), 7);
    EXPECT_EQ(buttonSounds(), 0);
    EXPECT_FALSE(tutorial->handleBackKey()) << "no step is shown";
    EXPECT_EQ(Player::getInstance()->getTutorialProgress(), 7);
}

TEST_F(TutorialBattleTest, StepOneEndsOnlyByATouchOnPathwayOne) {
    Tutorial* tutorial = addTutorial(1);
    show(tutorial);
    advance(0.6f);
    // Step 0 is ended with the back key only to reach step 1, which is the one under test.
    releaseBackKey();
    advance(0.6f);
    ASSERT_EQ(tutorial->getStep(), 1);
    show(tutorial);
    EXPECT_EQ(button(tutorial), nullptr);
    EXPECT_EQ(tutorial->getChildrenCount(), 6u) << "highlight and two hands";

    const float x = 0.5f * WIDTH;
    const float pathway = static_cast<float>(_scene->getPathwayPosition(1));
    const float half = static_cast<float>(_scene->getPathwayHeight()) / 2.0f;
    tap({x, pathway});
    EXPECT_EQ(tutorial->getStep(), 1) << "touches count only after half a second";
    advance(0.6f);
    // Both points lie 2 units beyond an edge of the pathway, one above and one below; the tap that
    // ends the step is 1 unit inside the upper edge, so the limits are checked closely.
    for (float y : {pathway + half + 2.0f, pathway - half - 2.0f}) {
        tap({x, y});
        EXPECT_EQ(tutorial->getStep(), 1) << y;
    }
    releaseBackKey();
    EXPECT_EQ(tutorial->getStep(), 1) << "a step without button ignores the back key";

    tap({x, pathway + half - 1.0f});
    EXPECT_EQ(tutorial->getStep(), 2);
    advance(0.6f);
    // Two callbacks: one for step 0 and one for step 1.
    EXPECT_EQ(_ended, 2);
    EXPECT_EQ(tutorial->getChildrenCount(), 3u);
    EXPECT_EQ(Player::getInstance()->getTutorialProgress(), 2);
}

TEST_F(TutorialBattleTest, StepSevenEndsWhenATornadoAppears) {
    Tutorial* tutorial = addTutorial(2);
    show(tutorial);
    advance(0.6f);
    releaseBackKey();
    advance(0.6f);
    ASSERT_EQ(tutorial->getStep(), 7);
    show(tutorial, {0.3f * WIDTH, 0.1f * HEIGHT});
    // Time alone must not end this step.
    advance(1.0f);
    EXPECT_EQ(tutorial->getStep(), 7);

    engine::Sprite* tornado = engine::Sprite::create();
    // A bare sprite is enough, because the step looks for this name in the "effects" layer and not
    // for a real tornado.
    tornado->setName("tornado");
    _scene->getLayer("effects")->addChild(tornado);
    step();
    EXPECT_EQ(tutorial->getStep(), 8);
    advance(0.6f);
    EXPECT_EQ(_ended, 2);
}

TEST_F(TutorialBattleTest, BubbleFitsTheWiderOfTextAndButton) {
    Tutorial* tutorial = addTutorial(1);
    // Step 0 is shown twice without being ended, so the second call has to replace the first
    // bubble's content; otherwise the count of three children would grow. The text is changed
    // before each call because it is read when the step is shown.
    for (const char* text : {"Hi", "A rather long line of tutorial text, wider than any button"}) {
        LOCALE["tutorial_0"] = text;
        show(tutorial);
        const float textWidth =
            tutorial->getBubble()->getChildByTag(Tutorial::TEXT_TAG)->getContentSize().width;
        const float buttonWidth = button(tutorial)->getContentSize().width;
        // The wider of the two sets the width, plus one UI_U of margin: a text of 300 over a
        // button of 100 would give 300 + UI_U.
        EXPECT_FLOAT_EQ(tutorial->getBubbleHolder()->getContentSize().width,
                        std::max(textWidth, buttonWidth) + static_cast<float>(UI_U))
            << text;
        EXPECT_EQ(tutorial->getBubble()->getChildrenCount(), 3u) << "one text, one button, one baked image";
    }
}

TEST_F(TutorialBattleTest, BakedBubbleIsDrawnBehindTheText) {
    OffscreenPicture picture(WIDTH, HEIGHT);
    if (!picture.isReady()) GTEST_SKIP() << "no offscreen renderer";
    Tutorial* tutorial = addTutorial(1);
    // The bubble is baked when the step is shown, with the renderer the game always has.
    engine::Director::getInstance()->setRenderer(&picture.renderer());
    show(tutorial);
    // The renderer belongs to the local picture, so the director must not keep a pointer to it
    // after the test.
    engine::Director::getInstance()->setRenderer(nullptr);
    advance(1.2f);
    const FramePixels frame = picture.draw();

    // The bubble's position is relative to its holder, so the two are added to get the centre on
    // the screen.
    const engine::Vec2 centre =
        tutorial->getBubbleHolder()->getPosition() + tutorial->getBubble()->getPosition();
    // The margin is one UI_U in all, half of it on each side of the widest content. A quarter of
    // UI_U in from the left edge is therefore inside the bubble but clear of the text, and the
    // pixel shows the baked image alone.
    const float left = centre.x - tutorial->getBubbleHolder()->getContentSize().width / 2 + 0.25f * UI_U;
    const engine::Color4B inside = frame.atDesign(static_cast<int>(left), static_cast<int>(centre.y));
    EXPECT_GT(inside.r, 230);
    EXPECT_GT(inside.b, 230);
    // The veil darkens the battlefield around it.
    const engine::Color4B outside = frame.atDesign(5, 5);
    EXPECT_LT(outside.r, 140);
}

}  // namespace
