// ActionUtil on the real engine headless: every animation runs on a scene and is stepped by frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/ActionEase.h"
#include "engine/ActionTween.h"
#include "engine/Animation.h"
#include "engine/AnimationFrame.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "scenes/common/ActionUtil.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"

using engine::Director;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

namespace {

// Runs the animations of ActionUtil on nodes of a live scene and samples position, scale, opacity
// and rotation at chosen frames. The fixture registers small white sprite frames once for the
// suite, then gives each test a fresh director, a new scene and a screen unit U of 10, which turns
// distances given in U into round numbers. A test starts an action, spends one frame of zero time
// on it and then steps with a fixed time, so a frame count converts directly into seconds. U is
// global and is put back afterwards.
constexpr float STEP = 0.125f;  // exact in binary, so segment ends fall on frames
constexpr float EPS = 1e-3f;

// Adds white frames of the given size under the given names, all from one small texture.
void addFrames(const std::vector<std::string>& names, int width, int height) {
    // Four bytes per pixel, all 255: opaque white.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 255);
    auto* texture = new engine::Texture2D();
    texture->initWithRGBA(pixels.data(), width, height);
    for (const std::string& name : names) {
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(
                texture, engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height))),
            name);
    }
    // Gives up the reference from new; from here on the cached frames keep the texture alive.
    texture->release();
}

class ActionUtilTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::string> glyphs;
        // Character codes of the glyphs the labels need: 37 is the percent sign, 45 the minus, 46
        // the point and 48 to 57 the digits.
        for (int code : {37, 45, 46, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57}) {
            glyphs.push_back("digits/large/" + std::to_string(code));
        }
        addFrames(glyphs, 20, 32);
        addFrames({"ui/coin", "ui/gem"}, 30, 40);
        addFrames({"fx/spark_1", "fx/spark_2", "fx/burst_0", "fx/burst_1", "fx/burst_2"}, 8, 8);
        addFrames({"orc_walk_0", "orc_walk_1", "orc_hit_0", "orc_hit_2"}, 8, 8);
    }
    void SetUp() override {
        // Purging first means no scene or running action of an earlier test is carried over. The
        // frames added for the suite have to outlast this, since they are not added again.
        Director::purge();
        _savedU = U;
        U = 10;
        _scene = engine::Scene::create();
        Director::getInstance()->runWithScene(_scene);
        // The scene becomes the running one in the next main loop pass, so one frame is spent
        // before a test uses it.
        step();
    }
    void TearDown() override {
        U = _savedU;
        Director::purge();
    }
    static void step(int frames = 1, float dt = STEP) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(dt);
    }
    // A newly started action takes its first frame without time (the engine's rule), so timings
    // are counted from the frame after it.
    static void startFrame() { step(1, 0.0f); }
    Node* addNode(float x, float y) {
        Node* node = Node::create();
        node->setPosition(x, y);
        _scene->addChild(node);
        return node;
    }

    engine::Scene* _scene = nullptr;
    int _savedU = 0;
};

