// The render texture without a renderer: logic tests run scenes that bake pictures.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

using namespace engine;

TEST(RenderTextureTest, WithoutRendererEveryCallIsHarmless) {
    Director::purge();
    ASSERT_EQ(Director::getInstance()->getRenderer(), nullptr);
    RenderTexture* target = RenderTexture::create(32, 16);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->getSprite(), nullptr);
    EXPECT_TRUE(target->getTexture()->isRenderTarget());
    EXPECT_EQ(target->getSprite()->getTexture(), target->getTexture());
    EXPECT_TRUE(target->getSprite()->isFlippedY());
    EXPECT_EQ(target->getTexture()->getContentSize(), Size(32, 16));
    target->beginWithClear(1, 1, 1, 1);
    target->visitNode(Sprite::create());
    target->end();
    target->clear(0, 0, 0, 0);
    EXPECT_EQ(RenderTexture::create(0, 16), nullptr);
    Director::purge();
}
