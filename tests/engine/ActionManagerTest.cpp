// The action manager: zero first step, private instances, tags, pausing and removal while updating.
#include <gtest/gtest.h>

#include <vector>

#include "ActionTestSupport.h"
#include "engine/DelayTime.h"
#include "engine/InstantActions.h"
#include "engine/MoveActions.h"
#include "engine/RepeatActions.h"
#include "engine/Sequence.h"

namespace {

using namespace engine;

// Further nodes share the fixture's private manager, to check that targets stay apart.
class ActionManagerTest : public actiontest::ActionFixture {
protected:
    // A second node on the same private manager.
    RefPtr<Node> makeNode() {
        RefPtr<Node> other = Node::create();
        other->setActionManager(manager);
        other->onEnter();
        _others.push_back(other);
        return other;
    }

    void TearDown() override {
        for (auto& other : _others) {
            other->onExit();
            other->cleanup();
        }
        _others.clear();
        ActionFixture::TearDown();
    }

private:
    std::vector<RefPtr<Node>> _others;
};

TEST_F(ActionManagerTest, FirstUpdateAfterRunningIsAZeroStep) {
    node->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    advance(0.5f);  // puts the move into its start state only
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);
    advance(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(50.0f, 0.0f));
}

TEST_F(ActionManagerTest, PrivateManagerMovesOnlyWhenAdvancedByHand) {
    Director* director = Director::getInstance();
    run(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    for (int i = 0; i < 10; ++i) {
        director->mainLoop(0.5f);
    }
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);
    advance(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(25.0f, 0.0f));

    // The Director's own manager, by contrast, is driven by its frame loop.
    RefPtr<Node> onDirector = Node::create();
    onDirector->onEnter();
    onDirector->runAction(MoveBy::create(1.0f, Vec2(0.0f, 10.0f)));
    director->mainLoop(0.5f);
    director->mainLoop(0.5f);
    EXPECT_EQ(onDirector->getPosition(), Vec2(0.0f, 5.0f));
    onDirector->onExit();
    onDirector->cleanup();
}

TEST_F(ActionManagerTest, TagsSelectActions) {
    auto tagged = [](Action* action, int tag) {
        action->setTag(tag);
        return action;
    };
    node->runAction(tagged(MoveBy::create(1.0f, Vec2(1.0f, 0.0f)), 7));
    Action* second = node->runAction(tagged(MoveBy::create(1.0f, Vec2(0.0f, 1.0f)), 7));
    Action* other = node->runAction(tagged(DelayTime::create(1.0f), 3));
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(node->getActionByTag(3), other);
    EXPECT_EQ(node->getActionByTag(99), nullptr);

    node->stopActionByTag(7);  // only the first with the tag
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(node->getActionByTag(7), second);

    node->runAction(tagged(DelayTime::create(1.0f), 7));
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    node->stopAction(other);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, PausedTargetsWaitAndKeepTheirPlace) {
    run(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    advance(0.25f);
    manager->pauseTarget(node);
    advance(10.0f);
    EXPECT_EQ(node->getPosition(), Vec2(25.0f, 0.0f));
    manager->resumeTarget(node);
    advance(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(50.0f, 0.0f));

    // A node that is not running (or was paused without actions) holds back new actions too.
    node->pause();
    advance(1.0f);
    node->stopAllActions();
    node->pause();
    node->runAction(MoveTo::create(1.0f, Vec2::ZERO));
    advance(1.0f);
    advance(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(50.0f, 0.0f));
    node->resume();
    advance(1.0f);
    advance(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);
}

TEST_F(ActionManagerTest, ActionsMayRemoveAnythingWhileTheManagerUpdates) {
    RefPtr<Node> other = makeNode();
    int laterSteps = 0;
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] {
                                         node->stopAllActions();
                                         other->stopAllActions();
                                         node->runAction(MoveBy::create(1.0f, Vec2(0.0f, 8.0f)));
                                     }),
                                     CallFunc::create([&] { ++laterSteps; })));
    node->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++laterSteps; }))));
    other->runAction(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    advance(0.0f);
    laterSteps = 0;
    advance(0.5f);
    // The rest of the stopped sequence still ran inside the same step (the usual engines do so),
    // the second action and the other node's move did not run after their removal.
    EXPECT_EQ(laterSteps, 1);
    EXPECT_EQ(other->getPosition(), Vec2::ZERO);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    advance(0.5f);  // the move added during the update starts with a zero step
    advance(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(0.0f, 4.0f));
    EXPECT_EQ(laterSteps, 1);
}