TEST_F(ActionUtilTest, DigitRunCountsWithPop) {
    struct Case {
        const char* shown;
        engine::Variant target;
        const char* suffix;
        bool pop;
        const char* key;
        float peak;
        const char* last;
    };
    // The expected peaks follow 1 + difference / 400, capped at 1.25. From 7 to 57 the difference
    // is 50, giving 1.125; from 42 to 50 it is 8, giving 1.02; from 7 to 250 it is 243, which
    // would give about 1.61 and is capped. The key carries the number format, "i" for whole
    // numbers and "f2" for two decimals, and after ">" the suffix if there is one. With two
    // decimals 9.999 is rounded to "10.00".
    const Case cases[] = {
        {"7", engine::Variant(250), "", true, "digits#i", 1.25f, "250"},
        {"7", engine::Variant(57), "", true, "digits#i", 1.125f, "57"},
        {"42%", engine::Variant(50), "%", true, "digits#i>%", 1.02f, "50%"},
        {"", engine::Variant(-3), "", false, "digits#i", 1.0f, "-3"},
        {"1.25", engine::Variant(2.5f), "", true, "digits#f2", 1.003125f, "2.50"},
        {"x", engine::Variant(9.999), "s", false, "digits#f2>s", 1.0f, "10.00s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + std::string(" ") + c.shown);
        vorn::Text* label = vorn::Text::create(c.shown, "digits", 32.0f, engine::Color3B::WHITE, 0.0f);
        _scene->addChild(label);
        engine::FiniteTimeAction* run =
            ActionUtil::createDigitRunAction(label, c.target, c.suffix, c.pop, 0.5f);
        ASSERT_NE(run, nullptr);
        // Without the pop the result is an ease directly around the tween, so the key can be read
        // from it.
        if (!c.pop) {
            auto* ease = dynamic_cast<engine::ActionEase*>(run);
            ASSERT_NE(ease, nullptr);
            auto* tween = dynamic_cast<engine::ActionTween*>(ease->getInnerAction());
            ASSERT_NE(tween, nullptr);
            EXPECT_EQ(tween->getKey(), c.key);
        }
        label->runAction(run);
        startFrame();
        float peak = 0.0f;
        std::vector<std::string> texts;
        for (int i = 0; i < 40; ++i) {  // 0.5 s at 1/80 s
            step(1, 1.0f / 80.0f);
            // The scale has to be watched during the run because it is back at 1 by the end.
            peak = std::max(peak, label->getScale());
            texts.push_back(label->getText());
        }
        EXPECT_NEAR(peak, c.peak, EPS);
        EXPECT_FLOAT_EQ(label->getScale(), 1.0f);
        EXPECT_EQ(texts.back(), c.last);
        if (std::string(c.shown) == "42%") {
            EXPECT_EQ(texts.front(), "42%") << "counts from 42, not from 0";
        }
        label->removeFromParent();
    }
}

TEST_F(ActionUtilTest, ParticlesStartApartAndLeaveAfterHalfASecond) {
    Node* parent = addNode(0, 0);
    ActionUtil::runCoinsOrGemsParticleAnimation(parent, Vec2(100, 100), 20, true, true, 0);
    EXPECT_EQ(parent->getChildrenCount(), 0u);

    // Seeding twice with the same value lets the test draw the first random number itself and then
    // have the animation draw it again. lrand48 gives 31 bits, so multiplying by 2^-31 yields a
    // value from 0 up to but not including 1.
    srand48(11);
    const float r0 = static_cast<float>(lrand48()) * 0x1p-31f;
    srand48(11);
    ActionUtil::runCoinsOrGemsParticleAnimation(parent, Vec2(100, 100), 20, true, true, 3);
    startFrame();
    ASSERT_EQ(parent->getChildrenCount(), 3u);
    auto* first = static_cast<engine::Sprite*>(parent->getChildren().at(0));
    // The piece leaves its parent at the end of its flight, but its final position and scale are
    // read after that.
    first->retain();
    EXPECT_EQ(first->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("ui/coin"));
    EXPECT_FLOAT_EQ(first->getScale(), 0.5f) << "20 high from a 40-high image";
    for (Node* piece : parent->getChildren()) EXPECT_EQ(piece->getOpacity(), 0);

    // At 1/100 s per frame: piece i leaves at i * 0.1 + 0.5.
    float highest = 100.0f;
    // The three pieces leave at frames 50, 60 and 70. Each check lies five frames from the nearest
    // departure, so rounding of the summed time can't change a count.
    const std::vector<std::pair<int, size_t>> counts = {{45, 3}, {55, 2}, {65, 1}, {75, 0}};
    int frame = 0;
    for (const auto& [untilFrame, remaining] : counts) {
        for (; frame < untilFrame; ++frame) {
            step(1, 0.01f);
            if (first->getParent() != nullptr) highest = std::max(highest, first->getPositionY());
            // This is after the ninth step, at 0.09 s: the first piece is already fading in and
            // the second has 0.01 s left to wait.
            if (frame == 8) {
                EXPECT_GT(parent->getChildren().at(0)->getOpacity(), 0);
                EXPECT_EQ(parent->getChildren().at(1)->getOpacity(), 0) << "the second waits 0.1 s";
            }
        }
        EXPECT_EQ(parent->getChildrenCount(), remaining) << "after " << untilFrame * 10 << " ms";
    }
    EXPECT_GT(highest, 100.0f) << "a falling piece first rises";
    // The random number is mapped from 0..1 to -1..1 and multiplied by 3 U. With U = 10, a draw of
    // 0.75 would give a drift of 15 to the right.
    const float driftX = (2.0f * r0 - 1.0f) * 3.0f * 10.0f;
    EXPECT_NEAR(first->getPositionX(), 100.0f + driftX, 1.0f);
    EXPECT_NEAR(first->getPositionY(), 0.0f, 1.5f) << "ends 10 U below the start";
    // Three quarters of the starting scale of 0.5.
    EXPECT_NEAR(first->getScale(), 0.375f, 0.01f);
    first->release();

    // The earlier pieces are all gone, so the child at index 0 is the new gem.
    ActionUtil::runCoinsOrGemsParticleAnimation(parent, Vec2(100, 100), 20, false, false, 1);
    startFrame();
    auto* gem = static_cast<engine::Sprite*>(parent->getChildren().at(0));
    EXPECT_EQ(gem->getSpriteFrame(), engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("ui/gem"));
    float lowest = 100.0f;
    // Stops at 0.49 s, just before the gem would be removed at 0.5 s, so the pointer can be used
    // without a retain.
    for (int i = 0; i < 49; ++i) {
        step(1, 0.01f);
        lowest = std::min(lowest, gem->getPositionY());
    }
    EXPECT_LT(lowest, 100.0f) << "a rising piece first dips";
    EXPECT_GT(gem->getPositionY(), 190.0f);
}

TEST_F(ActionUtilTest, PopupShowAndHideEndStates) {
    Node* popup = addNode(50, 50);
    popup->setCascadeOpacityEnabled(true);
    // This is the state hiding leaves behind: transparent, half size and invisible. Showing has to
    // undo all three.
    popup->setOpacity(0);
    popup->setScale(0.5f);
    popup->setVisible(false);
    popup->runAction(ActionUtil::createPopupShowAnimation(true));
    startFrame();
    EXPECT_TRUE(popup->isVisible());
    step(50, 0.01f);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->getOpacity(), 255);
    EXPECT_FLOAT_EQ(popup->getScale(), 1.0f);

    popup->runAction(ActionUtil::createPopupShowAnimation(false));
    startFrame();
    step(25, 0.01f);
    EXPECT_TRUE(popup->isVisible()) << "hidden only at the end";
    // Together 51 frames, one more than the 0.5 s needs, so that a rounding error in the summed
    // time can't leave the last step undone.
    step(26, 0.01f);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->getOpacity(), 0);
    EXPECT_FLOAT_EQ(popup->getScale(), 0.5f);
}

