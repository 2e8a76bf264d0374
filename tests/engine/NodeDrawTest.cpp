// Drawing traversal: local and global z order, visibility, layer quads and clip commands.
#include <gtest/gtest.h>

#include "RecordingRenderer.h"
#include "engine/ClippingNode.h"
#include "engine/ClippingRectangleNode.h"
#include "engine/LayerColor.h"
#include "engine/LayerGradient.h"
#include "engine/Scene.h"
#include "engine/View.h"

using namespace engine;
using engine::testing::EngineTest;
using engine::testing::RecordingRenderer;
using Kind = RecordingRenderer::Kind;

namespace {

// A 10x10 square whose red channel identifies it in the recorded commands.
LayerColor* square(uint8_t id) {
    // All squares cover the same spot unless moved, which does not matter here because the order
    // is read from the colours and not from pixels.
    return LayerColor::create(Color4B(id, 0, 0, 255), 10, 10);
}

// Draw order is read off a recording renderer: each test square has its own red value.
class NodeDrawTest : public EngineTest {
protected:
    // Visits the tree directly with an identity transform, without a running scene or a frame of
    // the director. The old commands are dropped first, so the result describes this one pass, and
    // references into the earlier commands must not be used after it.
    std::vector<int> draw(Node* root) {
        _renderer.commands.clear();
        root->visit(_renderer, Mat4::IDENTITY, 0);
        return _renderer.drawnReds();
    }

    // Kept between draws, so a test can look at the full commands after draw has returned only the
    // red values.
    RecordingRenderer _renderer;
};

// Sorted by z the children are 7 at -3, then 3 and 5 at -1, 4 and 6 at 0, and 2 at 5. The parent,
// 1, comes between the negative ones and the rest.
TEST_F(NodeDrawTest, NegativeLocalZBeforeParentEqualZInInsertionOrder) {
    LayerColor* parent = square(1);
    LayerColor* four = square(4);
    parent->addChild(square(2), 5);
    parent->addChild(square(3), -1);
    parent->addChild(four, 0);
    parent->addChild(square(5), -1);
    parent->addChild(square(6), 0);
    parent->addChild(square(7), -3);
    EXPECT_EQ(draw(parent), (std::vector<int>{7, 3, 5, 1, 4, 6, 2}));

    // A changed z order counts as a new arrival among its equals.
    four->setLocalZOrder(5);
    // Square 4 was added before 6 but now shares z 5 with square 2, and goes behind it because it
    // arrived there later.
    EXPECT_EQ(draw(parent), (std::vector<int>{7, 3, 5, 1, 6, 2, 4}));
    four->setLocalZOrder(-1);
    // The same rule among the negatives: 4 joins 3 and 5 at -1 as the last of the three, still
    // ahead of the parent.
    EXPECT_EQ(draw(parent), (std::vector<int>{7, 3, 5, 4, 1, 6, 2}));
}

TEST_F(NodeDrawTest, DepthFirstWithGrandchildren) {
    LayerColor* root = square(1);
    LayerColor* a = square(2);
    LayerColor* b = square(3);
    root->addChild(a, 1);
    root->addChild(b, 2);
    a->addChild(square(4), -1);
    a->addChild(square(5), 1);
    b->addChild(square(6));
    // Local z only ranks siblings. Square 4 has -1 and so precedes its parent 2, yet it stays
    // behind the root, because the whole subtree of 2 is drawn after 1.
    EXPECT_EQ(draw(root), (std::vector<int>{1, 4, 2, 5, 3, 6}));
}

TEST_F(NodeDrawTest, GlobalZOrderDrawsAfterTheTreeSortedStably) {
    LayerColor* root = square(1);
    LayerColor* high = square(2);
    LayerColor* low = square(3);
    LayerColor* lowToo = square(4);
    root->addChild(high);
    root->addChild(low);
    root->addChild(square(5));
    low->addChild(lowToo);
    high->setGlobalZOrder(10);
    low->setGlobalZOrder(1);
    // Set on its own, since a child does not take over the global z of its parent, as square 6
    // shows below.
    lowToo->setGlobalZOrder(1);
    high->addChild(square(6));  // children keep the ordinary order
    // Global z 0 comes first in tree order: 1, 6, 5. Then 3 and 4 follow with z 1, keeping their
    // tree order, and 2 with z 10 is last.
    EXPECT_EQ(draw(root), (std::vector<int>{1, 6, 5, 3, 4, 2}));
}

TEST_F(NodeDrawTest, InvisibleNodesEmitNothingForTheirSubtree) {
    LayerColor* root = square(1);
    LayerColor* hidden = square(2);
    hidden->addChild(square(3));
    root->addChild(hidden);
    hidden->setVisible(false);
    EXPECT_EQ(draw(root), (std::vector<int>{1}));
    root->setVisible(false);
    EXPECT_TRUE(draw(root).empty());
    // Looks at the raw commands as well, because drawnReds would not reveal a command that carries
    // no square.
    EXPECT_TRUE(_renderer.commands.empty());
}

TEST_F(NodeDrawTest, LayerColorQuadCarriesWorldPositionsAndDisplayedColour) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    // Without this the parent's 128 would not reach the layer, and its alpha would stay 200.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    LayerColor* layer = LayerColor::create(Color4B(10, 20, 30, 200), 40, 20);
    layer->setPosition(5, 5);
    parent->addChild(layer);
    draw(parent);
    ASSERT_EQ(_renderer.commands.size(), 1u);
    const RecordingRenderer::Command& c = _renderer.commands[0];
    EXPECT_EQ(c.texture, nullptr);
    EXPECT_EQ(c.blend, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    ASSERT_EQ(c.quads.size(), 1u);
    const Quad& q = c.quads[0];
    // The corner is the sum of both positions, 100 + 5 and 50 + 5. The layer's position places its
    // bottom left corner, not its centre.
    EXPECT_EQ(q.bl.position, Vec3(105, 55, 0));
    EXPECT_EQ(q.br.position, Vec3(145, 55, 0));
    EXPECT_EQ(q.tl.position, Vec3(105, 75, 0));
    EXPECT_EQ(q.tr.position, Vec3(145, 75, 0));
    EXPECT_EQ(q.tr.color, Color4B(10, 20, 30, 100));  // 200 * 128 / 255
}

TEST_F(NodeDrawTest, ScenesAndLayersSpanTheDesignAreaFromTheirCorner) {
    Director::getInstance()->getView()->setFrameSize(480, 320);
    // The design size differs from the frame size so that the checks can tell which of the two the
    // scene takes.
    Director::getInstance()->getView()->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    Scene* scene = Scene::create();
    EXPECT_EQ(scene->getContentSize(), Size(960, 640));
    LayerColor* full = LayerColor::create(Color4B(9, 9, 9, 255));
    full->setPosition(10, 0);
    full->setScale(0.5f);  // about its centre
    scene->addChild(full);
    draw(scene);
    ASSERT_EQ(_renderer.commands.size(), 1u);
    // The unscaled layer reaches from (10, 0) to (970, 640), with its centre at (490, 320). Half
    // the size leaves 240 and 160 on each side of it, hence (250, 160) to (730, 480).
    EXPECT_EQ(_renderer.commands[0].quads[0].bl.position, Vec3(250, 160, 0));
    EXPECT_EQ(_renderer.commands[0].quads[0].tr.position, Vec3(730, 480, 0));
}

TEST_F(NodeDrawTest, GradientRunsFromStartAtTopToEndAtBottom) {
    LayerGradient* gradient =
        LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 55), Vec2(0, -1));
    // A square with equal sides keeps the ends of the gradient at the corners, for both directions
    // tested.
    gradient->setContentSize(Size(10, 10));
    draw(gradient);
    ASSERT_EQ(_renderer.commands.size(), 1u);
    const Quad& q = _renderer.commands[0].quads[0];
    // The vector points from the start colour to the end colour, so (0, -1) puts the start at the
    // top. Alpha runs along with the colour, from 255 to 55.
    EXPECT_EQ(q.tl.color, Color4B(255, 0, 0, 255));
    EXPECT_EQ(q.tr.color, Color4B(255, 0, 0, 255));
    EXPECT_EQ(q.bl.color, Color4B(0, 0, 255, 55));
    gradient->setVector(Vec2(1, 0));  // start at the left
    draw(gradient);
    // Fetched anew, because the second draw cleared the commands that q refers to.
    const Quad& h = _renderer.commands[0].quads[0];
    EXPECT_EQ(h.bl.color, Color4B(255, 0, 0, 255));
    EXPECT_EQ(h.br.color, Color4B(0, 0, 255, 55));
}

