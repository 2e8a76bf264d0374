// Frame animations: frame order and timing, loops, restoring the original frame.
#include <gtest/gtest.h>

#include <vector>

#include "ActionTestSupport.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/AnimationFrame.h"
#include "engine/RepeatActions.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace {

using namespace engine;

// A sprite with a known starting frame and four numbered frames to animate through.
class AnimateTest : public actiontest::ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        sprite = Sprite::create();
        sprite->setActionManager(manager);
        sprite->onEnter();
        original = frame(99);
        sprite->setSpriteFrame(original.get());
        for (int i = 0; i < 4; ++i) {
            frames.pushBack(frame(i));
        }
    }

    void TearDown() override {
        sprite->onExit();
        sprite->cleanup();
        sprite.reset();
        original.reset();
        frames.clear();
        ActionFixture::TearDown();
    }

    // Frames are told apart by the x of their rectangle.
    static SpriteFrame* frame(int id) {
        return SpriteFrame::createWithTexture(nullptr, Rect(static_cast<float>(id), 0.0f, 8.0f, 8.0f));
    }

    int shownFrame() const { return static_cast<int>(sprite->getSpriteFrame()->getRect().origin.x); }

    RefPtr<Sprite> sprite;
    RefPtr<SpriteFrame> original;
    Vector<SpriteFrame*> frames;
};

TEST_F(AnimateTest, ShowsEachFrameFromItsStartTime) {
    auto* animate = Animate::create(Animation::createWithSpriteFrames(frames, 0.1f));
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
    sprite->runAction(animate);
    advance(0.0f);
    std::vector<int> shown = {shownFrame()};
    for (int i = 0; i < 5; ++i) {
        advance(0.1f);
        shown.push_back(shownFrame());
    }
    // Frame 3 is reached at 0.3 s and stays after the end (no restore by default).
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 3, 3}));
}

TEST_F(AnimateTest, LongerFramesAndLoopsFollowTheDelayUnits) {
    Vector<AnimationFrame*> timed;
    timed.pushBack(AnimationFrame::create(frames.at(0), 1.0f));
    timed.pushBack(AnimationFrame::create(frames.at(1), 3.0f));
    auto* animate = Animate::create(Animation::create(timed, 0.1f, 2));  // 0.4 s per loop, 2 loops
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
    sprite->runAction(animate);
    advance(0.0f);
    std::vector<int> shown;
    for (int i = 0; i < 8; ++i) {
        advance(0.1f);
        shown.push_back(shownFrame());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 0, 1, 1, 1, 1}));
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenAsked) {
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation));
    advance(0.0f);
    advance(0.35f);
    EXPECT_EQ(shownFrame(), 3);
    advance(0.1f);
    EXPECT_EQ(sprite->getSpriteFrame(), original.get());

    // Stopped early, the sprite keeps the frame it is on.
    sprite->runAction(Animate::create(animation))->setTag(4);
    advance(0.0f);
    advance(0.15f);
    sprite->stopActionByTag(4);
    EXPECT_EQ(shownFrame(), 1);

    // Inside a sequence the restore happens when the animation's part is over.
    sprite->runAction(Sequence::create(Animate::create(animation), Animate::create(animation)->reverse()));
    advance(0.0f);
    advance(0.45f);
    EXPECT_EQ(shownFrame(), 3);  // the reversed animation starts on the last frame
    advance(0.4f);
    EXPECT_EQ(sprite->getSpriteFrame(), frames.at(1));  // the frame shown when the sequence began
}

TEST_F(AnimateTest, RepeatsForeverInOrder) {
    sprite->runAction(
        RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, 0.25f))));
    advance(0.0f);
    std::vector<int> shown;
    for (int i = 0; i < 10; ++i) {
        advance(0.25f);
        shown.push_back(shownFrame());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0, 1, 2}));
}

TEST_F(AnimateTest, IgnoresTargetsThatAreNotSprites) {
    actiontest::LogCapture log;
    node->runAction(Animate::create(Animation::createWithSpriteFrames(frames, 0.1f)));
    advance(0.0f);
    advance(1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Animate: the target is not a sprite"});
}

}  // namespace
