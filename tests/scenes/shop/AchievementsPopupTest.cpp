// The achievements popup on the real engine headless: rows from the profile, scrolling, buttons and locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "AchievementsPopupTestSupport.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/View.h"
#include "player/Player.h"
#include "scenes/shop/AchievementsPopup.h"
#include "sound/SoundEngine.h"
#include "support/DesignTouches.h"
#include "support/RecordingAudioEngine.h"
#include "support/RecordingHost.h"
#include "support/TemporaryStore.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/Text.h"

using engine::Director;
using engine::Node;
using engine::Vec2;

namespace {

using achievements_test::HEIGHT;
constexpr float STEP = 1.0f / 60.0f;
// The popup's height on this screen: min(19 UI_U, 0.95 H).
constexpr float POPUP_HEIGHT = 608.0f;
// 0.15 * 608 = 91.2, so the 395.2 high window shows a little over four rows at once.
constexpr float ROW_HEIGHT = 0.15f * POPUP_HEIGHT;

// Runs the popup in a real scene beside one shop button, with time moving only through step().
// Tests fill the profile first, then call addPopup or addShownPopup; part(), scroll() and
// popupWidth() dereference _popup and need one of these calls before them.
class AchievementsPopupTest : public ::testing::Test {
protected:
    // The frames are loaded once for a whole suite, not for each test. The parameterised fixture
    // below inherits both functions, so its own suite loads and unloads them again.
    static void SetUpTestSuite() { achievements_test::loadFrames(); }
    static void TearDownTestSuite() { achievements_test::unloadFrames(); }

    void SetUp() override {
        Director::purge();
        achievements_test::setUpScreen();
        Player::destroyInstance();
        SoundEngine::deinit();
        _scene = engine::Scene::create();
        // One of the shop's own buttons, which the popup must lock while it is shown.
        Node* content = Node::create();
        content->setContentSize(engine::Size(100, 50));
        _shopButton = vorn::Button::create([] {}, content, vorn::Button::createEmptyPressBehaviour(), 1);
        _shopButton->setPosition(60, 700);
        _scene->addChild(_shopButton);
        Director::getInstance()->runWithScene(_scene);
        // One frame is run so that the scene is active before a test adds the popup to it.
        step();
    }
    void TearDown() override {
        SoundEngine::deinit();
        Player::destroyInstance();
        Director::purge();
        achievements_test::resetScreen();
    }

    AchievementsPopup* addPopup() {
        // The callback captures the fixture, which outlives the popup because TearDown purges the
        // director before the fixture is destroyed.
        _popup = AchievementsPopup::create(_scene, [this] { ++_afterOkCalls; });
        _scene->addChild(_popup);
        step();
        return _popup;
    }
    // Shown and done with its animation.
    AchievementsPopup* addShownPopup() {
        // 0.6 s is 36 frames, enough for the show animation to finish and for the popup's own
        // buttons to be unlocked.
        addPopup();
        _popup->display();
        step(framesFor(0.6f));
        return _popup;
    }
    float popupWidth() const { return _popup->getContentSize().width; }
    float scroll() const { return _popup->getScrollLayer()->getPositionY(); }
    // Gives null when the list has no part of that name; tests use this to prove that a star, a
    // caption or a row is absent.
    Node* part(const std::string& name) const { return _popup->getScrollLayer()->getChildByName(name); }

