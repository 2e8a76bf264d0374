// The toolkit's node helpers: world sizes, centred hit boxes, visibility and traversal order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "vorn/NodeHelpers.h"

namespace {

using engine::Node;
using engine::Vec2;

// Drains the pool after every test, as the end of a frame would.
class NodeHelpers : public testing::Test {
protected:
    // The test's own RefPtrs are gone by now, so clearing the pool drops the references that
    // create() left in it.
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }
};

// A node named name, held by the test.
engine::RefPtr<Node> makeNode(const std::string& name) {
    // The RefPtr takes its own reference, so the node does not depend on the pool or on a parent
    // while the test uses it.
    engine::RefPtr<Node> node(Node::create());
    node->setName(name);
    return node;
}

TEST_F(NodeHelpers, WorldSizeFollowsTheScalesOfNodeAndAncestors) {
    auto parent = makeNode("parent");
    auto node = makeNode("node");
    parent->addChild(node.get());
    // 100 x 50 content under a parent scale of 2 gives 200 x 100. The parent's position must have
    // no effect on a size.
    parent->setScale(2.0f);
    parent->setPosition(30, 40);
    node->setContentSize(engine::Size(100, 50));
    EXPECT_FLOAT_EQ(vorn::getNodeWorldWidth(node.get()), 200.0f);
    EXPECT_FLOAT_EQ(vorn::getNodeWorldHeight(node.get()), 100.0f);
    // 100 * -0.5 * 2 = -100: the sign of a flip is kept, so a world width can be negative.
    node->setScaleX(-0.5f);
    EXPECT_FLOAT_EQ(vorn::getNodeWorldWidth(node.get()), -100.0f);
}

TEST_F(NodeHelpers, HitBoxIsCentredOnTheOriginForPlainRotatedAndFlippedNodes) {
    auto node = makeNode("button");
    node->setContentSize(engine::Size(40, 20));
    // The 40 x 20 box lies around the position, not up and right of it: x 80..120, y 90..110.
    node->setPosition(100, 100);
    EXPECT_TRUE(vorn::isWorldPointInNode(Vec2(80, 90), node.get()));    // corner, inclusive
    EXPECT_TRUE(vorn::isWorldPointInNode(Vec2(120, 110), node.get()));  // corner, inclusive
    EXPECT_FALSE(vorn::isWorldPointInNode(Vec2(121, 100), node.get()));
    EXPECT_FALSE(vorn::isWorldPointInNode(Vec2(100, 111), node.get()));

    // The flip makes the width negative. The box must still cover the same area instead of turning
    // out empty.
    node->setScaleX(-1.0f);
    EXPECT_TRUE(vorn::isWorldPointInNode(Vec2(81, 91), node.get()));
    EXPECT_FALSE(vorn::isWorldPointInNode(Vec2(121, 100), node.get()));

    node->setScaleX(1.0f);
    // A quarter turn exchanges the sides: x 90..110, y 80..120. So (100, 119) is now inside, and
    // (115, 100), which the unrotated box contained, is outside.
    node->setRotation(90.0f);
    EXPECT_TRUE(vorn::isWorldPointInNode(Vec2(100, 119), node.get()));
    EXPECT_TRUE(vorn::isWorldPointInNode(Vec2(109, 81), node.get()));
    EXPECT_FALSE(vorn::isWorldPointInNode(Vec2(115, 100), node.get()));
}

TEST_F(NodeHelpers, VisibleOnlyWhenEveryAncestorIsVisible) {
    auto root = makeNode("root");
    auto middle = makeNode("middle");
    auto leaf = makeNode("leaf");
    root->addChild(middle.get());
    middle->addChild(leaf.get());
    EXPECT_TRUE(vorn::isNodeVisibleInSceneGraph(leaf.get()));
    // Hides the root alone. The leaf's own flag is still true, so the answer has to come from
    // walking up the parents.
    root->setVisible(false);
    EXPECT_FALSE(vorn::isNodeVisibleInSceneGraph(leaf.get()));
    root->setVisible(true);
    leaf->setVisible(false);
    EXPECT_FALSE(vorn::isNodeVisibleInSceneGraph(leaf.get()));
    // A hidden child does not affect its parent: the check goes upwards, not down.
    EXPECT_TRUE(vorn::isNodeVisibleInSceneGraph(middle.get()));
}

TEST_F(NodeHelpers, TraversalVisitsEachNodeOnceInTheRequestedOrder) {
    auto root = makeNode("root");
    auto a = makeNode("a");
    auto a1 = makeNode("a1");
    auto a2 = makeNode("a2");
    auto b = makeNode("b");
    root->addChild(a.get());
    root->addChild(b.get());
    a->addChild(a1.get());
    a->addChild(a2.get());

    // Joins the visited names in order, each followed by a space, which is why the expected texts
    // end with one. A node visited twice or left out would change the text.
    auto visit = [](Node* node, bool includeSelf, bool parentFirst) {
        std::string order;
        vorn::traverseNodeDescendants(
            node, [&order](Node* visited) { order += visited->getName() + " "; }, includeSelf, parentFirst);
        return order;
    };
    EXPECT_EQ(visit(root.get(), true, true), "root a a1 a2 b ");
    EXPECT_EQ(visit(root.get(), false, true), "a a1 a2 b ");
    // With parentFirst false a node comes after all its descendants, so a1 and a2 precede a.
    // Siblings keep the order in which they were added.
    EXPECT_EQ(visit(root.get(), true, false), "a1 a2 a b root ");
    EXPECT_EQ(visit(root.get(), false, false), "a1 a2 a b ");
    // b has no children and is itself excluded, so the callback is not called.
    EXPECT_EQ(visit(b.get(), false, true), "");
    EXPECT_EQ(visit(b.get(), true, false), "b ");
}

}  // namespace
