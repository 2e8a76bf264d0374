// The title screen on the real engine headless: layout, motion, transitions, taps, keys and links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "MenuSceneTestSupport.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/View.h"
#include "engine/base/FileUtils.h"
#include "player/Player.h"
#include "scenes/common/GameSettings.h"
#include "scenes/common/MemoryHelper.h"
#include "scenes/common/SceneDirectory.h"
#include "scenes/common/SettingsPopup.h"
#include "scenes/menu/MenuScene.h"
#include "sound/SoundEngine.h"
#include "support/BuiltAtlases.h"
#include "support/DesignTouches.h"
#include "support/RecordingAudioEngine.h"
#include "support/RecordingHost.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"

using engine::Director;
using engine::Node;
using engine::Vec2;

namespace {

using menu_test::HEIGHT;
// One frame at 60 per second. Each wait in these tests is a whole number of these frames, so a run
// depends on no real clock.
constexpr float STEP = 1.0f / 60.0f;
// Each name serves as child name, as key of the menu's layer map and, after "intro/", as sprite
// frame name. The first three hang from the background's root, the three "bg_element" ones from
// bg_front.
const char* const LAYER_NAMES[] = {"bg_back",         "bg_mid",         "bg_front",
                                   "bg_element_back", "bg_element_mid", "bg_element_front"};

// The scenes the menu leads to, as plain scenes carrying their name.
void registerStandInScene(const std::string& name) {
    SceneDirectory::Entry entry;
    // The name is captured by value because the directory keeps this function after
    // registerStandInScene has returned. The scene carries the name so that runningSceneName() can
    // tell where a tap has led.
    entry.create = [name] {
        engine::Scene* scene = engine::Scene::create();
        scene->setName(name);
        return scene;
    };
    entry.createAndPlaceBackground = [] { return Node::create(); };
    SceneDirectory::registerScene(name, std::move(entry));
}

// Director, Player, SoundEngine, SceneDirectory and the screen globals are process-wide, so the
// fixture resets them both before and after each test. A test normally calls enterMenu() and then
// moves time on with step(), tap() and releaseKey(); the Recording members hold what the menu
// asked of the host and the audio engine.
class MenuSceneTest : public ::testing::Test {
protected:
    // Frames are loaded once for the whole suite. Where the art has not been built, plain frames
    // of fixed size take its place, which is enough because the tests work out their expected
    // sizes from the sprites they find.
    static void SetUpTestSuite() {
        if (menu_test::ATLASES.areBuilt()) {
            menu_test::ATLASES.load();
            return;
        }
        for (const char* name : LAYER_NAMES) addStandInFrame(std::string("intro/") + name, 1200, 700);
        addStandInFrame("ui/logo", 640, 320);
    }
    static void TearDownTestSuite() {
        menu_test::ATLASES.unload();
        for (const char* name : LAYER_NAMES) {
            engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName(std::string("intro/") + name);
        }
        engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("ui/logo");
    }

    // The purge comes first because setUpScreen() configures the view of the current Director; in
    // the other order the settings would go to the one being dropped.
    void SetUp() override {
        Director::purge();
        menu_test::setUpScreen();
        Player::destroyInstance();
        SoundEngine::deinit();
        SceneDirectory::clear();
        SceneDirectory::registerSceneClass<MenuScene>("menu");
        registerStandInScene("battle");
        registerStandInScene("shop");
        // The result is dropped on purpose: reading takes the flag, so a report left by an earlier
        // test cannot reach this one.
        MemoryHelper::readLowMemoryFlag();
    }
    // The link addresses and the texts are static state as well, and would otherwise carry over
    // into the next test.
    void TearDown() override {
        MenuScene::setLinkAddresses(MenuLinkAddresses());
        SceneDirectory::clear();
        SoundEngine::deinit();
        Player::destroyInstance();
        Director::purge();
        LOCALE.clear();
    }

    // Runs the whole engine loop with a fixed time step, so actions, schedulers, input and scene
    // changes advance together.
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(STEP);
    }
    // Rounds instead of truncating, since the float division may land just under a whole number.
    // 0.15 s gives 9 frames and 2.25 s gives 135.
    static int framesFor(float seconds) { return static_cast<int>(std::lround(seconds / STEP)); }
    // Null while any other kind of scene is running, which makes it usable as a loop condition as
    // well as a getter.
    static MenuScene* runningMenu() {
        return dynamic_cast<MenuScene*>(Director::getInstance()->getRunningScene());
    }
    static std::string runningSceneName() { return Director::getInstance()->getRunningScene()->getName(); }

