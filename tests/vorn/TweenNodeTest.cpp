// vorn::TweenNode: the tween keys for position and scale, driven directly and by the tween action.
#include <gtest/gtest.h>

#include "engine/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "vorn/TweenNode.h"

namespace {

// Drains the autorelease pool so each test's nodes are gone before the next one.
class TweenNodeTest : public testing::Test {
protected:
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }
};

TEST_F(TweenNodeTest, KeysSetPositionAndScaleAndOthersAreIgnored) {
    engine::RefPtr<vorn::TweenNode> node(vorn::TweenNode::create());
    ASSERT_TRUE(node);
    node->updateTweenAction(12.5f, "x");
    node->updateTweenAction(-4.0f, "y");
    node->updateTweenAction(2.0f, "scaleX");
    node->updateTweenAction(0.5f, "scaleY");
    node->updateTweenAction(99.0f, "opacity");
    node->updateTweenAction(99.0f, "X");
    EXPECT_FLOAT_EQ(node->getPositionX(), 12.5f);
    EXPECT_FLOAT_EQ(node->getPositionY(), -4.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.5f);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(TweenNodeTest, TweenActionDrivesOneAxis) {
    engine::RefPtr<vorn::TweenNode> node(vorn::TweenNode::create());
    node->setPosition(7.0f, 3.0f);
    engine::RefPtr<engine::ActionManager> manager(new engine::ActionManager());
    manager->release();  // the RefPtr holds the only reference
    manager->addAction(engine::ActionTween::create(1.0f, "y", 3.0f, 103.0f), node.get(), false);
    manager->update(0.0f);
    manager->update(0.5f);
    EXPECT_NEAR(node->getPositionY(), 53.0f, 0.01f);
    manager->update(0.6f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 103.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 7.0f);
}

}  // namespace