    static void step(int frames = 1) {
        // Each frame is told that exactly 1/60 s has passed, so animations give the same values
        // however fast the machine is.
        for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(STEP);
    }
    // Rounds instead of truncating: 0.1 s should be 6 frames, but the float division may land just
    // below 6 and a plain cast would then give 5.
    static int framesFor(float seconds) { return static_cast<int>(std::lround(seconds / STEP)); }
    // Presses at the node's origin converted to world space, so the popup's position and scale are
    // taken into account. The touch goes through the normal dispatch, which lets a locked button
    // ignore it, and a frame runs between press and release.
    static void tap(const Node* node) {
        const Vec2 at = node->convertToWorldSpace(Vec2::ZERO);
        touchDown(at.x, at.y);
        step();
        touchUp(at.x, at.y);
        step();
    }
    // A slow drag from the popup's centre: moves of dy each frame, then a rest before letting go.
    static void slowDrag(float total, float dy) {
        float y = 384;
        touchDown(512, y);
        step();
        for (int i = 0; i < static_cast<int>(std::fabs(total / dy)); ++i) {
            y += dy;
            touchMove(512, y);
            step();
        }
        // The pause of 12 frames lets the finger's speed die away; without it the release would
        // start a fling and the scroll position would keep changing after the drag.
        step(framesFor(0.2f));
        touchUp(512, y);
        step();
    }
    // Compares whole recorded calls, so other sounds or other calls on the audio engine are not
    // counted.
    int buttonSounds() const {
        return static_cast<int>(
            std::count(_audio.calls.begin(), _audio.calls.end(), "playEffect sfx/button.ogg"));
    }

