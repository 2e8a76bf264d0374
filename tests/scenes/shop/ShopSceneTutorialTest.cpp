// The shop hosting the tutorial: which step a profile meets, what each step does to the shop, and the back
// key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShopSceneTestSupport.h"
#include "engine/Action.h"
#include "scenes/common/SceneUtil.h"
#include "scenes/shop/RotaryLayer.h"
#include "scenes/shop/ShopItems.h"
#include "support/DesignTouches.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialSteps.h"
#include "vorn/NodeHelpers.h"
#include "vorn/storage/Storage.h"

namespace {

// The base fixture loads the shop's own atlases but not this sheet, so this fixture adds it in
// SetUp and removes it again in TearDown.
constexpr const char* NOSCALE_FRAMES = "graphics/general_noscale_1.plist";
// Marks a case that expects no tutorial at all. Real steps are numbered below FINISHED, so the
// marker can't be mistaken for one.
constexpr int NO_TUTORIAL = TutorialSteps::FINISHED;

// The real shop with the tutorial's pictures, entered as the game enters it.
class ShopTutorialTest : public ShopSceneTest {
protected:
    // The base setup runs first because it resets the locale and the player that the lines below
    // build on. The skip comes after it, so TearDown, which GoogleTest runs even for a skipped
    // test, finds a complete base fixture to take down.
    void SetUp() override {
        ShopSceneTest::SetUp();
        if (!shop_test::haveRealArt()) GTEST_SKIP() << "the build has not made the art";
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(NOSCALE_FRAMES);
        LOCALE["menu_ok"] = "OK";
        // One text serves each step, since the tests tell steps apart by number and not by
        // wording.
        for (int i = 0; i < TutorialSteps::FINISHED; ++i)
            LOCALE["tutorial_" + std::to_string(i)] = "Shop tip";
    }
    void TearDown() override {
        // A skipped test arrives here too, without having added the frames, so the same condition
        // as in SetUp guards the removal.
        if (shop_test::haveRealArt()) {
            engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(NOSCALE_FRAMES);
        }
        ShopSceneTest::TearDown();
    }

