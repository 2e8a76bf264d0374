// Node geometry, colour cascading, hierarchy, life cycle and per-node action/scheduler wiring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingRenderer.h"
#include "engine/ActionManager.h"
#include "engine/MoveActions.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

using namespace engine;
using engine::testing::EngineTest;

namespace {

// Rotation goes through sines and cosines, so results such as a zero at 90 degrees are only close
// to the exact value.
void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The overload for points in space, chosen by the argument type; it checks the depth as well.
void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// One placement of a node, and one point given both in the node's own space and in its parent's,
// so a row can be checked in both directions.
struct TransformCase {
    const char* name;
    Vec2 anchor;
    // Angles are in degrees. Scale applies first, then rotation, then skew. For "skew after
    // rotation" the point (10, 0) turns to (0, -10), the skew of 45 shifts x by -10, and the
    // position (10, 20) brings it to (0, 10).
    float scaleX, scaleY, rotation, skewX;
    // When true, the position places the bottom left corner, while scaling and rotation still turn
    // about the anchor. Turned by 180 about its centre, corner (0, 0) lands on (100, 50), plus the
    // position (110, 70).
    bool ignoreAnchor;
    // Measured from the bottom left corner of the content, not from the anchor. In "scale about
    // anchor" (0, 0) is (-50, -25) from the anchor, doubled (-100, -50), and with the position
    // (-90, -30).
    Vec2 local;
    Vec2 expectedInParent;
};

// Content 100x50 at position (10, 20) throughout.
const TransformCase TRANSFORM_CASES[] = {
    {"origin at position", {0, 0}, 1, 1, 0, 0, false, {0, 0}, {10, 20}},
    {"far corner", {0, 0}, 1, 1, 0, 0, false, {100, 50}, {110, 70}},
    {"anchor sits at position", {0.5f, 0.5f}, 1, 1, 0, 0, false, {50, 25}, {10, 20}},
    {"scale about anchor", {0.5f, 0.5f}, 2, 2, 0, 0, false, {0, 0}, {-90, -30}},
    {"rotation is clockwise", {0, 0}, 1, 1, 90, 0, false, {100, 0}, {10, -80}},
    {"rotation about anchor", {0.5f, 0.5f}, 1, 1, 90, 0, false, {100, 25}, {10, -30}},
    {"scale before rotation", {0, 0}, 2, 1, 90, 0, false, {10, 0}, {10, 0}},
    {"skew x", {0, 0}, 1, 1, 0, 45, false, {0, 50}, {60, 70}},
    {"skew after rotation", {0, 0}, 1, 1, 90, 45, false, {10, 0}, {0, 10}},
    {"ignored anchor places the corner", {0.5f, 0.5f}, 1, 1, 0, 0, true, {0, 0}, {10, 20}},
    {"ignored anchor still rotates about it", {0.5f, 0.5f}, 1, 1, 180, 0, true, {0, 0}, {110, 70}},
};

class NodeTest : public EngineTest {};

TEST_F(NodeTest, NodeToParentTransformTable) {
    for (const TransformCase& c : TRANSFORM_CASES) {
        // Adds the row's name to each failure, as the checks sit in a helper whose own line says
        // nothing about the case.
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setContentSize(Size(100, 50));
        node->setPosition(10, 20);
        node->setAnchorPoint(c.anchor);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        node->setSkewX(c.skewX);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        // The node has no parent, so world space and parent space are the same here.
        expectNear(node->convertToWorldSpace(c.local), c.expectedInParent);
        // The way back needs the inverse of the transform, which is tested with the same pair of
        // points.
        expectNear(node->convertToNodeSpace(c.expectedInParent), c.local);
    }
}

TEST_F(NodeTest, NestedTransformsRoundTripThroughWorldSpace) {
    Node* root = Node::create();
    root->setPosition(100, 100);
    root->setRotation(90);
    root->setScale(2);
    Node* child = Node::create();
    child->setPosition(10, 0);
    root->addChild(child);
    // The root doubles (10, 0) to (20, 0), turns it clockwise to (0, -20) and adds its position,
    // giving (100, 80).
    expectNear(child->convertToWorldSpace(Vec2::ZERO), Vec2(100, 80));

    Node* grandchild = Node::create();
    grandchild->setContentSize(Size(40, 20));
    grandchild->setAnchorPoint(Vec2(0.25f, 0.75f));
    grandchild->setPosition(-7, 13);
    grandchild->setRotation(-33);
    grandchild->setScale(0.5f, 1.5f);
    grandchild->setSkewY(10);
    child->addChild(grandchild);
    // Two corners of the content and two points outside it: conversion is not limited to the
    // node's area.
    const Vec2 points[] = {{0, 0}, {40, 20}, {-12.5f, 3}, {1000, -400}};
    for (const Vec2& p : points) {
        Vec2 world = grandchild->convertToWorldSpace(p);
        expectNear(grandchild->convertToNodeSpace(world), p);
        // Going from world space into the root must give the same point as applying only the two
        // transforms below the root, so the root's own part has to cancel out exactly once.
        expectNear(root->convertToNodeSpace(world),
                   child->getNodeToParentTransform().transformPoint(
                       grandchild->getNodeToParentTransform().transformPoint(p)));
    }
    // The anchor-relative variants agree with the corner-relative ones.
    expectNear(grandchild->convertToWorldSpaceAR(Vec2::ZERO), grandchild->convertToWorldSpace(Vec2(10, 15)));
}

TEST_F(NodeTest, Rotation3DTurnsAboutTheAnchorAndZIsThePlanarRotation) {
    Node* node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setPosition(200, 100);
    node->setRotation3D(Vec3(0, 180, 0));
    // The point lies 50 to the left of the anchor, which sits at (200, 100). Half a turn about y
    // moves it 50 to the right.
    expectNear(node->getNodeToWorldTransform().transformPoint(Vec3(0, 25, 0)), Vec3(250, 100, 0));
    node->setRotation3D(Vec3(0, 90, 0));
    // A quarter turn about y takes the 50 right of the anchor into depth, at z -50. This fixes the
    // direction of the turn, which the half turn cannot.
    expectNear(node->getNodeToWorldTransform().transformPoint(Vec3(100, 25, 0)), Vec3(200, 100, -50));
    node->setRotation3D(Vec3(90, 0, 0));
    // The same about x: 25 above the anchor becomes 25 in positive z.
    expectNear(node->getNodeToWorldTransform().transformPoint(Vec3(50, 50, 0)), Vec3(200, 100, 25));

    Node* planar = Node::create();
    planar->setContentSize(Size(100, 50));
    planar->setRotation(30);
    Node* viaVector = Node::create();
    viaVector->setContentSize(Size(100, 50));
    viaVector->setRotation3D(Vec3(0, 0, 30));
    EXPECT_FLOAT_EQ(viaVector->getRotation(), 30.0f);
    expectNear(viaVector->convertToWorldSpace(Vec2(100, 50)), planar->convertToWorldSpace(Vec2(100, 50)));
}

TEST_F(NodeTest, BoundingBoxIsInParentSpace) {
    Node* node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setPosition(10, 20);
    node->setRotation(90);
    Rect box = node->getBoundingBox();
    // A quarter turn swaps the sides, so the box is 50 wide and 100 high around the anchor at (10,
    // 20): x from -15 to 35, y from -30 to 70.
    EXPECT_NEAR(box.getMinX(), -15, 1e-3f);
    EXPECT_NEAR(box.getMaxX(), 35, 1e-3f);
    EXPECT_NEAR(box.getMinY(), -30, 1e-3f);
    EXPECT_NEAR(box.getMaxY(), 70, 1e-3f);
}

TEST_F(NodeTest, OpacityCascadesOnlyThroughNodesThatPassItOn) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    // Passing opacity on is each node's own choice: the child receives the parent's 128 but hands
    // nothing further down.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255) << "child does not cascade";

