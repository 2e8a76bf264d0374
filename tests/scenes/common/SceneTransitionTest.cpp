// The scene transition on the real engine headless: input freeze, fade-in, atlas loading, the new scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/base/RefPtr.h"
#include "scenes/common/SceneUtil.h"
#include "sound/SoundEngine.h"
#include "support/GameSceneTestSupport.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"

using engine::Director;
using engine::Node;

namespace {

// Takes the game from one scene to the next through Util::replaceSceneWithTransition and watches
// the old scene while that happens. The fixture writes the progress bar frames and two atlas
// groups, and its transition helper records bar fillings and loader frames until the new scene
// reports its entry. A transition runs its preparation, freezes input, fades a background in,
// loads the target's atlases if it has any and then replaces the scene. Old scene and background
// are held by references because they are still examined after the change.
constexpr float EPS = 1e-4f;

// What a test saw of one transition, frame by frame.
struct Observed {
    std::vector<float> progress;  // the bar's filling each time it changed
    int loaderFrames = 0;         // frames in which the atlas loader ran
    // Starts true and is combined with every frame's answer, so a single frame with the flag down
    // leaves it false.
    bool replacingBeforeEntry = true;
};

class SceneTransitionTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        writeProgressBarFrames();
        writeGroup("shop", 4);
        writeGroup("battle", 5);
        Director::getInstance()->runWithScene(engine::Scene::create());
        step();
    }

    // Runs a transition to its end and one frame more, so that the new scene is the running one.
    Observed transition(const std::string& name, const std::function<void()>& preparation = {}) {
        // The list still holds the entry from the previous transition, which would end the wait
        // below at once.
        enteredScenes().clear();
        const engine::RefPtr<engine::Scene> oldScene(Director::getInstance()->getRunningScene());
        Util::replaceSceneWithTransition(preparation, name);
        const engine::RefPtr<Node> background(
            oldScene->getChildByName(Util::SCENE_TRANSITION_BACKGROUND_NAME));
        Observed seen;
        // No background means the transition was refused; the caller gets the default values.
        if (!background) return seen;
        for (int frame = 0; frame < 200 && enteredScenes().empty(); ++frame) {
            // Asked before the step, because the loader is no longer scheduled after its last
            // frame and that frame would be missed.
            const bool loading = oldScene->isScheduled(MemoryHelper::LOAD_TEXTURES_KEY);
            seen.replacingBeforeEntry = seen.replacingBeforeEntry && Util::isReplacingScene();
            step();
            if (loading) ++seen.loaderFrames;
            if (Node* bar = background->getChildByName("progressBar")) {
                const float filling = bar->getChildByName("filling")->getScaleX();
                // A filling is stored only when it differs from the last one, so a bar that stands
                // still for several frames counts once.
                if (seen.progress.empty() || seen.progress.back() != filling)
                    seen.progress.push_back(filling);
            }
        }
        EXPECT_EQ(background->getParent(), nullptr) << "the background stays on the old scene";
        step();
        EXPECT_NE(Director::getInstance()->getRunningScene(), oldScene.get());
        EXPECT_FALSE(Util::isReplacingScene());
        return seen;
    }

    // Adds one touch and one keyboard listener, giving the dispatcher something to lose when input
    // is frozen. Returns the count, so callers can confirm that they start from exactly two.
    static size_t addListeners() {
        auto* touch = engine::EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
        auto* keyboard = engine::EventListenerKeyboard::create();
        keyboard->onKeyReleased = [](engine::KeyCode, engine::Event*) {};
        engine::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
        dispatcher->addEventListenerWithFixedPriority(touch, 1);
        dispatcher->addEventListenerWithFixedPriority(keyboard, 1);
        return dispatcher->getListenerCount();
    }
};