    // Comes to the menu the way the game does: through the transition from another scene. The
    // menu has just entered when this returns.
    static MenuScene* enterMenu() {
        // An empty scene runs for one frame first, so that the transition has something to leave.
        Director::getInstance()->runWithScene(engine::Scene::create());
        step();
        Util::replaceSceneWithTransition(nullptr, "menu");
        // Stops at the first frame in which the menu is the running scene, so times in the tests
        // count from its entry. After 120 frames, or 2 s, it gives up and returns null, which is
        // why callers assert on the result.
        for (int i = 0; i < 120 && !runningMenu(); ++i) step();
        return runningMenu();
    }
    // Finger down and up at a design point; the frame's y axis points down.
    static void tap(float x, float y, intptr_t finger = 1) {
        touchDown(x, y, finger);
        step();
        touchUp(x, y, finger);
        step();
    }
    // Press and release both arrive before the next frame runs, so a key costs one frame where a
    // tap costs two.
    static void releaseKey(engine::KeyCode key) {
        Director::getInstance()->getView()->handleKey(key, true);
        Director::getInstance()->getView()->handleKey(key, false);
        step();
    }
    // A store file whose digest does not match, opened as the next start would.
    void corruptStore() {
        engine::VariantMap entries;
        entries["max_level"] = engine::Variant(7);
        // Writes straight to the store's file and so bypasses the storage code that would add a
        // matching digest.
        ASSERT_TRUE(
            engine::FileUtils::getInstance()->writeValueMapToFile(entries, _store.storeFile().string()));
        _store.reopen();
        // A failed assertion leaves just this helper; the calling test would go on.
        ASSERT_TRUE(vorn::Storage::isCorrupted());
        // The player is dropped so that the next getInstance() starts from the corrupted store and
        // not from values read earlier.
        Player::destroyInstance();
    }

    // Members are built before SetUp and destroyed after TearDown, so the store, host and audio
    // engine are still there while the scene and the sound engine are taken down.
    TemporaryStore _store;
    RecordingHost _host;
    RecordingAudioEngine _audio;
};

// Builds the background through the static function, without a menu around it, as a transition
// does when it needs only the picture.
TEST_F(MenuSceneTest, BackgroundLayersFollowTheLayoutFormulas) {
    Node* root = MenuScene::createAndPlaceBackground();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 3u);
    Node* front = root->getChildByName("bg_front");
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->getChildrenCount(), 3u);

    for (const char* name : LAYER_NAMES) {
        SCOPED_TRACE(name);
        // A starts-with test: rfind with position 0 can match only at the beginning.
        // "bg_element_mid" gives true, "bg_mid" gives false, and the result picks the parent to
        // search.
        const bool onFront = std::string(name).rfind("bg_element", 0) == 0;
        Node* layer = (onFront ? front : root)->getChildByName(name);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(
            static_cast<engine::Sprite*>(layer)->getSpriteFrame(),
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(std::string("intro/") + name));
        EXPECT_EQ(layer->getNumberOfRunningActions(), 0u) << "the transition picture does not move";
        const float worldHeight = vorn::getNodeWorldHeight(layer);
        // The elements keep a scale of 1 because they inherit the scale of bg_front. Their
        // positions are local to it and are converted to world space before they are compared with
        // screen coordinates.
        if (onFront) {
            EXPECT_FLOAT_EQ(layer->getScale(), 1.0f);
            const Vec2 world = front->convertToWorldSpace(layer->getPosition());
            EXPECT_NEAR(world.x, 512.0f, 1e-2f);
            EXPECT_NEAR(world.y, worldHeight / 2 - 10.0f, 1e-2f);
            continue;
        }
        EXPECT_FLOAT_EQ(layer->getScale(), 1064.0f / layer->getContentSize().width) << "W + 4 U wide";
        EXPECT_FLOAT_EQ(layer->getPositionX(), 512.0f);
        // The front layer is placed from the bottom edge and the other two from the middle of the
        // screen. At a height of 620.7 that gives 300.3 for bg_front and 384 - 44.2 = 339.8 for
        // the others.
        const float y = std::string(name) == "bg_front" ? worldHeight / 2 - 10.0f
                                                        : 384.0f + 0.3f * (worldHeight - 768.0f);
        EXPECT_NEAR(layer->getPositionY(), y, 1e-3f);
    }
}

