// Animation and AnimationCache: timing of frame animations and their named storage.
#include <gtest/gtest.h>

#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/SpriteFrame.h"
#include "engine/base/AutoreleasePool.h"

using engine::Animation;
using engine::AnimationCache;
using engine::AnimationFrame;
using engine::Rect;
using engine::SpriteFrame;
using engine::Vector;

TEST(AnimationCacheTest, AnimationsKeepTheirTimingAndLiveInTheCache) {
    Vector<AnimationFrame*> timed;
    timed.pushBack(AnimationFrame::create(SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 4, 4)), 2.0f));
    timed.pushBack(AnimationFrame::create(SpriteFrame::createWithTexture(nullptr, Rect(4, 0, 4, 4)), 1.0f));
    Animation* animation = Animation::create(timed, 0.1f, 3);
    // A frame added this way counts as one delay unit, which brings the total to 2 + 1 + 1 = 4.
    animation->addSpriteFrame(SpriteFrame::createWithTexture(nullptr, Rect(8, 0, 4, 4)));
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 4.0f);
    // The duration covers one loop only: 4 units of 0.1 s give 0.4 s, although the animation has 3
    // loops.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.4f);
    EXPECT_EQ(animation->getLoops(), 3u);

    animation->setRestoreOriginalFrame(true);
    Animation* copy = animation->clone();
    // A clone gets its own AnimationFrame objects, but these share the sprite frames with the
    // original.
    EXPECT_NE(copy->getFrames().at(0), animation->getFrames().at(0));
    EXPECT_EQ(copy->getFrames().at(0)->getSpriteFrame(), animation->getFrames().at(0)->getSpriteFrame());
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.4f);
    EXPECT_TRUE(copy->getRestoreOriginalFrame());

    AnimationCache* cache = AnimationCache::getInstance();
    cache->addAnimation(animation, "walk");
    // Adding under a name already in use replaces the entry and drops the cache's reference to the
    // first animation.
    cache->addAnimation(copy, "walk");
    engine::AutoreleasePool::getInstance()->clear();  // the original is gone now; the copy stays
    EXPECT_EQ(cache->getAnimation("walk"), copy);
    // This holds only after the pool has been cleared, because until then the pool has a reference
    // to the copy as well.
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getAnimation("idle"), nullptr);
    // The cache had the last reference, so the copy must not be touched after this.
    cache->removeAnimation("walk");
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    AnimationCache::destroyInstance();
}