TEST_F(SceneTransitionTest, MenuFreezesInputFadesTheBackgroundInAndEntersAfterSevenTenths) {
    ASSERT_EQ(addListeners(), 2u);
    SoundEngine::playSound("music_menu", true, true, false);
    SoundEngine::playSound("button", false, false, false);
    bool prepared = false;
    const engine::RefPtr<engine::Scene> oldScene(Director::getInstance()->getRunningScene());

    Util::replaceSceneWithTransition([&] { prepared = true; }, "menu");
    // The preparation runs inside the call, before any frame is stepped, and the listeners are
    // gone by the time it returns.
    EXPECT_TRUE(prepared);
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getListenerCount(), 0u);
    EXPECT_TRUE(Util::isReplacingScene());
    const engine::RefPtr<Node> background(oldScene->getChildByName(Util::SCENE_TRANSITION_BACKGROUND_NAME));
    ASSERT_TRUE(background);
    EXPECT_EQ(background->getOpacity(), 0);
    // Drawn above the old scene in its own tree order, parent first.
    std::vector<float> orders;
    vorn::traverseNodeDescendants(
        background.get(),
        [&](Node* node) {
            // Opacity has to cascade at each level, or the fade on the background would not reach
            // the nodes below it.
            EXPECT_TRUE(node->isCascadeOpacityEnabled());
            orders.push_back(node->getGlobalZOrder());
        },
        true, true);
    EXPECT_EQ(orders, (std::vector<float>{1, 2, 3, 4}));
    ASSERT_EQ(background->getChildren().at(0)->getChildren().size(), 1u);

    // The fade's first frame takes no time.
    std::vector<uint8_t> opacity;
    int frames = 0;
    // The displayed opacity of the deepest node includes that of its parents, so it shows the fade
    // as it appears on screen.
    const Node* innermost = background->getChildren().at(0)->getChildren().at(0);
    while (enteredScenes().empty() && frames < 100) {
        step();
        ++frames;
        opacity.push_back(innermost->getDisplayedOpacity());
        if (frames == 20) {
            EXPECT_EQ(_audio.playingEffects.size(), 1u) << "sounds stop only after the fade";
        }
    }
    EXPECT_EQ(enteredScenes(), (std::vector<std::string>{"menu"}));
    // One frame is taken off because the fade's first frame takes no time. The tolerance of one
    // and a half frames covers rounding to whole frames.
    EXPECT_NEAR(static_cast<float>(frames - 1) * STEP, 0.7f, 1.5f * STEP);
    // Nothing for 0.3 s, then a rising fade that is complete before the scene changes.
    EXPECT_EQ(opacity.at(9), 0);
    EXPECT_GT(opacity.at(14), 64);
    EXPECT_LT(opacity.at(14), 192);
    // The last sample belongs to the frame in which the new scene entered; the one before it must
    // already be fully opaque so that the change is hidden.
    EXPECT_EQ(opacity.at(static_cast<size_t>(frames) - 2), 255);
    EXPECT_TRUE(std::is_sorted(opacity.begin(), opacity.end()));
    // Effects stop, the music plays on.
    EXPECT_TRUE(_audio.playingEffects.empty());
    EXPECT_TRUE(_audio.musicPlaying);

    step();
    EXPECT_EQ(background->getParent(), nullptr);
    EXPECT_NE(dynamic_cast<MenuTestScene*>(Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_FALSE(Util::isReplacingScene());
}

TEST_F(SceneTransitionTest, AtlasesLoadOnePerFrameBehindABarThatOnlyNewAtlasesShow) {
    const struct {
        const char* name;
        int atlases;
        std::vector<float> progress;
        const char* entered;
    } cases[] = {{"shop", 4, {1.0f / 3, 2.0f / 3, 1.0f}, "atlases 4"},
                 {"battle", 5, {0.25f, 0.5f, 0.75f, 1.0f}, "atlases 5"}};
    // Four atlases fill the bar in thirds and five in quarters. The report for the last atlas is
    // above 1 and never appears as a filling, so there is one value fewer than there are atlases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Observed first = transition(c.name);
        EXPECT_EQ(enteredScenes(), (std::vector<std::string>{c.entered}));
        EXPECT_EQ(first.loaderFrames, c.atlases);
        ASSERT_EQ(first.progress.size(), c.progress.size());
        for (size_t i = 0; i < c.progress.size(); ++i) EXPECT_NEAR(first.progress[i], c.progress[i], EPS);
        EXPECT_TRUE(first.replacingBeforeEntry);
        EXPECT_EQ(MemoryHelper::getLoadedTextures(c.name).size(), static_cast<size_t>(c.atlases));

        // Still cached: the same frames of loading, but no bar.
        const Observed cached = transition(c.name);
        // Cached atlases still take one frame each. The bar stays away because nothing is newly
        // loaded.
        EXPECT_EQ(cached.loaderFrames, c.atlases);
        EXPECT_TRUE(cached.progress.empty());

        // After a low-memory unload the bar is back.
        MemoryHelper::unloadSceneTextures(c.name);
        // Unloading empties the cache for this group, so its atlases count as new again and the
        // full row of fillings returns.
        EXPECT_EQ(transition(c.name).progress.size(), c.progress.size());
    }
}

TEST_F(SceneTransitionTest, UnloadingAndReenteringTheBattleKeepsOneCopyOfItsAtlases) {
    transition("battle");
    transition("shop");
    // Both groups are loaded at this point, so these totals are the level that each round must
    // return to.
    const size_t textures = engine::Texture2D::getLiveTextureCount();
    const size_t bytes = engine::Texture2D::getLiveTextureMemorySize();
    // Several rounds are run because a copy left behind each time would add up.
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        // The shop's low-memory answer, then the way back into the battle and out again.
        MemoryHelper::unloadSceneTextures("battle");
        // Five is the size of the battle group. They are freed at once, without a frame in
        // between, so no other holder may remain.
        EXPECT_EQ(engine::Texture2D::getLiveTextureCount(), textures - 5) << "the atlases are freed";
        EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("battle/frame_1"));
        transition("battle");
        EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("battle/frame_1"));
        transition("shop");
        EXPECT_EQ(engine::Texture2D::getLiveTextureCount(), textures);
        EXPECT_EQ(engine::Texture2D::getLiveTextureMemorySize(), bytes);
    }
}