TEST_F(ActionUtilTest, HoveringLoopClosesOnItself) {
    Node* image = addNode(100, 50);
    ActionUtil::runBackgroundHoveringAnimation(image, 2.0f);
    // Point j lies at base + (k U x_j, 1.5 k U y_j) with k = 2, U = 10.
    const Vec2 point17(100 + 20 * -0.64f, 50 + 30 * -0.10f);
    // With these factors point 17 is at (87.2, 47) and point 2 at (84.6, 67.7).
    const Vec2 point2(100 + 20 * -0.77f, 50 + 30 * 0.59f);
    const Vec2 base(100, 50);
    startFrame();
    step(16);  // the first, eased segment: 2 s
    EXPECT_NEAR(image->getPositionX(), point17.x, EPS);
    EXPECT_NEAR(image->getPositionY(), point17.y, EPS);
    startFrame();  // the loop is a new action too
    step(16);
    EXPECT_NEAR(image->getPositionX(), point2.x, EPS);
    EXPECT_NEAR(image->getPositionY(), point2.y, EPS);
    // 64 frames are 8 s, which is four segments of 2 s after the first one.
    step(64);  // end of the fifth loop segment: the rest position
    EXPECT_NEAR(image->getPositionX(), base.x, EPS);
    EXPECT_NEAR(image->getPositionY(), base.y, EPS);
    step(16);  // the sixth segment closes the loop at point 17
    EXPECT_NEAR(image->getPositionX(), point17.x, EPS);
    EXPECT_NEAR(image->getPositionY(), point17.y, EPS);
    // 96 frames are 12 s, a full lap of six segments. Ending on the same point shows that
    // repeating the loop adds no drift.
    step(96);  // and one more lap
    EXPECT_NEAR(image->getPositionX(), point17.x, EPS);
    EXPECT_NEAR(image->getPositionY(), point17.y, EPS);
}