    child->setOpacity(128);
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getOpacity(), 128);
    // The own opacity stays 128, and the displayed one is the product 128 * 128 / 255 = 64.25, cut
    // to 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    // The grandchild multiplies with the child's displayed value and not with its own one, so the
    // parent's share is included.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);

    parent->setOpacity(0);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 0);
    // Switching the cascade off must refresh the whole subtree at once: the parent's 0 drops out
    // and the child's own 128 is left.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);

    // A node joining a cascading parent takes its value at once; leaving drops it.
    Node* fader = Node::create();
    fader->setCascadeOpacityEnabled(true);
    fader->setOpacity(51);
    Node* late = Node::create();
    fader->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 51);
    late->removeFromParent();
    parent->addChild(late);
    // The parent still has opacity 0, but it no longer cascades. A displayed 255 shows that
    // neither this 0 nor the 51 from the former parent sticks.
    EXPECT_EQ(late->getDisplayedOpacity(), 255);
}

TEST_F(NodeTest, ColourCascadesByMultiplication) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 128, 0));
    child->setColor(Color3B(128, 255, 255));
    EXPECT_EQ(child->getColor(), Color3B(128, 255, 255));
    // Each channel is multiplied separately and divided by 255: 128 * 255, 255 * 128 and 255 * 0
    // give 128, 128 and 0.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0));
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 255, 255));
}