TEST_F(SceneTransitionTest, ProgressBarSitsAtTheBottomCentreOneFifthOfTheWidthWide) {
    const engine::RefPtr<engine::Scene> oldScene(Director::getInstance()->getRunningScene());
    Util::replaceSceneWithTransition({}, "shop");
    const engine::RefPtr<Node> background(oldScene->getChildByName(Util::SCENE_TRANSITION_BACKGROUND_NAME));
    ASSERT_TRUE(background);
    while (!background->getChildByName("progressBar") && enteredScenes().empty()) step();
    Node* bar = background->getChildByName("progressBar");
    ASSERT_NE(bar, nullptr);
    // The background is scaled by 2: the bar compensates, and its place is in the background's space.
    EXPECT_NEAR(bar->getScale(), 1024.0f * 0.2f / 40.0f / 2.0f, EPS);
    // Doubled by the background's scale, 256 becomes 512, the middle of a width of 1024.
    EXPECT_NEAR(bar->getPositionX(), 256.0f, EPS);
    EXPECT_NEAR(bar->getPositionY(), 0.0f, EPS);
    // Measured in world space, where both scales count: 40 * 2.56 * 2 = 204.8, one fifth of 1024.
    EXPECT_NEAR(bar->convertToWorldSpace(engine::Vec2(40.0f, 0.0f)).x - bar->convertToWorldSpace({}).x,
                1024.0f * 0.2f, 0.01f);
    ASSERT_EQ(bar->getChildrenCount(), 3u);
    const Node* filling = bar->getChildByName("filling");
    ASSERT_NE(filling, nullptr);
    // The bar is 40 wide, so -20 is its left edge. With the anchor at x = 0 the filling grows to
    // the right when its x scale rises, and the anchor's y of -1 lifts it by its own height above
    // the bar's position.
    EXPECT_NEAR(filling->getPositionX(), -20.0f, EPS);
    EXPECT_EQ(filling->getAnchorPoint(), engine::Vec2(0.0f, -1.0f));
    std::vector<float> orders;
    for (const Node* child : bar->getChildren()) orders.push_back(child->getGlobalZOrder());
    // These lie above the background's own orders of 1 to 4, so the bar is drawn in front of it.
    EXPECT_EQ(orders, (std::vector<float>{12, 13, 14}));
    EXPECT_EQ(bar->getChildren().at(2)->getAnchorPoint(), engine::Vec2(0.5f, -1.0f));
}

TEST_F(SceneTransitionTest, UnknownScenesAndASecondTransitionAreRefused) {
    ASSERT_EQ(addListeners(), 2u);
    bool prepared = false;
    for (const char* name : {"lobby", ""}) {
        Util::replaceSceneWithTransition([&] { prepared = true; }, name);
        EXPECT_FALSE(prepared) << name;
        EXPECT_FALSE(Util::isReplacingScene()) << name;
        // The name is checked before anything is changed, so a refused call leaves the input
        // working.
        EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getListenerCount(), 2u) << name;
    }

    Util::replaceSceneWithTransition({}, "menu");
    Util::replaceSceneWithTransition([&] { prepared = true; }, "shop");
    EXPECT_FALSE(prepared);
    // The only child is the first transition's background; the refused second call added none.
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildrenCount(), 1u);
    // Long enough for the menu to enter, and for the shop to show up in the list if its request
    // had been kept.
    step(40);
    EXPECT_EQ(enteredScenes(), (std::vector<std::string>{"menu"}));
}

TEST_F(SceneTransitionTest, LockingASubtreeHoldsEachButtonOncePerId) {
    auto button = [] {
        return vorn::Button::create([] {}, Node::create(), vorn::Button::createEmptyPressBehaviour(), 0);
    };
    Node* root = Node::create();
    vorn::Button* outer = button();
    vorn::Button* inner = button();
    Node* plain = Node::create();
    root->addChild(outer);
    root->addChild(plain);
    plain->addChild(inner);
    // Placed under another id beforehand, to show that the calls with id 3 leave it alone.
    inner->lock(5);

    Util::setLockOnAllDescendantButtons(root, true, 3);
    // The second call with the same id adds nothing, so the single unlock below is enough. If
    // locks were counted, the outer button would stay locked.
    Util::setLockOnAllDescendantButtons(root, true, 3);
    EXPECT_TRUE(outer->isLocked());
    Util::setLockOnAllDescendantButtons(root, false, 3);
    EXPECT_FALSE(outer->isLocked());
    EXPECT_TRUE(inner->isLocked()) << "another id keeps its lock";
    Util::setLockOnAllDescendantButtons(inner, false, 5);
    EXPECT_FALSE(inner->isLocked()) << "the node itself is visited";
}

}  // namespace