    TemporaryStore _store;
    RecordingHost _host;
    RecordingAudioEngine _audio;
    engine::Scene* _scene = nullptr;
    vorn::Button* _shopButton = nullptr;
    AchievementsPopup* _popup = nullptr;
    // How often the popup has called back after OK, which must be once per closing and never for
    // the online button.
    int _afterOkCalls = 0;
};

TEST_F(AchievementsPopupTest, StartsHiddenInTheMiddleWithLockedButtons) {
    addPopup();
    EXPECT_EQ(_popup->getPosition(), Vec2(512, 384));
    EXPECT_FALSE(_popup->isVisible());
    EXPECT_EQ(_popup->getOpacity(), 0);
    EXPECT_FLOAT_EQ(_popup->getScale(), 0.5f);
    EXPECT_TRUE(_popup->isCascadeOpacityEnabled());
    EXPECT_FALSE(_popup->isShown());
    EXPECT_NEAR(_popup->getContentSize().height, POPUP_HEIGHT, 1e-3f);

    const auto* background = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("ui/popup");
    ASSERT_NE(background, nullptr);
    // The width follows from the fixed height and the proportions of the background frame. The
    // frame's original size is used, so any trimming in the atlas does not distort the popup.
    EXPECT_NEAR(popupWidth(),
                POPUP_HEIGHT * background->getOriginalSize().width / background->getOriginalSize().height,
                1e-2f);

    // Rows show only in the middle 65 % of the popup.
    engine::ClippingNode* clipping = nullptr;
    // The clipping node is not reachable by a getter, so it is searched for by type among the
    // popup's children.
    for (Node* child : _popup->getChildren()) {
        if (auto* found = dynamic_cast<engine::ClippingNode*>(child)) clipping = found;
    }
    ASSERT_NE(clipping, nullptr);
    EXPECT_EQ(_popup->getScrollLayer()->getParent(), clipping);
    EXPECT_EQ(clipping->getStencil()->getContentSize(), engine::Size(popupWidth(), 0.65f * POPUP_HEIGHT));
    // Children are placed relative to the popup's middle. A stencil 395.2 high therefore starts at
    // -197.6 to reach equally far up and down.
    EXPECT_EQ(clipping->getStencil()->getPosition(), Vec2(-popupWidth() / 2, -0.325f * POPUP_HEIGHT));

    const auto& assets = _popup->getOnlineButtonAssets();
    ASSERT_EQ(assets.size(), 4u);
    auto* online = dynamic_cast<vorn::Button*>(assets.at("button"));
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(dynamic_cast<vorn::Text*>(assets.at("label"))->getText(), "Online");
    EXPECT_EQ(assets.at("back")->getParent(), online->getContent());
    EXPECT_EQ(assets.at("icon")->getParent(), online->getContent());
    vorn::Button* ok = _popup->getOkButton();
    EXPECT_EQ(online->getPosition(), Vec2(-0.175f * popupWidth(), -0.35f * POPUP_HEIGHT));
    EXPECT_EQ(ok->getPosition(), Vec2(0.175f * popupWidth(), -0.35f * POPUP_HEIGHT));
    for (vorn::Button* button : {online, ok}) {
        EXPECT_TRUE(button->isLocked());
        EXPECT_EQ(button->getTouchPriority(), 1);
        EXPECT_NEAR(button->getContentSize().height, 1.8f * 32, 1e-3f);
    }
    // Adding the popup must not touch the scene's buttons; they are locked only by display().
    EXPECT_FALSE(_shopButton->isLocked());
}

// One expected row: its name, progress text and number of reached stars (-1: a teaser, no stars).
struct Row {
    // Also the key for finding the row's parts and, except for mp_games, the end of its picture's
    // frame name.
    std::string name;
    std::string progress;
    int stars;
};

// One profile and the list it must give: the steps and won battles are written to the player, and
// the rows are expected in this order from top to bottom.
struct RowsCase {
    // Becomes the end of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char* label;
    std::vector<std::pair<std::string, int>> steps;
    int wonBattles;
    std::vector<Row> rows;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in its messages instead
// of the raw bytes of the struct.
void PrintTo(const RowsCase& c, std::ostream* out) {
    *out << c.label;
}

class AchievementsPopupRowsTest : public AchievementsPopupTest,
                                  public ::testing::WithParamInterface<RowsCase> {};

TEST_P(AchievementsPopupRowsTest, ListsTheKindsMetWithTiersAndProgressFromTheProfile) {
    const RowsCase& c = GetParam();
    // The profile has to be complete before addPopup, as the popup's list is made from it.
    for (const auto& [kind, value] : c.steps) Player::getInstance()->setAchievementStep(kind, value);
    Player::getInstance()->setNumWonMultiplayerBattles(c.wonBattles);
    addPopup();

    auto* cache = engine::SpriteFrameCache::getInstance();
    int pictures = 0;
    // Each row has exactly one picture, so counting pictures counts rows. Together with the
    // lookups by name below, this rules out extra rows that a lookup alone would not notice.
    for (Node* child : _popup->getScrollLayer()->getChildren()) {
        if (child->getName().ends_with("_picture")) ++pictures;
    }
    EXPECT_EQ(pictures, static_cast<int>(c.rows.size())) << "no other rows";
    for (size_t k = 0; k < c.rows.size(); ++k) {
        const Row& row = c.rows[k];
        SCOPED_TRACE(row.name);
        const bool multiplayer = row.name == "mp_games";
        auto* picture = dynamic_cast<engine::Sprite*>(part(AchievementsPopup::pictureName(row.name)));
        ASSERT_NE(picture, nullptr);
        const std::string frame =
            multiplayer ? "ui/achievements_mp_games" : "ui/achievements_monster_" + row.name;
        EXPECT_EQ(picture->getSpriteFrame(), cache->getSpriteFrameByName(frame));
        EXPECT_NEAR(picture->getContentSize().height * picture->getScale(), ROW_HEIGHT, 1e-3f);
        // In list order from the top; the two-player row leaves a row's room for its caption.
        const float y = 0.24f * POPUP_HEIGHT - static_cast<float>(k + (multiplayer ? 1 : 0)) * ROW_HEIGHT;
        // The top row is at 0.24 * 608 = 145.92. With three rows, mp_games has k = 2 but sits
        // three row heights lower, at 145.92 - 273.6 = -127.68.
        EXPECT_NEAR(picture->getPositionY(), y, 1e-2f);
        EXPECT_NEAR(picture->getPositionX(), -0.29f * popupWidth(), 1e-2f);
        EXPECT_EQ(part(AchievementsPopup::captionName(row.name)) != nullptr, multiplayer);

        // The backs show that a row has tiers at all, the stars which tiers are reached. With
        // stars = 2 there are three backs and stars 0 and 1; with -1 neither exists, since j < -1
        // is never true.
        for (int j = 0; j < 3; ++j) {
            Node* back = part(AchievementsPopup::starBackName(row.name, j));
            EXPECT_EQ(back != nullptr, row.stars >= 0) << "star " << j;
            EXPECT_EQ(part(AchievementsPopup::starName(row.name, j)) != nullptr, j < row.stars)
                << "star " << j;
            if (back) {
                EXPECT_NEAR(back->getPositionY(), y - 0.01f * POPUP_HEIGHT, 1e-2f);
            }
        }
        auto* progress = dynamic_cast<vorn::Text*>(part(AchievementsPopup::progressName(row.name)));
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->getText(), row.progress);
        // The label is placed by its centre, so half its width is added to get the right edge.
        // That edge must stay at 0.37 of the popup's width whether the text is "1/100" or
        // "10000/10000".
        EXPECT_NEAR(progress->getPositionX() + progress->getContentSize().width / 2, 0.37f * popupWidth(),
                    1e-2f)
            << "right-aligned";
    }
    // The room left for the two-player caption is not part of this height: three rows give 273.6,
    // not 364.8.
    EXPECT_NEAR(_popup->getScrollLayer()->getContentSize().height,
                static_cast<float>(c.rows.size()) * ROW_HEIGHT, 1e-2f);
    // Three rows are 273.6 high. Less the 0.42 of the popup's height, 255.36, that the dragging
    // test below subtracts, 18.24 remain to scroll.
    EXPECT_NE(_popup->getScrollbar(), nullptr) << "even the shortest list is taller than the window";
}

// Holds both sides of the 5000 limit: water is above it and must be shown as 5000/5000, while
// firebird is one short and must keep two stars. The sum of 45,999 also takes the "all" row over
// its limit of 10,000.
const std::vector<std::pair<std::string, int>> EVERY_KIND = {
    {"leggie", 5000}, {"pinkie", 5000},   {"bomb", 5000},  {"splash", 5000},  {"spike", 5000},
    {"atom", 5000},   {"sukkubus", 5000}, {"water", 6000}, {"firebird", 4999}};

// The cases pin the tiers: 250 gives one star, 1000 and 4999 two, 5000 three; for battles 1, 25
// and 100 do. A kind with step 0 counts as met and gets its row, the teaser disappears once all
// nine kinds are met, and "all" adds up the kinds, as in 1000 + 250 + 0 = 1250.
INSTANTIATE_TEST_SUITE_P(Profiles, AchievementsPopupRowsTest,
                         ::testing::Values(RowsCase{"NoBattleYet",
                                                    {},
                                                    1,
                                                    {{"all", "0/10000", 0},
                                                     {"unknown", "New monster at level 1", -1},
                                                     {"mp_games", "1/100", 1}}},
                                           RowsCase{"FirstLevelPlayed",
                                                    {{"leggie", 0}},
                                                    0,
                                                    {{"all", "0/10000", 0},
                                                     {"leggie", "0/5000", 0},
                                                     {"unknown", "New monster at level 2", -1},
                                                     {"mp_games", "0/100", 0}}},
                                           RowsCase{"HalfWay",
                                                    {{"leggie", 1000}, {"pinkie", 250}, {"bomb", 0}},
                                                    25,
                                                    {{"all", "1250/10000", 1},
                                                     {"leggie", "1000/5000", 2},
                                                     {"pinkie", "250/5000", 1},
                                                     {"bomb", "0/5000", 0},
                                                     {"unknown", "New monster at level 12", -1},
                                                     {"mp_games", "25/100", 2}}},
                                           RowsCase{"EveryKindMet",
                                                    EVERY_KIND,
                                                    120,
                                                    {{"all", "10000/10000", 3},
                                                     {"leggie", "5000/5000", 3},
                                                     {"pinkie", "5000/5000", 3},
                                                     {"bomb", "5000/5000", 3},
                                                     {"splash", "5000/5000", 3},
                                                     {"spike", "5000/5000", 3},
                                                     {"atom", "5000/5000", 3},
                                                     {"sukkubus", "5000/5000", 3},
                                                     {"water", "5000/5000", 3},
                                                     {"firebird", "4999/5000", 2},
                                                     {"mp_games", "100/100", 3}}}),
                         [](const auto& info) { return std::string(info.param.label); });

// Follows one showing by frames: after 13 (0.22 s) the popup's buttons are still locked, after 19
// (0.32 s) they are free, and after 37 (0.62 s) the animation is over. The checks stay clear of
// the quarter second itself, so a frame more or less does not matter.
TEST_F(AchievementsPopupTest, DisplayLocksTheSceneAndFreesItsOwnButtonsAfterAQuarterSecond) {
    addPopup();
    auto* online = dynamic_cast<vorn::Button*>(_popup->getOnlineButtonAssets().at("button"));
    ASSERT_NE(online, nullptr);
    _popup->display();
    // Shown is a state that changes at once, before any frame has run; visibility and the scene's
    // locks are checked after the next one.
    EXPECT_TRUE(_popup->isShown());
    EXPECT_NE(_popup->getActionByTag(AchievementsPopup::SHOW_ACTION_TAG), nullptr);
    step();
    EXPECT_TRUE(_popup->isVisible());
    EXPECT_TRUE(_shopButton->isLocked());
    EXPECT_TRUE(online->isLocked());
    step(framesFor(0.2f));
    EXPECT_TRUE(_popup->getOkButton()->isLocked()) << "still at 0.2 s";
    step(framesFor(0.1f));
    EXPECT_FALSE(online->isLocked());
    EXPECT_FALSE(_popup->getOkButton()->isLocked());
    // The shop must stay locked for as long as the popup is up, or taps could reach its buttons
    // behind the list.
    EXPECT_TRUE(_shopButton->isLocked());
    step(framesFor(0.3f));
    EXPECT_EQ(_popup->getOpacity(), 255);
    EXPECT_FLOAT_EQ(_popup->getScale(), 1.0f);

    tap(online);
    ASSERT_EQ(_host.callsOf("showAchievements").size(), 1u);
    EXPECT_EQ(buttonSounds(), 1);
    EXPECT_TRUE(_popup->isShown()) << "the online list opens over the popup";
    EXPECT_EQ(_afterOkCalls, 0);
}

// Closing happens in two stages. The state, the callback and the popup's own locks change with the
// tap; the shop's button is freed only when the fade has ended, so a quick second tap cannot hit
// it through the vanishing popup.
TEST_F(AchievementsPopupTest, OkHidesThePopupAndHandsBackToTheShop) {
    addShownPopup();
    vorn::Button* ok = _popup->getOkButton();
    tap(ok);
    EXPECT_FALSE(_popup->isShown());
    EXPECT_EQ(_afterOkCalls, 1);
    EXPECT_EQ(buttonSounds(), 1);
    EXPECT_TRUE(ok->isLocked());
    EXPECT_TRUE(_shopButton->isLocked()) << "until the popup has gone";
    // With the frame that tap() runs after the release, this is about 0.27 s into hiding, so the
    // popup is partly faded but still there.
    step(framesFor(0.25f));
    EXPECT_TRUE(_popup->isVisible());
    EXPECT_LT(_popup->getOpacity(), 255);
    step(framesFor(0.35f));
    EXPECT_FALSE(_popup->isVisible());
    EXPECT_FALSE(_shopButton->isLocked());
    EXPECT_TRUE(ok->isLocked()) << "the popup's buttons wait for the next display";

    // A second hide must not start a new animation, which would show up as an action under this
    // tag.
    _popup->hide();
    EXPECT_EQ(_popup->getActionByTag(AchievementsPopup::SHOW_ACTION_TAG), nullptr)
        << "hiding twice does nothing";
    // The button is locked now, so the tap must neither call back again nor reach the host.
    tap(ok);
    EXPECT_EQ(_afterOkCalls, 1);
    EXPECT_TRUE(_host.callsOf("showAchievements").empty());
}

TEST_F(AchievementsPopupTest, DraggingScrollsWithinTheListAndMovesTheScrollbar) {
    Player::getInstance()->setAchievementStep("leggie", 3);  // four rows: 0.6 h tall, 0.18 h to scroll
    addShownPopup();
    // 4 * 91.2 - 0.42 * 608 = 109.44, the largest scroll position with four rows: all, leggie, the
    // teaser and mp_games.
    const float furthest = 4 * ROW_HEIGHT - 0.42f * POPUP_HEIGHT;
    Node* bar = _popup->getScrollbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->getPositionX(), 0.42f * popupWidth(), 1e-2f);
    EXPECT_NEAR(bar->getPositionY(), 0.25f * POPUP_HEIGHT, 1e-2f);