TEST_F(NodeDrawTest, ClippingRectangleWrapsItsSubtreeInWorldSpace) {
    Node* root = Node::create();
    root->setPosition(100, 100);
    ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0, 0, 50, 20));
    clip->setScale(2);
    clip->addChild(square(1));
    root->addChild(clip);
    root->addChild(square(2));
    draw(root);
    // The order is push, square 1, pop, square 2: the sibling is drawn after the clip has ended
    // and is not cut by it.
    ASSERT_EQ(_renderer.commands.size(), 4u);
    EXPECT_EQ(_renderer.commands[0].kind, Kind::PUSH_CLIP);
    // The clip rectangle goes through the node's transform: 50 x 20 at scale 2 gives 100 x 40,
    // placed at the root's (100, 100).
    EXPECT_EQ(_renderer.commands[0].rect, Rect(100, 100, 100, 40));
    EXPECT_EQ(_renderer.commands[1].kind, Kind::QUADS);
    EXPECT_EQ(_renderer.commands[2].kind, Kind::POP_CLIP);
    EXPECT_EQ(_renderer.drawnReds(), (std::vector<int>{1, 2}));

    clip->setClippingEnabled(false);
    draw(root);
    // With clipping off the children are still drawn, but the push and pop commands are gone,
    // leaving two quads.
    EXPECT_EQ(_renderer.commands.size(), 2u);
}

TEST_F(NodeDrawTest, ClippingNodeClipsToTheStencilsWorldBox) {
    Node* root = Node::create();
    root->setPosition(10, 10);
    LayerColor* stencil = LayerColor::create(Color4B::WHITE, 30, 40);
    stencil->setPosition(5, 0);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setPosition(100, 0);
    clip->addChild(square(1));
    root->addChild(clip);
    draw(root);
    ASSERT_EQ(_renderer.commands.size(), 3u);
    // The positions of root, clip and stencil add up to 10 + 100 + 5 = 115 in x and 10 in y; the
    // size is the stencil's own 30 x 40.
    EXPECT_EQ(_renderer.commands[0].rect, Rect(115, 10, 30, 40));
    EXPECT_EQ(_renderer.drawnReds(), (std::vector<int>{1})) << "the stencil itself is not drawn";

    // The stencil lives with the clipping node, so its own actions run while the clip is shown.
    clip->onEnter();
    EXPECT_TRUE(stencil->isRunning());
    clip->onExit();
    EXPECT_FALSE(stencil->isRunning());

    clip->setStencil(nullptr);
    // Without a stencil the children are not drawn at all, instead of being drawn unclipped.
    EXPECT_TRUE(draw(root).empty());
}

}  // namespace