TEST_F(ActionUtilTest, WobbleRotateAndSwing) {
    auto* wobbling = vorn::TweenNode::create();
    _scene->addChild(wobbling);
    // The time is a whole cycle here: after 1 s the squeeze has moved from y to x, and after 2 s
    // it is back on y.
    ActionUtil::bindWobbleAnimation(wobbling, 2.0f, 0.95f);
    EXPECT_FLOAT_EQ(wobbling->getScaleY(), 0.95f);

    Node* rotating = addNode(0, 0);
    // For rotation the time is one way only. A range of 10 degrees runs from -5 to 5 in 2 s and
    // back to -5 by 4 s.
    ActionUtil::bindRotateAnimation(rotating, 2.0f, 10.0f);
    EXPECT_FLOAT_EQ(rotating->getRotation(), -5.0f);

    Node* popup = addNode(100, 100);
    Node* title = Node::create();
    popup->addChild(title);
    // The swing also takes its time for one way: -3 to 3 degrees in 3 s, and back by 6 s. The
    // listed title gets a scheduled callback that turns it against the popup.
    ActionUtil::bindPopupSwingAnimation(popup, {title}, 3.0f, 6.0f);
    EXPECT_FLOAT_EQ(popup->getRotation3D().y, -3.0f);
    EXPECT_TRUE(title->isScheduled("correctSwing"));

    startFrame();
    float minRotation = 0.0f;
    float maxRotation = 0.0f;
    for (int frame = 1; frame <= 48; ++frame) {  // 6 s
        step();
        minRotation = std::min(minRotation, rotating->getRotation());
        maxRotation = std::max(maxRotation, rotating->getRotation());
        // Equal and opposite angles cancel out, so the title keeps facing forward. Checking at
        // every frame shows that the correction doesn't lag one frame behind the swing.
        EXPECT_FLOAT_EQ(title->getRotation3D().y, -popup->getRotation3D().y) << "frame " << frame;
        if (frame == 8) {
            EXPECT_NEAR(wobbling->getScaleX(), 0.95f, EPS);
            EXPECT_NEAR(wobbling->getScaleY(), 1.0f, EPS);
        }
        if (frame == 16) {
            EXPECT_NEAR(wobbling->getScaleX(), 1.0f, EPS);
            EXPECT_NEAR(wobbling->getScaleY(), 0.95f, EPS);
            EXPECT_NEAR(rotating->getRotation(), 5.0f, EPS);
        }
        if (frame == 24) {
            EXPECT_NEAR(popup->getRotation3D().y, 3.0f, EPS);
        }
        if (frame == 32) {
            EXPECT_NEAR(rotating->getRotation(), -5.0f, EPS);
        }
        if (frame == 48) {
            EXPECT_NEAR(popup->getRotation3D().y, -3.0f, EPS);
        }
    }
    EXPECT_NEAR(minRotation, -5.0f, EPS);
    EXPECT_NEAR(maxRotation, 5.0f, EPS);
}