    // Moves below 0.75 UI_U are a tap, not a drag; from then on the list follows the finger.
    touchDown(512, 384);
    step();
    // 20 is below the 24 that 0.75 UI_U comes to, so the list must not move yet.
    touchMove(512, 404);
    step();
    EXPECT_EQ(scroll(), 0.0f);
    // Now 30 from the start and thus a drag, but only the last move from 404 to 414 counts. The
    // first 20 are not made up for, which keeps the list from jumping.
    touchMove(512, 414);
    step();
    EXPECT_FLOAT_EQ(scroll(), 10.0f);
    touchMove(512, 454);
    step();
    EXPECT_FLOAT_EQ(scroll(), 50.0f);
    step(framesFor(0.2f));
    touchUp(512, 454);
    step(framesFor(0.6f));
    EXPECT_FLOAT_EQ(scroll(), 50.0f) << "no fling after a rest";
    // The bar runs against the list, from +0.25 to -0.25 of the popup's height. At 50 of 109.44 it
    // has covered about 0.457 of its 304 and stands near 152 - 138.9 = 13.1.
    EXPECT_NEAR(bar->getPositionY(), 0.25f * POPUP_HEIGHT - 0.5f * POPUP_HEIGHT * 50 / furthest, 1e-2f);

    // Of the 30 moves the first two are used up by the threshold, leaving 280, far more than the
    // 59.44 still to go. The position must be clamped there, and the bar with it.
    slowDrag(300, 10);
    EXPECT_NEAR(scroll(), furthest, 1e-3f) << "stops at the end of the list";
    EXPECT_NEAR(bar->getPositionY(), -0.25f * POPUP_HEIGHT, 1e-2f);
    slowDrag(-200, -10);
    EXPECT_EQ(scroll(), 0.0f) << "and at its top";
}

