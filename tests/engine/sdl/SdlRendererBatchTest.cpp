// Batching: quads with one texture and one blend function are one draw call where the picture allows it.
#include <gtest/gtest.h>

#include <functional>

#include "HeadlessScreen.h"
#include "engine/ClippingRectangleNode.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

struct BatchCase {
    const char* name;
    std::function<void(Scene*)> build;
    size_t drawCalls;
    size_t quads;
    size_t textureSwitches;
};

// An empty sprite stands in for one that failed to load, so the counts fail instead of crashing.
Sprite* sprite(const char* name, float x, float y) {
    Sprite* s = Sprite::create(HeadlessScreen::solidImage(name, 8, 8, Color4B(255, 255, 255, 255)));
    EXPECT_NE(s, nullptr) << name;
    if (!s) s = Sprite::create();
    s->setPosition(x, y);
    return s;
}

const std::vector<BatchCase>& cases() {
    static const std::vector<BatchCase> table = {
        {"one_texture_is_one_call",
         [](Scene* s) {
             for (int i = 0; i < 100; ++i)
                 s->addChild(sprite("batch_a", float(i % 20) * 10, float(i / 20) * 10));
         },
         1, 100, 1},
        // Apart, pictures of two atlases in turn (a button's frame, its text, the next button's
        // frame) need a call per atlas: no pixel tells in which order they were drawn.
        {"alternating_textures_apart_share_two_calls",
         [](Scene* s) {
             for (int i = 0; i < 10; ++i)
                 s->addChild(sprite(i % 2 ? "batch_a" : "batch_b", float(i) * 10, 20));
         },
         2, 10, 2},
        // Overlapping, each must stay over the one before: every change of texture is a call.
        {"alternating_textures_overlapping_keep_their_order",
         [](Scene* s) {
             for (int i = 0; i < 10; ++i)
                 s->addChild(sprite(i % 2 ? "batch_a" : "batch_b", float(i) * 3, 20));
         },
         10, 10, 10},
        // A picture drawn between two others of one atlas, overlapping only the second, keeps it above.
        {"a_picture_between_keeps_what_it_covers_above",
         [](Scene* s) {
             s->addChild(sprite("batch_a", 10, 20));
             s->addChild(sprite("batch_b", 40, 20));
             s->addChild(sprite("batch_a", 44, 20));
             s->addChild(sprite("batch_a", 70, 20));
         },
         3, 4, 3},
        {"blend_change_breaks_a_batch",
         [](Scene* s) {
             for (int i = 0; i < 6; ++i) {
                 Sprite* sp = sprite("batch_a", float(i) * 10, 20);
                 if (i >= 3) sp->setBlendFunc(BlendFunc::ADDITIVE);
                 s->addChild(sp);
             }
         },
         2, 6, 1},
        {"untextured_layer_then_sprites",
         [](Scene* s) {
             s->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
             for (int i = 0; i < 5; ++i) s->addChild(sprite("batch_a", float(i) * 10, 20));
         },
         2, 6, 2},
        // The quads the clip cuts are one call; those around the clip, and the one wholly inside
        // it (which needs no clip), another.
        {"a_cut_by_the_clip_is_a_batch_of_its_own",
         [](Scene* s) {
             s->addChild(sprite("batch_a", 10, 10));
             ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0, 0, 33, 100));
             s->addChild(clip);
             clip->addChild(sprite("batch_a", 20, 10));
             clip->addChild(sprite("batch_a", 30, 10));
             clip->addChild(sprite("batch_a", 31, 30));
             s->addChild(sprite("batch_a", 40, 10));
         },
         2, 5, 1},
        // A clip that holds the batch's quads whole may become the batch's clip.
        {"a_clip_holding_the_batch_takes_it",
         [](Scene* s) {
             s->addChild(sprite("batch_a", 20, 10));
             ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0, 0, 33, 100));
             s->addChild(clip);
             clip->addChild(sprite("batch_a", 30, 10));
             clip->addChild(sprite("batch_a", 25, 40));
         },
         1, 3, 1},
        // Counted, but drawn nowhere: the sprites beyond each edge make no batch, while one that
        // reaches a single pixel into the screen is drawn in a batch of its own.
        {"quads_off_the_screen_break_no_batch",
         [](Scene* s) {
             s->addChild(sprite("batch_a", 10, 10));
             const float width = s->getContentSize().width, height = s->getContentSize().height;
             for (const Vec2& off : {Vec2(-4, 20), Vec2(width + 4, 20), Vec2(20, -4), Vec2(20, height + 4)})
                 s->addChild(sprite("batch_b", off.x, off.y));
             s->addChild(sprite("batch_a", 20, 10));
             s->addChild(sprite("batch_b", -3, 20));
             s->addChild(sprite("batch_a", 30, 10));
         },
         2, 8, 2},
        {"invisible_nodes_cost_nothing",
         [](Scene* s) {
             for (int i = 0; i < 5; ++i) {
                 Sprite* sp = sprite("batch_a", float(i) * 10, 20);
                 sp->setVisible(i == 0);
                 s->addChild(sp);
             }
         },
         1, 1, 1},
    };
    return table;
}

class SdlRendererBatchTest : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(SdlRendererBatchTest, CountsDrawCallsQuadsAndTextureSwitches) {
    const BatchCase& batch = cases()[GetParam()];
    // Frames that are not rasterised count exactly the same and leave the output black.
    for (bool rasterising : {true, false}) {
        SCOPED_TRACE(rasterising ? "rasterised" : "counted only");
        HeadlessScreen screen;
        ASSERT_TRUE(screen.isReady());
        screen.renderer().setRasterising(rasterising);
        Scene* scene = Scene::create();
        batch.build(scene);
        screen.show(scene);
        EXPECT_EQ(screen.renderer().getFrameStats().drawCalls, batch.drawCalls);
        EXPECT_EQ(screen.renderer().getFrameStats().quads, batch.quads);
        EXPECT_EQ(screen.renderer().getFrameStats().textureSwitches, batch.textureSwitches);
        if (!rasterising) {
            EXPECT_EQ(screen.designPixel(25, 20), Color4B(0, 0, 0, 255));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, SdlRendererBatchTest, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return cases()[info.param].name;
                         });

TEST(SdlRendererTest, ShowAllViewportKeepsTheAspect) {
    struct Case {
        float designW, designH;
        int outW, outH;
        Rect expected;
    };
    const Case cases[] = {
        {200, 150, 400, 400, Rect(0, 50, 400, 300)},
        {200, 150, 800, 300, Rect(200, 0, 400, 300)},
        {1280, 720, 1280, 720, Rect(0, 0, 1280, 720)},
        {100, 100, 0, 0, Rect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SdlRenderer::showAllViewport(c.designW, c.designH, c.outW, c.outH), c.expected)
            << c.outW << "x" << c.outH;
    }
}