TEST_F(ActionManagerTest, ActionsAddedDuringAnUpdateWaitForTheNextOne) {
    // From inside one update, the node whose list is being stepped and another node gain a move:
    // neither may move before the update after next.
    RefPtr<Node> other = makeNode();
    other->runAction(DelayTime::create(10.0f));
    run(CallFunc::create([&] {
        node->runAction(MoveBy::create(1.0f, Vec2(10.0f, 0.0f)));
        other->runAction(MoveBy::create(1.0f, Vec2(10.0f, 0.0f)));
    }));
    advance(0.5f);  // the zero first steps
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);
    EXPECT_EQ(other->getPosition(), Vec2::ZERO);
    advance(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(5.0f, 0.0f));
    EXPECT_EQ(other->getPosition(), Vec2(5.0f, 0.0f));
}

TEST_F(ActionManagerTest, KeepsARemovedNodeAliveUntilTheUpdateEnds) {
    // In one huge step the node removes itself (with cleanup) and the rest of the sequence goes on
    // touching it; the node may only go away after the update (asan checks the accesses).
    RefPtr<Node> parent = makeNode();
    Node* child = Node::create();
    child->setActionManager(manager);
    parent->addChild(child);
    child->onEnter();
    bool ran = false;
    child->runAction(Sequence::create(
        DelayTime::create(0.5f), CallFunc::create([child] { child->removeFromParent(); }),
        MoveBy::create(1.0f, Vec2(1.0f, 1.0f)),
        CallFunc::create([child, &ran] { ran = child->getPosition() == Vec2(1.0f, 1.0f); })));
    advance(0.0f);
    AutoreleasePool::getInstance()->clear();  // now only the parent and the manager hold the child
    advance(5.0f);
    EXPECT_TRUE(ran);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // The manager let go of the child after the update, so it is gone (the fixture checks leaks).
}

TEST_F(ActionManagerTest, ActionsFinishedByHandAreTakenOutWithoutAnotherStep) {
    int calls = 0;
    auto* sequence =
        Sequence::create(MoveBy::create(1.0f, Vec2(10.0f, 0.0f)), CallFunc::create([&calls] { ++calls; }));
    node->runAction(sequence);
    sequence->step(sequence->getDuration() - sequence->getElapsed());  // before the manager ever ran it
    EXPECT_EQ(node->getPosition(), Vec2(10.0f, 0.0f));
    EXPECT_EQ(calls, 1);
    advance(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition(), Vec2(10.0f, 0.0f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, HoldsActionsAndTargetsOnlyWhileRunning) {
    unsigned before = node->getReferenceCount();
    auto* move = MoveBy::create(1.0f, Vec2(1.0f, 0.0f));
    node->runAction(move);
    EXPECT_EQ(node->getReferenceCount(), before + 1);
    EXPECT_EQ(move->getReferenceCount(), 2u);  // the pool's and the manager's
    advance(0.0f);
    advance(1.0f);
    EXPECT_EQ(node->getReferenceCount(), before);
    EXPECT_EQ(move->getReferenceCount(), 1u);

    // A second add of a running action is refused.
    node->runAction(RepeatForever::create(DelayTime::create(1.0f)));
    Action* forever = node->getActionByTag(Action::INVALID_TAG);
    actiontest::LogCapture log;
    manager->addAction(forever, node, false);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"ActionManager::addAction: the action already runs on this target"});
    manager->removeAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