// All kinds are met to get eleven rows and 747.84 to scroll, so neither glide is cut short by the
// end of the list: the first aims at 330, the second at 660.
TEST_F(AchievementsPopupTest, AFlickGlidesOnAndATouchStopsIt) {
    for (const auto& [kind, value] : EVERY_KIND) Player::getInstance()->setAchievementStep(kind, value);
    addShownPopup();
    Node* layer = _popup->getScrollLayer();

    // Two quick moves of 30: the drag starts with the first, and the fling measures the second over
    // the two frames since then.
    auto flick = [] {
        touchDown(512, 300);
        step();
        touchMove(512, 330);
        step();
        touchMove(512, 360);
        step();
        touchUp(512, 360);
    };
    flick();
    // The finger's own moves bring the list to 60. The second move covers 30 in two frames, a
    // speed of 900 per second, and the glide adds 0.3 s of that: 60 + 270 = 330.
    const float target = 60 + 0.3f * 30 / (2 * STEP);
    ASSERT_NE(layer->getActionByTag(AchievementsPopup::FLING_ACTION_TAG), nullptr);
    // Halfway through a glide of 0.5 s the cubic ease has covered 0.875 of the way, 60 + 236.25 =
    // 296.25. The tolerance of 10 allows for the glide starting a frame earlier or later.
    step(framesFor(0.25f));
    EXPECT_NEAR(scroll(), 60 + (target - 60) * (1 - std::pow(0.5f, 3)), 10.0f) << "cubic ease out, halfway";
    step(framesFor(0.3f));
    EXPECT_NEAR(scroll(), target, 1e-2f);

    flick();
    step(framesFor(0.1f));
    // No frame runs between this touch and the reading below, so the touch itself must stop the
    // glide, not a later update.
    touchDown(512, 384);
    const float stopped = scroll();
    EXPECT_EQ(layer->getActionByTag(AchievementsPopup::FLING_ACTION_TAG), nullptr);
    step(framesFor(0.5f));
    EXPECT_EQ(scroll(), stopped);
    touchUp(512, 384);
}

