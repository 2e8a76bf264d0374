// The render texture without a renderer: logic tests run scenes that bake pictures.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/RecordingRenderer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

using namespace engine;
using engine::testing::RecordingRenderer;

// Uses a render texture first with no renderer in the Director, then with a recording one, and
// checks the commands that arrive. The first half must leave no state behind that adds or drops a
// command in the second. The same target and mark serve both halves.
TEST(RenderTextureTest, WithoutRendererEveryCallIsHarmlessAndLeavesNoDrawingOpen) {
    Director::purge();
    ASSERT_EQ(Director::getInstance()->getRenderer(), nullptr);
    RenderTexture* target = RenderTexture::create(32, 16);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->getSprite(), nullptr);
    EXPECT_TRUE(target->getTexture()->isRenderTarget());
    EXPECT_EQ(target->getSprite()->getTexture(), target->getTexture());
    EXPECT_TRUE(target->getSprite()->isFlippedY());
    EXPECT_EQ(target->getTexture()->getContentSize(), Size(32, 16));
    LayerColor* mark = LayerColor::create(Color4B(200, 0, 0, 255), 4, 4);
    target->beginWithClear(1, 1, 1, 1);
    target->visitNode(mark);
    target->clear(0, 0, 0, 0);
    // A zero width yields null rather than an empty texture.
    EXPECT_EQ(RenderTexture::create(0, 16), nullptr);

    // The end() above closed nothing; a renderer that arrives later gets one whole drawing.
    target->end();
    RecordingRenderer renderer;
    Director::getInstance()->setRenderer(&renderer);
    target->beginWithClear(0, 0, 1, 1);
    target->visitNode(mark);
    target->end();
    // The renderer is a local variable, so the Director has to let go of it before the test
    // returns.
    Director::getInstance()->setRenderer(nullptr);
    using Kind = RecordingRenderer::Kind;
    // Begin, the clear as a quad, the layer's quad, end: a stray begin or end from the first half
    // would change the count.
    ASSERT_EQ(renderer.commands.size(), 4u);
    EXPECT_EQ(renderer.commands[0].kind, Kind::BEGIN_TARGET);
    EXPECT_EQ(renderer.commands[0].texture, target->getTexture());
    EXPECT_EQ(renderer.commands[1].kind, Kind::QUADS);
    EXPECT_EQ(renderer.commands[1].quads.front().bl.color, Color4B(0, 0, 255, 255)) << "the clear";
    // Red 0 comes from the blue clear and 200 from mark, which proves that the clear is drawn
    // first.
    EXPECT_EQ(renderer.drawnReds(), (std::vector<int>{0, 200}));
    EXPECT_EQ(renderer.commands[3].kind, Kind::END_TARGET);
    Director::purge();
}