TEST_F(ActionUtilTest, ReplaceActionStopsTheOneWithTheSameTag) {
    Node* node = addNode(0, 0);
    engine::Action* first = ActionUtil::replaceAction(node, 7, engine::DelayTime::create(5));
    engine::Action* other = node->runAction(engine::DelayTime::create(5));
    other->setTag(8);
    engine::Action* second = ActionUtil::replaceAction(node, 7, engine::DelayTime::create(5));
    // The new delay is created before the call, while the first is still running on the node, so
    // the two can't share an address.
    EXPECT_NE(first, second);
    EXPECT_EQ(second->getTag(), 7);
    EXPECT_EQ(node->getActionByTag(7), second);
    EXPECT_EQ(node->getActionByTag(8), other);
    // Three actions were started and one was replaced; the one tagged 8 is untouched.
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
}

TEST_F(ActionUtilTest, HudComponentsArriveTogether) {
    struct Case {
        float fraction;
        bool entering;
    };
    // The whole movement takes 0.3 s whatever the fraction, which is the part spent waiting. With
    // 0.5 the node stands still for 0.15 s and travels in the remaining 0.15 s, so components with
    // different fractions finish together. Entering begins 20 above the node's place and ends on
    // it; leaving goes the other way.
    for (const Case& c : {Case{0.0f, true}, Case{0.5f, true}, Case{0.9f, false}, Case{0.0f, false}}) {
        SCOPED_TRACE(testing::Message() << c.fraction << (c.entering ? " entering" : " leaving"));
        Node* node = addNode(40, 100);
        ActionUtil::runSceneTransitionHudComponentAction(node, 20.0f, c.fraction, c.entering);
        startFrame();
        const float start = c.entering ? 120.0f : 100.0f;
        EXPECT_FLOAT_EQ(node->getPositionY(), start);
        const int waitFrames = static_cast<int>(c.fraction * 30.0f);
        step(waitFrames, 0.01f);
        EXPECT_FLOAT_EQ(node->getPositionY(), start) << "still waiting";
        // Brings the total to 31 frames, one past 0.3 s, so the action has surely ended despite
        // rounding.
        step(31 - waitFrames, 0.01f);
        EXPECT_FLOAT_EQ(node->getPositionY(), c.entering ? 100.0f : 120.0f);
        EXPECT_FLOAT_EQ(node->getPositionX(), 40.0f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "done at 0.3 s";
    }
}

TEST_F(ActionUtilTest, FrameAnimationsFromNumberedFrames) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // Only sparks 1 and 2 were registered. Numbering starts at 0, so the search ends at once, and
    // the result is an empty animation and not null.
    engine::Animation* sparks = ActionUtil::loadFrameAnimation("fx/spark", 15);
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->getFrames().size(), 0u) << "no frame 0, no frames";

    engine::Animation* burst = ActionUtil::loadFrameAnimation("fx/burst", 15);
    ASSERT_EQ(burst->getFrames().size(), 3u);
    EXPECT_FLOAT_EQ(burst->getDelayPerUnit(), 1.0f / 15);
    EXPECT_EQ(burst->getLoops(), 1u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(burst->getFrames().at(i)->getSpriteFrame(),
                  cache->getSpriteFrameByName("fx/burst_" + std::to_string(i)));
    }

    // The repeated "walk" shares one entry, which makes three. An animation without frames still
    // gets its entry. Names are built as prefix, animation and number, as in "orc_walk_0".
    const auto animations = ActionUtil::loadFrameAnimations({"walk", "hit", "jump", "walk"}, "orc", 20);
    ASSERT_EQ(animations.size(), 3u);
    EXPECT_EQ(animations.at("walk")->getFrames().size(), 2u);
    EXPECT_EQ(animations.at("hit")->getFrames().size(), 1u) << "stops at the first missing number";
    EXPECT_EQ(animations.at("jump")->getFrames().size(), 0u);
    EXPECT_FLOAT_EQ(animations.at("walk")->getDelayPerUnit(), 1.0f / 20);
    EXPECT_EQ(animations.at("walk")->getFrames().at(1)->getSpriteFrame(),
              cache->getSpriteFrameByName("orc_walk_1"));
}

}  // namespace