TEST_F(AchievementsPopupTest, TouchesScrollOnlyWithTheFirstFingerOnTheShownPopupAndGoOnToOthers) {
    for (const auto& [kind, value] : EVERY_KIND) Player::getInstance()->setAchievementStep(kind, value);
    addPopup();
    // A listener behind the popup's still gets every touch: the list swallows nothing.
    int behind = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch, as a real listener behind the popup would. Only presses are
    // counted, not moves.
    listener->onTouchBegan = [&behind](engine::Touch*, engine::Event*) { return ++behind > 0; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 3);

    // The popup is added but not displayed, so this drag across its place must leave the list
    // alone; the same drag scrolls it at the end of the test.
    slowDrag(100, 10);
    EXPECT_EQ(scroll(), 0.0f) << "hidden";
    _popup->display();
    step(framesFor(0.6f));
    touchDown(100, 384);  // beside the popup
    step();
    touchMove(100, 484);
    step();
    touchUp(100, 484);
    EXPECT_EQ(scroll(), 0.0f) << "outside";
    // The first finger stays down and still while a second, with id 2, drags over the list.
    // Following any finger would scroll by the second one's 100.
    touchDown(300, 600);
    step();
    touchDown(512, 384, 2);  // a second finger on the list
    step();
    touchMove(512, 484, 2);
    step();
    touchUp(512, 484, 2);
    touchUp(300, 600);
    EXPECT_EQ(scroll(), 0.0f) << "second finger";
    slowDrag(100, 10);
    // Ten moves of 10, of which the first two stay below the threshold of 24; the other eight
    // scroll 80.
    EXPECT_FLOAT_EQ(scroll(), 80.0f) << "the first finger on the popup drags, after the 0.75 UI_U start";
    // One press each from the hidden drag, the touch beside the popup, the two fingers and the
    // last drag. The one that really scrolled is included, so the list does not swallow it.
    EXPECT_EQ(behind, 5);
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);

    // Counted after the test's own listener has been removed, so that the difference of three
    // belongs to the popup alone.
    const size_t listeners = Director::getInstance()->getEventDispatcher()->getListenerCount();
    // Keeps the popup alive after it leaves the scene. The listeners must go because of the
    // removal, not because the nodes are destroyed.
    _popup->retain();
    _scene->removeChild(_popup);
    step();
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getListenerCount(), listeners - 3)
        << "the list's and both buttons' listeners left with the popup";
    // Gives back the retain above; _popup must not be used after this.
    _popup->release();
}

}  // namespace