TEST_F(NodeTest, ChildrenAreFoundByTagAndNameAndOwnedByTheParent) {
    Node* parent = Node::create();
    // Needed because the pool is cleared below, which would otherwise destroy the parent; the
    // release at the end balances it.
    parent->retain();
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a, 0, 7);
    parent->addChild(b, 0, "b");
    EXPECT_EQ(parent->getChildByTag(7), a);
    EXPECT_EQ(parent->getChildByName("b"), b);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    EXPECT_EQ(b->getParent(), parent);

    // Drops the references left from creation, so that the count shows what the parent itself
    // holds.
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(a->getReferenceCount(), 1u) << "only the parent holds it";
    parent->addChild(a);  // already has a parent: refused
    EXPECT_EQ(parent->getChildrenCount(), 2u);

    parent->removeChildByTag(7);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    parent->release();
}

// Records its life-cycle calls into a shared log.
class LoggingNode : public Node {
public:
    // The node keeps the bare pointer without owning the log, so the log must outlive every call
    // the node can still receive.
    static LoggingNode* create(std::vector<std::string>* log, const std::string& name) {
        auto* node = new LoggingNode();
        node->_log = log;
        node->setName(name);
        node->autorelease();
        return node;
    }
    // Logs after the base call, which enters the children, so a child's line comes before that of
    // its parent.
    void onEnter() override {
        Node::onEnter();
        _log->push_back("enter " + getName());
    }
    // Logs before the base call, the mirror image of onEnter.
    void onExit() override {
        _log->push_back("exit " + getName());
        Node::onExit();
    }
    // std::to_string prints six decimals, which is why the test expects "0.250000".
    void update(float dt) override { _log->push_back("update " + getName() + " " + std::to_string(dt)); }

private:
    std::vector<std::string>* _log = nullptr;
};

TEST_F(NodeTest, EnterAndExitRecurseAndGateCallbacks) {
    std::vector<std::string> log;
    Scene* scene = Scene::create();
    Node* parent = LoggingNode::create(&log, "parent");
    Node* child = LoggingNode::create(&log, "child");
    parent->addChild(child);
    scene->addChild(parent);
    // Scheduling before entering is allowed; the update starts to arrive once onEnter has run.
    child->scheduleUpdate();  // not running yet: paused

    Director* director = Director::getInstance();
    director->runWithScene(scene);
    director->mainLoop(0.5f);  // the scene starts at the end of this frame's update
    // There is no update line, because the child was still paused while this frame's updates ran.
    EXPECT_EQ(log, (std::vector<std::string>{"enter child", "enter parent"}));
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(director->getRunningScene(), scene);

    log.clear();
    director->mainLoop(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"update child 0.250000"}));

    log.clear();
    Node* late = LoggingNode::create(&log, "late");
    // The parent is already running, so the new node enters within this call and not at the next
    // frame.
    parent->addChild(late);
    parent->removeChild(child);
    director->mainLoop(0.25f);
    // Both lines come from the two calls above; the frame after them adds none, as the removed
    // child is no longer updated.
    EXPECT_EQ(log, (std::vector<std::string>{"enter late", "exit child"})) << "removal cleans up its update";
    Director::purge();  // the scene's exit messages go to log, which ends with this test
}