    // Call this before entering the shop: the tests find the tutorial already chosen as soon as
    // enterShop() returns, so later changes to the profile would come too late. Each name in
    // upgrades raises that attribute by one call, and repeating a name upgrades it again.
    static void setUpPlayer(int level, const std::vector<std::string>& upgrades = {}, int progress = 0) {
        Player* player = Player::getInstance();
        player->setMaxLevel(level);
        player->setNumCoins(5000);
        player->setTutorialProgress(progress);
        for (const std::string& name : upgrades) player->upgradeAttribute(name);
    }
    // Past the start check and its extra wait: the first step is on screen.
    static ShopScene* enterShopUntilTheStepShows() {
        ShopScene* shop = enterShop();
        // The two delays run one after the other, and the extra tenth of a second keeps the check
        // clear of the frame where the step appears. Null is passed on if the shop was not
        // reached, so callers assert on the result.
        if (shop) step(framesFor(ShopScene::INPUT_DELAY + ShopScene::TUTORIAL_START_DELAY + 0.1f));
        return shop;
    }
    // The hand bobs below the point it shows, by at most a tenth of its height.
    static void expectHandAt(Tutorial* tutorial, const engine::Vec2& point) {
        // Relies on the hand being the tutorial's last child. The point is compared with the
        // hand's own position without conversion, so it must be given in the shop's coordinates.
        const engine::Node* hand = tutorial->getChildren().back();
        EXPECT_FLOAT_EQ(hand->getPositionX(), point.x);
        EXPECT_LE(hand->getPositionY(), point.y + 1e-3f);
        // For a hand 100 high shown at y = 300, heights from 290 to 300 pass, with a thousandth of
        // slack at both ends for float rounding.
        EXPECT_GE(hand->getPositionY(), point.y - 0.1f * vorn::getNodeWorldHeight(hand) - 1e-3f);
    }
    static engine::Node* itemPart(ShopScene* shop, const std::string& key, const char* part) {
        // An item key without parts gives null instead of a crash, so the caller's assertion can
        // report it.
        ShopItems::ItemParts* parts = shop->getItems().getItemParts(key);
        return parts == nullptr ? nullptr : parts->at(part);
    }
};

struct ShopStepCase {
    const char* name;
    int level;
    std::vector<std::string> upgrades;
    // Writes page 0 to the store before the shop is entered, as if the wheel had been used on an
    // earlier visit. At level 3 this alone decides between the pages tip and no tutorial.
    bool shopPageStored;
    // Tutorial progress the profile starts with. It need not equal the expected step: at level 2 a
    // progress of 8 still leads to step 4.
    int progress;
    int expectedStep;
    // The page the wheel turns to for the step, empty when it stays.
    const char* page;
    // Item keys whose icons wiggle during the step.
    std::vector<std::string> wiggling;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failure would print the case as raw bytes.
void PrintTo(const ShopStepCase& c, std::ostream* out) {
    *out << c.name;
}

class ShopTutorialStartTest : public ShopTutorialTest, public ::testing::WithParamInterface<ShopStepCase> {};

// Follows one profile along the shop's opening timeline: the tutorial exists on entry, stays
// hidden through the input delay, appears after the start delay, and then has one snap duration to
// turn the wheel. The waits add up, so changing one shifts each later check.
TEST_P(ShopTutorialStartTest, ProfileDecidesTheStepAndTheStepTurnsTheWheel) {
    const ShopStepCase& c = GetParam();
    setUpPlayer(c.level, c.upgrades, c.progress);
    if (c.shopPageStored) vorn::Storage::write(RotaryLayer::SHOP_PAGE_KEY, engine::Variant(0));
    ShopScene* shop = enterShop();
    ASSERT_NE(shop, nullptr);
    if (c.expectedStep == NO_TUTORIAL) {
        EXPECT_EQ(shop->getTutorial(), nullptr);
        EXPECT_FALSE(shop->hasTutorial());
        // Just past the input delay the battle button must be free, which shows that a shop
        // without a tutorial adds no further lock.
        step(framesFor(ShopScene::INPUT_DELAY + 0.1f));
        EXPECT_FALSE(shop->getBattleButton()->isLocked()) << "without a tutorial the shop opens at once";
        return;
    }
    ASSERT_NE(shop->getTutorial(), nullptr);
    EXPECT_EQ(shop->getTutorial()->getLocalZOrder(), ShopScene::TUTORIAL_Z_ORDER);
    EXPECT_EQ(shop->getTutorial()->getStep(), c.expectedStep);
    EXPECT_EQ(shop->getHelpButton()->isVisible(), c.level != 2) << "the first visit hides the help";

    // Stops between the two delays. The tenth of a second must stay shorter than
    // TUTORIAL_START_DELAY, or the step would already be visible at the check below.
    step(framesFor(ShopScene::INPUT_DELAY + 0.1f));
    if (c.level == 2) {
        // A tenth of the 768 design height, so 76.8.
        EXPECT_FLOAT_EQ(shop->getRotaryLayer()->getPositionY(), 0.1f * 768.0f) << "raised for the fox";
    }
    EXPECT_FALSE(shop->getTutorial()->isVisible()) << "the step waits a further quarter second";
    EXPECT_TRUE(shop->getBattleButton()->isLocked());
    step(framesFor(ShopScene::TUTORIAL_START_DELAY));
    EXPECT_TRUE(shop->getTutorial()->isVisible());
    // Only what the step points at answers; the cooldown upgrade is the one exception at step 4.
    EXPECT_TRUE(shop->getHelpButton()->isLocked());
    EXPECT_TRUE(shop->getCoinsCounter()->isLocked());

    // Leaves time for a turn begun when the step appeared to finish, so the page is read from a
    // resting wheel.
    step(framesFor(RotaryLayer::SNAP_DURATION + 0.1f));
    if (c.page[0] != '\0') {
        EXPECT_TRUE(shop->getRotaryLayer()->isSnappedToPage(c.page));
        // While a tip is shown only the tutorial turns the wheel.
        touchDown(900.0f, 200.0f);
        // Five moves of 100 take the finger from 900 to 400, where it is lifted, with a frame
        // before each move so that the scene sees a drag and not a single jump.
        for (int k = 1; k <= 5; ++k) {
            step();
            touchMove(900.0f - 100.0f * static_cast<float>(k), 200.0f);
        }
        touchUp(400.0f, 200.0f);
        // A wheel that had followed the drag would have come to rest on another page by now, so
        // the check can't pass on a turn still under way.
        step(framesFor(RotaryLayer::SNAP_DURATION + 0.1f));
        EXPECT_TRUE(shop->getRotaryLayer()->isSnappedToPage(c.page)) << "a drag turned the wheel";
    }
    for (const std::string& key : c.wiggling) {
        engine::Node* icon = itemPart(shop, key, "icon");
        ASSERT_NE(icon, nullptr) << key;
        EXPECT_GT(icon->getNumberOfRunningActions(), 0u) << key;
    }
}

// These lists must stay above SHOP_STEP_CASES: the table copies them while it is initialised, and
// objects in one source file are initialised in the order they are defined.
const std::vector<std::string> DAMAGE_ITEMS = {"element_ice_damage", "element_nature_damage",
                                               "element_fire_damage", "element_stone_damage"};
const std::vector<std::string> TILE_ITEMS = {"element_ice_tiles_damage", "element_nature_tiles_damage",
                                             "element_fire_tiles_damage", "element_stone_tiles_damage"};
const std::vector<std::string> PIERCE_ITEMS = {"element_ice_pierce_chance", "element_nature_pierce_chance",
                                               "element_fire_pierce_chance", "element_stone_pierce_chance"};

// Most tips are paired with a near twin that must not show them. Level 6 with progress 10 meets
// step 10, but the same profile with one tile upgrade meets nothing. TowersTip owns a damage
// upgrade on purpose: only the tower upgrade in the case after it makes the tip unnecessary.
const ShopStepCase SHOP_STEP_CASES[] = {
    {"CooldownLesson", 2, {}, false, 4, 4, "", {}},
    {"CooldownLessonAfterALaterStep", 2, {}, false, 8, 4, "", {}},
    {"CooldownBought", 2, {"elements_cooldown"}, false, 5, NO_TUTORIAL, "", {}},
    {"PagesTip", 3, {}, false, 8, 8, "", {}},
    {"PagesTipWithAStoredPage", 3, {}, true, 8, NO_TUTORIAL, "", {}},
    {"PagesTipSeen", 3, {}, false, 9, NO_TUTORIAL, "", {}},
    {"LevelFour", 4, {}, false, 9, NO_TUTORIAL, "", {}},
    {"DamageTip", 5, {}, false, 9, 9, "element_ice", DAMAGE_ITEMS},
    {"DamageTipSeen", 5, {}, false, 10, NO_TUTORIAL, "", {}},
    {"TilesTip", 6, {}, false, 10, 10, "element_ice_tiles", TILE_ITEMS},
    {"TilesTipAfterATileUpgrade", 6, {"element_stone_tiles_damage"}, false, 10, NO_TUTORIAL, "", {}},
    {"TowersTip", 8, {"element_ice_damage"}, false, 11, 11, "tower_blue", {}},
    {"TowersTipAfterATowerUpgrade", 8, {"tower_violet_splash_chance"}, false, 11, NO_TUTORIAL, "", {}},
    {"PierceTip", 18, {}, false, 12, 12, "element_ice", PIERCE_ITEMS},
    {"PierceTipSeen", 18, {}, false, 13, NO_TUTORIAL, "", {}},
};

// The case name becomes the end of the test's name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Profiles, ShopTutorialStartTest, ::testing::ValuesIn(SHOP_STEP_CASES),
                         [](const ::testing::TestParamInfo<ShopStepCase>& info) { return info.param.name; });

// Counterpart of the DamageTip case, where the same level and progress turn the wheel to
// element_ice. Here an element page is already in front, so the step has no reason to turn it.
TEST_F(ShopTutorialTest, DamageTipKeepsAnElementPageAlreadyShown) {
    setUpPlayer(5, {}, 9);
    // The wheel opens on the stored page: the third, the nature element.
    vorn::Storage::write(RotaryLayer::SHOP_PAGE_KEY, engine::Variant(-2));
    ShopScene* shop = enterShopUntilTheStepShows();
    ASSERT_NE(shop, nullptr);
    // Shows that the stored page was really opened. The same check one snap duration later shows
    // that the step did not turn the wheel away.
    ASSERT_TRUE(shop->getRotaryLayer()->isSnappedToPage("element_nature"));
    step(framesFor(RotaryLayer::SNAP_DURATION + 0.1f));
    EXPECT_TRUE(shop->getRotaryLayer()->isSnappedToPage("element_nature"));
}

// Plays steps 4 and 5 in one visit with a single Tutorial object. During each step the button to
// press is lifted above the veil and unlocked, and the test checks that the upgrade button returns
// to its container afterwards.
TEST_F(ShopTutorialTest, FirstVisitLeadsFromTheCooldownUpgradeToTheBattle) {
    setUpPlayer(2);
    ShopScene* shop = enterShopUntilTheStepShows();
    ASSERT_NE(shop, nullptr);
    Tutorial* tutorial = shop->getTutorial();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_EQ(tutorial->getStep(), 4);
    EXPECT_TRUE(shop->getRotaryLayer()->getPreviewButtons().empty());

    // The upgrade button sits over the veil where it was, and it alone answers.
    auto* upgrade = dynamic_cast<vorn::Button*>(itemPart(shop, "elements_cooldown", "button"));
    ASSERT_NE(upgrade, nullptr);
    engine::Node* container = itemPart(shop, "elements_cooldown", "container");
    EXPECT_EQ(upgrade->getParent(), shop);
    EXPECT_EQ(upgrade->getLocalZOrder(), ShopScene::TUTORIAL_RAISED_Z_ORDER);
    EXPECT_FALSE(upgrade->isLocked());
    EXPECT_TRUE(shop->getBattleButton()->isLocked());
    // The button's position can be used as it is because its parent is now the shop. Inside its
    // container the same numbers would mean another place.
    expectHandAt(tutorial, upgrade->getPosition());

    const int coins = Player::getInstance()->getNumCoins();
    tap(upgrade);
    EXPECT_EQ(Player::getInstance()->getAttribute("elements_cooldown")->getLevel(), 2);
    EXPECT_LT(Player::getInstance()->getNumCoins(), coins);
    // A short wait puts this check at a moment when a wobble would show in the scale. After a
    // longer one the container could be back at 1 and the check would prove nothing.
    step(framesFor(0.2f));
    EXPECT_FLOAT_EQ(container->getScale(), 1.0f) << "no wobble while the tutorial runs";
    // Together with the wait above this makes REACTION_DELAY plus 0.6 seconds since the tap,
    // enough for the step to react, fade and hand over to step 5.
    step(framesFor(Tutorial::REACTION_DELAY + 0.4f));
    EXPECT_EQ(tutorial->getStep(), 5);
    EXPECT_EQ(upgrade->getParent(), container) << "put back once the step has ended";
    EXPECT_EQ(shop->getTutorial(), tutorial) << "the next step follows";
    EXPECT_TRUE(upgrade->isLocked());
    EXPECT_FALSE(tutorial->isVisible());

    // Between two steps the tutorial is hidden and the upgrade button locked again. Only after
    // this delay does step 5 appear and free the battle button.
    step(framesFor(ShopScene::TUTORIAL_NEXT_STEP_DELAY + 0.1f));
    ASSERT_TRUE(tutorial->isVisible());
    vorn::Button* battle = shop->getBattleButton();
    EXPECT_FALSE(battle->isLocked());
    EXPECT_EQ(battle->getLocalZOrder(), ShopScene::TUTORIAL_RAISED_Z_ORDER);
    expectHandAt(tutorial, battle->getPosition());
    EXPECT_TRUE(upgrade->isLocked());

    tap(battle);
    EXPECT_TRUE(Util::isReplacingScene());
    // The scene change starts at once while the tutorial is still fading. The shop is looked at
    // here, before the next scene is entered, because the pointer should not be used once the shop
    // has been replaced.
    step(framesFor(Tutorial::REACTION_DELAY + 0.6f));
    EXPECT_EQ(shop->getTutorial(), nullptr);
    ASSERT_TRUE(stepUntil([] { return !enteredScenes().empty(); }));
    EXPECT_EQ(enteredScenes(), std::vector<std::string>{"atlases 5"});
}

struct BackKeyCase {
    const char* name;
    int level;
    int progress;
    // The tutorial's step takes the key, so the shop stays.
    bool tutorialTakesTheKey;
};

void PrintTo(const BackKeyCase& c, std::ostream* out) {
    *out << c.name;
}

class ShopTutorialBackKeyTest : public ShopTutorialTest, public ::testing::WithParamInterface<BackKeyCase> {};

// Presses the key up to three times: the first ends the tip, the second falls into its fade and
// must be swallowed, and the third reaches the open shop and leads to the menu. A step that
// doesn't take the key leaves the shop on the first press, and the test ends there.
TEST_P(ShopTutorialBackKeyTest, TutorialGetsTheKeyFirst) {
    const BackKeyCase& c = GetParam();
    setUpPlayer(c.level, {}, c.progress);
    ShopScene* shop = enterShopUntilTheStepShows();
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(shop->getTutorial(), nullptr);
    // The step has been on screen for its full reaction delay before the first press, so the
    // result doesn't depend on a key that came too early.
    step(framesFor(Tutorial::REACTION_DELAY));
    releaseBackKey();
    EXPECT_EQ(Util::isReplacingScene(), !c.tutorialTakesTheKey);
    if (!c.tutorialTakesTheKey) return;

    releaseBackKey();
    EXPECT_FALSE(Util::isReplacingScene()) << "the fading step still holds the key";
    // Lets the fade finish. Until the tutorial is gone it would hold the third press as well.
    step(framesFor(0.6f));
    EXPECT_EQ(shop->getTutorial(), nullptr);
    EXPECT_FALSE(shop->getBattleButton()->isLocked()) << "the shop is open after the tip";
    // Closing the tip by key must not sound like a pressed button, so the recorded calls may hold
    // no button effect.
    EXPECT_EQ(effectsPlayed(_audio, "button"), 0u);
    releaseBackKey();
    EXPECT_TRUE(Util::isReplacingScene());
    ASSERT_TRUE(stepUntil([] { return !enteredScenes().empty(); }));
    EXPECT_EQ(enteredScenes(), std::vector<std::string>{"menu"});
}

// Level and progress pairs taken from the start cases: 3 with 8 meets step 8, 18 with 12 meets
// step 12, and 2 with 4 meets step 4.
const BackKeyCase BACK_KEY_CASES[] = {
    {"TipWithAButton", 3, 8, true},
    {"PictureTip", 18, 12, true},
    // A step without a button leaves the key to the shop, which goes back to the menu.
    {"CooldownLesson", 2, 4, false},
};

INSTANTIATE_TEST_SUITE_P(Steps, ShopTutorialBackKeyTest, ::testing::ValuesIn(BACK_KEY_CASES),
                         [](const ::testing::TestParamInfo<BackKeyCase>& info) { return info.param.name; });

}  // namespace