TEST_F(MenuSceneTest, LogoInvitationAndLinksArePlacedForTheScreen) {
    // The menu is created but not run, so these are the resting positions before any action has
    // moved or faded anything.
    MenuScene* menu = MenuScene::create();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getLayers().size(), 6u);
    for (const char* name : LAYER_NAMES) EXPECT_EQ(menu->getLayers().at(name)->getName(), name);
    EXPECT_NE(menu->getChildByName(MenuScene::BACKGROUND_NAME), nullptr);

    Node* holder = menu->getChildByName(MenuScene::LOGO_NAME);
    ASSERT_EQ(holder, menu->getLogoHolder());
    ASSERT_NE(holder, nullptr);
    // The entering transition fades the holder; without cascading, the logo sprite two levels
    // below would stay opaque.
    EXPECT_TRUE(holder->isCascadeOpacityEnabled());
    auto* logo = static_cast<engine::Sprite*>(holder->getChildren().at(0)->getChildren().at(0));
    const engine::Size logoSize = logo->getContentSize();
    const float logoScale = std::min(0.425f * 1024 / logoSize.width, 0.35f * 768 / logoSize.height);
    EXPECT_FLOAT_EQ(logo->getScale(), logoScale);
    EXPECT_NEAR(holder->getPositionX(), 0.6f * logoSize.width * logoScale, 1e-3f);
    EXPECT_NEAR(holder->getPositionY(), 768 - 0.7f * logoSize.height * logoScale, 1e-3f);

    vorn::Text* label = menu->getStartLabel();
    ASSERT_EQ(menu->getChildByName(MenuScene::START_LABEL_NAME), label);
    EXPECT_EQ(label->getText(), "Tap to start");
    EXPECT_EQ(label->getPosition(), Vec2(512, 384));

    // Three slots of 1024 / 3 = 341 along the bottom, each 2 UI_U high.
    const std::vector<std::pair<std::string, std::string>> links = {
        {"general_terms", "Terms"}, {"legal", "Legal notice"}, {"privacy", "Privacy"}};
    ASSERT_EQ(menu->getLinks().size(), links.size());
    for (size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(links[i].first);
        vorn::Button* link = menu->getLinks().at(links[i].first);
        EXPECT_EQ(menu->getChildByName(links[i].first), link);
        EXPECT_EQ(link->getContentSize(), engine::Size(341, 64));
        // The product is divided as integers, so the slots begin at 0, 341 and 682 and their
        // centres lie at 170.5, 511.5 and 852.5. The tests that tap links aim at these points.
        EXPECT_EQ(link->getPosition(), Vec2(static_cast<float>(i * 1024 / 3) + 170.5f, 32));
        auto* text = static_cast<vorn::Text*>(link->getContent()->getChildren().at(0));
        EXPECT_EQ(text->getText(), links[i].second);
        // The limit is 307.2 for a slot of a third of 1024. A longer text is shrunk to it, while a
        // short one is not enlarged, as the next check shows.
        EXPECT_LE(vorn::getNodeWorldWidth(text), 0.9f * 1024 / 3 + 1e-3f) << "fits its slot";
        EXPECT_LE(text->getScale(), 1.0f);
    }
}