TEST_F(NodeTest, NodeRemovingItselfInsideItsCallbackIsDestroyedAfterTheFrame) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // Makes the scene the running one, so that the node added next is running and its callback is
    // not paused.
    Director::getInstance()->mainLoop(0);
    Node* node = Node::create();
    scene->addChild(node);
    // Taken after the node was created, so its destruction has to show as exactly one object
    // fewer.
    size_t liveBefore = Ref::getLiveObjectCount();
    int calls = 0;
    node->schedule(
        [&, node](float) {
            ++calls;
            node->removeFromParent();
            EXPECT_EQ(node->getParent(), nullptr);
            EXPECT_GE(node->getReferenceCount(), 1u) << "still alive inside its own callback";
        },
        0, "vanish");
    Director::getInstance()->mainLoop(1.0f / 60);
    // A second frame would raise calls to 2 if the removal had left the callback scheduled.
    Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Ref::getLiveObjectCount(), liveBefore - 1);
}

TEST_F(NodeTest, ActionsRunThroughTheDirectorOrAPrivateManager) {
    Scene* scene = Scene::create();
    Director* director = Director::getInstance();
    director->runWithScene(scene);
    director->mainLoop(0);

    Node* shared = Node::create();
    scene->addChild(shared);
    // runAction hands back the action, so the tag can be set after it has been started.
    shared->runAction(MoveBy::create(1.0f, Vec2(100, 0)))->setTag(3);
    EXPECT_EQ(shared->getNumberOfRunningActions(), 1u);
    EXPECT_NE(shared->getActionByTag(3), nullptr);
    director->mainLoop(0.5f);  // a fresh action's first step only starts it
    director->mainLoop(0.5f);
    EXPECT_NEAR(shared->getPositionX(), 50, 1e-3f);

    // A battle-style private manager moves only when advanced by hand.
    auto* privateManager = new ActionManager();
    auto* privateScheduler = new Scheduler();
    Node* owned = Node::create();
    // Both are set before anything is run or scheduled, so that the action and the callback are
    // registered with the private pair.
    owned->setActionManager(privateManager);
    owned->setScheduler(privateScheduler);
    scene->addChild(owned);
    owned->runAction(MoveBy::create(1.0f, Vec2(0, 100)));
    int ticks = 0;
    owned->schedule([&](float) { ++ticks; }, 0, "tick");
    director->mainLoop(0.5f);
    // The director's frame reaches neither of the private objects, although the node is in the
    // running scene.
    EXPECT_FLOAT_EQ(owned->getPositionY(), 0);
    EXPECT_EQ(ticks, 0);
    // The first update only starts the action; the second moves it by a quarter of 100, giving 25.
    privateManager->update(0.25f);
    privateManager->update(0.25f);
    privateScheduler->update(0.25f);
    EXPECT_NEAR(owned->getPositionY(), 25, 1e-3f);
    // A callback with interval 0 fires at its first update, unlike the action, which needs one to
    // start.
    EXPECT_EQ(ticks, 1);

    // Switching managers forgets the actions of the old one.
    owned->setActionManager(director->getActionManager());
    EXPECT_EQ(owned->getNumberOfRunningActions(), 0u);
    // Updating the old manager once more proves that it really let go of the action, and not just
    // that the node counts elsewhere.
    privateManager->update(0.25f);
    EXPECT_NEAR(owned->getPositionY(), 25, 1e-3f);

    shared->stopActionByTag(3);
    EXPECT_EQ(shared->getNumberOfRunningActions(), 0u);
    // Takes the node out of the scene before the test gives up its references to the private
    // objects.
    owned->removeFromParent();
    privateManager->release();
    privateScheduler->release();
}

TEST_F(NodeTest, ActionsOfANodeOutsideTheRunningSceneWaitForOnEnter) {
    Scene* scene = Scene::create();
    Director* director = Director::getInstance();
    director->runWithScene(scene);
    director->mainLoop(0);
    Node* node = Node::create();
    // Accepted while the node has no scene; the action is held, paused, until the node enters.
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    director->mainLoop(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0) << "not running yet";
    scene->addChild(node);
    director->mainLoop(0.5f);
    director->mainLoop(0.5f);
    // Two frames after joining give 50, not 100: the first only starts the action, so the frame
    // spent waiting did not count even as the start.
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3f);
    node->removeFromParentAndCleanup(false);  // kept actions, but paused by onExit
    director->mainLoop(0.25f);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3f);
    // Removal without cleanup keeps the action registered, so adding the node again could carry on
    // from where it stopped.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Since the removal did no cleanup, the test takes the paused action out itself.
    node->stopAllActions();
}

}  // namespace