TEST_F(AchievementsPopupTest, TheAccountsValuesFromOtherDevicesRaiseTheRowsTheyAreHigherIn) {
    Player::getInstance()->setAchievementStep("leggie", 1000);
    Player::getInstance()->setAchievementStep("pinkie", 250);
    Player::getInstance()->setNumWonMultiplayerBattles(3);
    addPopup();
    // Another device got further with pinkies and two-player wins, not with leggies; bombs were
    // met there only and stay out of this device's list. A malformed line is left out.
    _popup->showAccountValues(
        "200_leggie_kills\t400\n1000_pinkie_kills\t1300\n25_mp_games\t30\n200_bomb_kills\t9\nbroken\n500_"
        "kills\tx\n",
        false);
    step(framesFor(0.6f));
    EXPECT_TRUE(_popup->isShown());
    // A row that does not exist gives "missing" instead of a null access; the check for bomb
    // relies on this.
    const auto progress = [this](const std::string& row) {
        auto* label = dynamic_cast<vorn::Text*>(part(AchievementsPopup::progressName(row)));
        return label ? label->getText() : std::string("missing");
    };
    EXPECT_EQ(progress("leggie"), "1000/5000");
    EXPECT_EQ(progress("pinkie"), "1300/5000");
    EXPECT_NE(part(AchievementsPopup::starName("pinkie", 1)), nullptr) << "the silver star of 1000";
    EXPECT_EQ(progress("mp_games"), "30/100");
    EXPECT_EQ(progress("bomb"), "missing");
    EXPECT_FALSE(_popup->getChildByName("achievements_offline")->isVisible());

    // The account's values were only for display: with an empty list pinkie falls back to the
    // profile's 250. The flag switches the offline note on, and both take effect without a frame
    // in between.
    _popup->showAccountValues("", true);
    EXPECT_EQ(progress("pinkie"), "250/5000");
    EXPECT_TRUE(_popup->getChildByName("achievements_offline")->isVisible());
}