TEST_F(MenuSceneTest, NearerLayersSwingAgainstTheBackLayerAndElementsBob) {
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    const auto& layers = menu->getLayers();
    const Vec2 backStart = layers.at("bg_back")->getPosition();
    const Vec2 midStart = layers.at("bg_mid")->getPosition();
    const Vec2 frontStart = layers.at("bg_front")->getPosition();
    // The elements are children of bg_front, so these local heights show their own bobbing without
    // the swing of the layer that carries them.
    const float elementStart = layers.at("bg_element_back")->getPositionY();
    const float midElementStart = layers.at("bg_element_mid")->getPositionY();
    float elementHighest = elementStart;
    float midElementLowest = midElementStart;
    float backTravel = 0.0f;
    for (int frame = 0; frame < framesFor(4.0f); ++frame) {
        step();
        const Vec2 moved = layers.at("bg_back")->getPosition() - backStart;
        backTravel = std::max(backTravel, moved.length());
        const Vec2 mid = layers.at("bg_mid")->getPosition();
        const Vec2 front = layers.at("bg_front")->getPosition();
        // Checked in each frame against the back layer's own movement, so the test needs no
        // knowledge of the path. When the back layer is 1 to the right, the middle one is 3 and
        // the front one 6 to the left.
        ASSERT_NEAR(mid.x, midStart.x - 3 * moved.x, 1e-2f) << "frame " << frame;
        ASSERT_NEAR(mid.y, midStart.y - 3 * moved.y, 1e-2f) << "frame " << frame;
        ASSERT_NEAR(front.x, frontStart.x - 6 * moved.x, 1e-2f) << "frame " << frame;
        ASSERT_NEAR(front.y, frontStart.y - 6 * moved.y, 1e-2f) << "frame " << frame;
        elementHighest = std::max(elementHighest, layers.at("bg_element_back")->getPositionY());
        midElementLowest = std::min(midElementLowest, layers.at("bg_element_mid")->getPositionY());
    }
    EXPECT_GT(backTravel, 0.2f) << "the back layer hovers";
    // The bound is 4 design units, with U = 10.
    EXPECT_LT(backTravel, 0.2f * 10 * 2.0f) << "by a fraction of U";
    EXPECT_NEAR(elementHighest - elementStart, 10.0f, 0.1f) << "up by U in 2 s and back";
    // After 4 s the back element has gone up and come down again. The middle one takes 3.2 s for
    // the way down alone and is still returning, so only its lowest point is checked.
    EXPECT_NEAR(layers.at("bg_element_back")->getPositionY(), elementStart, 0.1f);
    EXPECT_NEAR(midElementLowest - midElementStart, -7.0f, 0.1f) << "down by 0.7 U in 3.2 s";
}

TEST_F(MenuSceneTest, EnteringTransitionSwingsTheLogoInAndFadesTheRestIn) {
    // Draws the same three numbers that the menu will draw: the direction, then the sizes of the
    // two swings. lrand48() returns 31 bits, and the factor brings them to the range from 0 to 1.
    srand48(21);
    const float u0 = static_cast<float>(lrand48()) * 0x1p-31f;
    const float u1 = static_cast<float>(lrand48()) * 0x1p-31f;
    const float u2 = static_cast<float>(lrand48()) * 0x1p-31f;
    // Each swing is between 1 and 6 degrees, and the second goes against the first. Draws of 0.7,
    // 0.4 and 0.2 give 3 and -2 degrees.
    const float first = (u0 > 0.5f ? 1.0f : -1.0f) * (1 + 5 * u1);
    const float second = (first > 0 ? -1.0f : 1.0f) * (1 + 5 * u2);
    // Seeds again so that the menu gets the numbers just predicted. Any new random draw on the way
    // into the menu ahead of the logo's would shift them and break the expected angles.
    srand48(21);
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    Node* holder = menu->getLogoHolder();
    vorn::Text* label = menu->getStartLabel();
    const auto& links = menu->getLinks();
    EXPECT_LT(holder->getScale(), 0.55f);
    EXPECT_LT(holder->getOpacity(), 20);
    EXPECT_EQ(label->getOpacity(), 0);

    float largestScale = 0.0f;
    float rotationTowardsFirst = 0.0f;
    float rotationTowardsSecond = 0.0f;
    for (int frame = 1; frame <= framesFor(6.5f); ++frame) {
        step();
        largestScale = std::max(largestScale, holder->getScale());
        // The first swing has its peak within 2.1 s and the second one later. Multiplying by the
        // direction makes either peak positive, so one max() serves whichever way the logo turns.
        if (frame <= framesFor(2.1f)) {
            rotationTowardsFirst =
                std::max(rotationTowardsFirst, holder->getRotation() * (first > 0 ? 1 : -1));
        } else {
            rotationTowardsSecond =
                std::max(rotationTowardsSecond, holder->getRotation() * (first > 0 ? -1 : 1));
        }
        // The links fade in one after another, so at 1 s they are at different stages.
        if (frame == framesFor(1.0f)) {
            EXPECT_GT(links.at("general_terms")->getOpacity(), links.at("legal")->getOpacity());
            EXPECT_EQ(links.at("privacy")->getOpacity(), 0) << "the last link starts at 1.1 s";
            EXPECT_GT(label->getOpacity(), 0);
        }
        // The invitation reaches 160 and then pulses; 0.75 s later it is down to 80. The tolerance
        // of 2 allows for rounding and for a frame's difference.
        if (frame == framesFor(1.5f)) {
            EXPECT_NEAR(label->getOpacity(), 160, 2);
        }
        if (frame == framesFor(2.25f)) {
            EXPECT_NEAR(label->getOpacity(), 80, 2) << "pulses down";
        }
        if (frame == framesFor(2.6f)) {
            for (const auto& [name, link] : links) EXPECT_EQ(link->getOpacity(), 160) << name;
        }
    }
    // The logo grows past its final size to 1.15 before settling at 1.
    EXPECT_NEAR(largestScale, 1.15f, 2e-3f);
    EXPECT_NEAR(rotationTowardsFirst, std::abs(first), 0.05f);
    EXPECT_NEAR(rotationTowardsSecond, std::abs(second), 0.05f);
    EXPECT_FLOAT_EQ(holder->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(holder->getRotation(), 0.0f);
    EXPECT_EQ(holder->getOpacity(), 255);
}

// musicStops tells whether the menu music is gone from the running sounds soon after leaving has
// begun.
struct TapCase {
    int maxLevel;
    const char* target;
    bool musicStops;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TapCase.
// Without it a failure would print the bytes of the struct.
void PrintTo(const TapCase& c, std::ostream* out) {
    *out << "max level " << c.maxLevel << " -> " << c.target;
}

class MenuSceneTapTest : public MenuSceneTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(MenuSceneTapTest, OnlyAFirstFingerAfterTheInputDelayStartsTheGame) {
    const TapCase& c = GetParam();
    // Set before the menu is entered, so the level is in place from the start.
    Player::getInstance()->setMaxLevel(c.maxLevel);
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(SoundEngine::getRunningMusicFile(), "music_menu");
    EXPECT_EQ(_audio.music, "sfx/music_menu.ogg");
    // Kept so that the check after the tap looks for this very sound and not merely for some
    // music.
    const int musicId = SoundEngine::getRunningMusicId();

    // Nine frames, two for the tap and three more make 14, or about 0.23 s, which is still inside
    // the delay. The next nine bring the total to 23 frames, or 0.38 s, and so past it.
    step(framesFor(0.15f));
    tap(300, 500);
    step(framesFor(0.05f));
    EXPECT_FALSE(Util::isReplacingScene()) << "a tap in the first 0.3 s does nothing";

    step(framesFor(0.15f));
    touchDown(300, 500, 1);
    step();
    touchDown(700, 500, 2);  // a second finger while the first is down
    step();
    touchUp(700, 500, 2);
    step();
    EXPECT_FALSE(Util::isReplacingScene()) << "the second finger does not start the game";
    // Lifting the first finger is what starts the game, even though another finger has come and
    // gone in the meantime.
    touchUp(300, 500, 1);
    step();
    EXPECT_TRUE(Util::isReplacingScene());

    step(framesFor(0.35f));
    EXPECT_EQ(menu->getStartLabel()->getOpacity(), 0) << "the leaving transition fades the invitation";
    const auto& sounds = SoundEngine::getRunningSounds();
    const bool musicTracked = std::any_of(
        sounds.begin(), sounds.end(), [musicId](const SoundEngine::SoundData& s) { return s.id == musicId; });
    EXPECT_EQ(musicTracked, !c.musicStops);
    // Waits at most one more second for the menu to be replaced, then compares the name of
    // whatever runs.
    for (int i = 0; i < 60 && runningMenu(); ++i) step();
    EXPECT_EQ(runningSceneName(), c.target);
}

// Level 1 is a new player and 2 the lowest level of a returning one. The level is part of the test
// name because two cases share the target "shop" and names must be unique.
INSTANTIATE_TEST_SUITE_P(NewAndReturningPlayers, MenuSceneTapTest,
                         ::testing::Values(TapCase{1, "battle", true}, TapCase{2, "shop", false},
                                           TapCase{40, "shop", false}),
                         [](const auto& info) {
                             return std::string(info.param.target) + std::to_string(info.param.maxLevel);
                         });

TEST_F(MenuSceneTest, BackKeyQuitsAfterTheInputDelayAndLeavingDropsTheListeners) {
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    // The key arrives after 12 frames, or 0.2 s. Its own frame and the six that follow bring the
    // time to 19 frames, just past 0.3 s.
    step(framesFor(0.2f));
    releaseKey(engine::KeyCode::KEY_BACK);
    EXPECT_FALSE(Director::getInstance()->isEnding()) << "a key in the first 0.3 s does nothing";
    step(framesFor(0.1f));
    releaseKey(engine::KeyCode::KEY_SPACE);
    EXPECT_FALSE(Director::getInstance()->isEnding());
    releaseKey(engine::KeyCode::KEY_BACK);
    EXPECT_TRUE(Director::getInstance()->isEnding());

    MemoryHelper::setLowMemoryFlag();
    step(framesFor(0.55f));
    EXPECT_FALSE(MemoryHelper::readLowMemoryFlag()) << "the menu consumed the report";

    // Once an empty scene has taken over, nothing else in the test listens, so a count above zero
    // means that a listener outlived the menu.
    Director::getInstance()->replaceScene(engine::Scene::create());
    step(2);
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getListenerCount(), 0u);
}

TEST_F(MenuSceneTest, OnADesktopQuittingAsksTheHostAndTheCornerHasAQuitButton) {
    // Set before the menu is entered, so that it is built for such a host.
    _host.asksBeforeQuitting = true;
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    step(framesFor(2.5f));
    releaseKey(engine::KeyCode::KEY_BACK);
    EXPECT_EQ(_host.callsOf("confirmQuit").size(), 1u);
    EXPECT_FALSE(Director::getInstance()->isEnding()) << "the host asks first";

    ASSERT_EQ(menu->getCornerButtons().size(), 2u) << "quit, and settings beside it";
    vorn::Button* quit = menu->getCornerButtons().front();
    EXPECT_EQ(quit->getName(), MenuScene::QUIT_BUTTON_NAME);
    EXPECT_LT(menu->getCornerButtons().back()->getPositionX(), quit->getPositionX()) << "quit in the corner";
    // A button's position is local to its parent, so it is converted to world space before it is
    // used as a tap point.
    const engine::Vec2 centre = quit->getParent()->convertToWorldSpace(quit->getPosition());
    EXPECT_GT(centre.y, 0.8f * static_cast<float>(SCREEN_HEIGHT)) << "in the top corner";
    tap(centre.x, centre.y);
    EXPECT_EQ(_host.callsOf("confirmQuit").size(), 2u);
    EXPECT_FALSE(Util::isReplacingScene()) << "the button swallows its tap";
}

// The first node of that name below node, depth first.
engine::Node* findNamed(engine::Node* node, const std::string& name) {
    // The starting node counts too, and a parent wins over a descendant of the same name. Null
    // means that the whole subtree has no match.
    if (node->getName() == name) return node;
    for (engine::Node* child : node->getChildren())
        if (engine::Node* found = findNamed(child, name)) return found;
    return nullptr;
}

TEST_F(MenuSceneTest, TheSettingsChangeVolumesFullscreenAndLanguageAtOnceAndKeepThem) {
    std::vector<bool> fullscreenRequests;
    // Plays the part of the window: it records the request and reports the new state back to the
    // view. It holds a reference to the local vector, so it is removed again at the end of the
    // test.
    Director::getInstance()->getView()->setFullscreenHandler([&](bool on) {
        fullscreenRequests.push_back(on);
        Director::getInstance()->getView()->noteFullscreen(on);
    });
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    step(framesFor(2.5f));
    auto tapNamed = [&](const std::string& name) {
        engine::Node* node = findNamed(Director::getInstance()->getRunningScene(), name);
        // A failed assertion returns from the lambda alone, without tapping; the test itself goes
        // on.
        ASSERT_NE(node, nullptr) << name;
        const engine::Vec2 centre = node->getParent()->convertToWorldSpace(node->getPosition());
        tap(centre.x, centre.y);
    };
    tapNamed(MenuScene::SETTINGS_BUTTON_NAME);
    ASSERT_TRUE(menu->getSettingsPopup()->isShown());
    tapNamed("settings_music_down");
    tapNamed("settings_music_down");
    tapNamed("settings_sound_up");  // at the top already
    tapNamed("settings_fullscreen");
    EXPECT_EQ(fullscreenRequests, std::vector<bool>{true});
    // Read from the store and not from the popup, which shows that the changes were saved without
    // the popup being closed. Two steps down leave the music at 0.8, while the step up leaves the
    // sound at its maximum.
    const GameSettings kept = GameSettings::load();
    EXPECT_FLOAT_EQ(kept.musicVolume, 0.8f);
    EXPECT_FLOAT_EQ(kept.soundVolume, 1.0f);
    EXPECT_EQ(kept.language, GameSettings::SYSTEM_LANGUAGE) << "the system's language by default";
    EXPECT_FALSE(Util::isReplacingScene()) << "taps on the popup do not start the game";

    // The back key closes the popup and nothing else.
    releaseKey(engine::KeyCode::KEY_BACK);
    EXPECT_FALSE(menu->getSettingsPopup()->isShown());
    EXPECT_FALSE(Director::getInstance()->isEnding());
    EXPECT_TRUE(_host.callsOf("confirmQuit").empty());

    // A language chosen is kept, and the title builds itself again to speak it.
    tapNamed(MenuScene::SETTINGS_BUTTON_NAME);
    tapNamed("settings_language");
    EXPECT_EQ(GameSettings::load().language, "en");
    EXPECT_TRUE(Util::isReplacingScene());
    Director::getInstance()->getView()->setFullscreenHandler(nullptr);
}

TEST_F(MenuSceneTest, LinksOpenTheirConfiguredPagesWithoutStartingTheGame) {
    MenuLinkAddresses addresses;
    addresses.generalTerms = "https://terms.test/";
    addresses.legal = "https://legal.test/";
    addresses.privacy = "https://privacy.test/";
    // The addresses are static and are given before the menu is entered. TearDown puts the empty
    // ones back.
    MenuScene::setLinkAddresses(addresses);
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    step(framesFor(2.5f));
    vorn::Button* legal = menu->getLinks().at("legal");
    ASSERT_EQ(legal->getOpacity(), 160);

    touchDown(511, 32, 1);
    step();
    EXPECT_EQ(legal->getOpacity(), 220) << "hover";
    touchUp(511, 32, 1);
    step();
    EXPECT_EQ(legal->getOpacity(), 160);
    // The touch zone reaches above the 64 high button: y = 100 still hits the link, while y = 140
    // further down falls through to the scene.
    tap(170, 100);  // above the label, still inside the touch zone
    tap(853, 10);
    // Comparing the whole list checks the order and also that each tap opened one page.
    EXPECT_EQ(_host.callsOf("openUrl"), (std::vector<HostCall>{{"openUrl", {"https://legal.test/"}},
                                                               {"openUrl", {"https://terms.test/"}},
                                                               {"openUrl", {"https://privacy.test/"}}}));
    EXPECT_FALSE(Util::isReplacingScene()) << "a link swallows its tap";

    tap(170, 140);  // above the touch zone: the scene's own tap
    EXPECT_TRUE(Util::isReplacingScene());
    EXPECT_EQ(_host.callsOf("openUrl").size(), 3u);
}

TEST_F(MenuSceneTest, CorruptedStoreRefusesTapsAndLinks) {
    // Has to come before enterMenu(), so that the menu meets the corrupted store from its first
    // frame.
    corruptStore();
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    step(framesFor(2.5f));
    tap(511, 32);
    tap(512, 500);
    // One more second gives a wrongly started transition time to show.
    step(framesFor(1.0f));
    EXPECT_TRUE(_host.callsOf("openUrl").empty());
    EXPECT_FALSE(Util::isReplacingScene());
    // The same object is still running, so the menu was not rebuilt either.
    EXPECT_EQ(runningMenu(), menu);
    releaseKey(engine::KeyCode::KEY_BACK);
    EXPECT_TRUE(Director::getInstance()->isEnding()) << "quitting stays possible";
}

}  // namespace
