// Sequences, spawns, repeats and the instant actions, including huge steps and end callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/DelayTime.h"
#include "engine/EaseActions.h"
#include "engine/FadeActions.h"
#include "engine/InstantActions.h"
#include "engine/MoveActions.h"
#include "engine/RepeatActions.h"
#include "engine/ScaleActions.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"

namespace {

using namespace engine;

// note() makes an action that logs its text, so the order of the parts can be read back.
class CompositeActionsTest : public actiontest::ActionFixture {
protected:
    // The action reaches the log through the fixture, while the text is copied into it and may be
    // a temporary.
    CallFunc* note(const std::string& text) {
        return CallFunc::create([this, text] { log.push_back(text); });
    }

    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// An instant action runs in the same step that finishes the move before it: "a" appears at 1.0 s
// and "b" at 2.0 s, with no extra update needed.
TEST_F(CompositeActionsTest, SequenceRunsItsActionsInOrder) {
    auto* sequence = run(Sequence::create(MoveBy::create(1.0f, Vec2(10.0f, 0.0f)), note("a"),
                                          MoveBy::create(1.0f, Vec2(0.0f, 10.0f)), note("b")));
    EXPECT_FLOAT_EQ(sequence->getDuration(), 2.0f);
    advance(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(5.0f, 0.0f));
    EXPECT_TRUE(log.empty());
    advance(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(10.0f, 0.0f));
    EXPECT_EQ(log, Log{"a"});
    advance(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(10.0f, 5.0f));
    advance(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(10.0f, 10.0f));
    EXPECT_EQ(log, (Log{"a", "b"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The list ends at the nullptr, so the note behind it never becomes part of the sequence. What
// remains lasts 0.3 + 0.2 + 0.1 = 0.6 s, and one step far beyond that must still run each part
// once, the nested sequence included.
TEST_F(CompositeActionsTest, OneHugeStepFinishesEveryChildOnceInOrder) {
    node->setVisible(false);
    auto* sequence = run(
        Sequence::create(note("start"), Show::create(), MoveTo::create(0.3f, Vec2(3.0f, 4.0f)), note("moved"),
                         DelayTime::create(0.2f), Sequence::create(note("inner"), FadeTo::create(0.1f, 7)),
                         Hide::create(), note("end"), nullptr, note("after the terminator")));
    EXPECT_EQ(log, Log{"start"});  // leading instants run on the zero first step
    sequence->step(1000.0f);
    EXPECT_EQ(log, (Log{"start", "moved", "inner", "end"}));
    EXPECT_EQ(node->getPosition(), Vec2(3.0f, 4.0f));
    EXPECT_EQ(node->getOpacity(), 7);
    EXPECT_FALSE(node->isVisible());
    EXPECT_TRUE(sequence->isDone());
    sequence->step(1.0f);  // stepping a finished sequence again changes nothing
    advance(1.0f);
    EXPECT_EQ(log.size(), 4u);
}

// With a duration of zero there is no progress to divide the time by, yet each note must run once,
// however large the later updates are.
TEST_F(CompositeActionsTest, SequenceOfInstantsRunsEachExactlyOnce) {
    auto* sequence = Sequence::create(note("1"), note("2"), note("3"));
    EXPECT_EQ(sequence->getDuration(), 0.0f);
    run(sequence);
    advance(1e6f);
    advance(1e6f);
    EXPECT_EQ(log, (Log{"1", "2", "3"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Children share one clock but end at different times. At 0.25 s the fade is halfway, and 255 *
// 0.5 = 127.5 is cut to 127. At 0.75 s the fade rests at 255 while the move goes on to 75.
TEST_F(CompositeActionsTest, SpawnRunsSideBySideAndFinishesShortChildrenOnce) {
    node->setOpacity(0);
    auto* spawn =
        run(Spawn::create(MoveTo::create(1.0f, Vec2(100.0f, 0.0f)), FadeIn::create(0.5f),
                          Sequence::create(DelayTime::create(0.25f), note("short end")), note("instant")));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    EXPECT_EQ(log, Log{"instant"});
    advance(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(25.0f, 0.0f));
    EXPECT_EQ(node->getOpacity(), 127);
    EXPECT_EQ(log, (Log{"instant", "short end"}));
    advance(0.5f);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getPosition(), Vec2(75.0f, 0.0f));
    advance(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(100.0f, 0.0f));
    // The short sequence ended long before the spawn did, and its note must not run again on the
    // later steps.
    EXPECT_EQ(log, (Log{"instant", "short end"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActionsTest, EaseAroundASpawnReachesItsLongestChildren) {
    // The popup's show: back-out overshoots the scale past 1 before settling on it.
    node->setScale(0.5f);
    // Ten steps of 0.05 s cover the whole half second. A scale of 1.02 means an eased progress of
    // 1.04, as 0.5 + 0.5 * 1.04 = 1.02, so the spawn has to pass values above 1 on to its
    // children.
    run(EaseBackOut::create(Spawn::create(ScaleTo::create(0.5f, 1.0f), FadeIn::create(0.5f))));
    float largest = 0.0f;
    for (int i = 0; i < 10; ++i) {
        advance(0.05f);
        largest = std::max(largest, node->getScale());
    }
    EXPECT_GT(largest, 1.02f);
    EXPECT_EQ(node->getScale(), 1.0f);
    EXPECT_EQ(node->getOpacity(), 255);
}

// Each run starts where the one before ended, so three moves of 10 add up to 30. A run takes two
// steps of 0.25 s, which is why the callback count rises on every second step.
TEST_F(CompositeActionsTest, RepeatAccumulatesRelativeActionsAndKeepsEndCallbacks) {
    int ends = 0;
    auto* repeat = run(Repeat::create(
        Sequence::create(MoveBy::create(0.5f, Vec2(10.0f, 0.0f)), CallFunc::create([&ends] { ++ends; })), 3));
    EXPECT_FLOAT_EQ(repeat->getDuration(), 1.5f);
    std::vector<int> endsSeen;
    for (int i = 0; i < 6; ++i) {
        advance(0.25f);
        endsSeen.push_back(ends);
    }
    EXPECT_EQ(endsSeen, (std::vector<int>{0, 1, 1, 2, 2, 3}));
    EXPECT_EQ(node->getPosition(), Vec2(30.0f, 0.0f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // One huge step: every run with its callback, no run skipped.
    ends = 0;
    // The second repeat is measured from zero, so four runs of 10 must end at 40.
    node->setPosition(Vec2::ZERO);
    run(Repeat::create(
        Sequence::create(MoveBy::create(0.5f, Vec2(0.0f, 10.0f)), CallFunc::create([&ends] { ++ends; })), 4));
    advance(100.0f);
    EXPECT_EQ(ends, 4);
    EXPECT_EQ(node->getPosition(), Vec2(0.0f, 40.0f));

    // An instant action repeated takes no time and runs every time at once.
    run(Repeat::create(note("again"), 3));
    EXPECT_EQ(log, (Log{"again", "again", "again"}));
}

// Time left over at the end of a run goes into the next one: the fourth step reaches 1.2 s, so the
// second run starts 0.2 s in. Without this, 35 steps of 0.3 s would not give 10 whole runs and a
// position of 10.5.
TEST_F(CompositeActionsTest, RepeatForeverCarriesTimeOverAndIsNeverDone) {
    int loops = 0;
    auto* forever = run(RepeatForever::create(
        Sequence::create(MoveBy::create(1.0f, Vec2(1.0f, 0.0f)), CallFunc::create([&loops] { ++loops; }))));
    for (int i = 0; i < 35; ++i) {
        advance(0.3f);
    }
    EXPECT_EQ(loops, 10);  // 10.5 s
    EXPECT_NEAR(node->getPositionX(), 10.5f, 1e-3f);
    advance(2.5f);  // one step over several whole runs
    EXPECT_EQ(loops, 13);
    EXPECT_NEAR(node->getPositionX(), 13.0f, 1e-3f);
    EXPECT_FALSE(forever->isDone());
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(CompositeActionsTest, RepeatForeverBoundsTheWorkOfOneStep) {
    int loops = 0;
    run(RepeatForever::create(
        Sequence::create(DelayTime::create(0.001f), CallFunc::create([&loops] { ++loops; }))));
    // This step would hold about 1e12 runs of a millisecond each, so the limit is what lets the
    // update return.
    advance(1e9f);
    EXPECT_EQ(loops, RepeatForever::MAX_RUNS_PER_STEP);

    // A zero-length loop runs once per step.
    int instantLoops = 0;
    // The first loop never ends by itself and would otherwise go on running beside the next one.
    node->stopAllActions();
    run(RepeatForever::create(Sequence::create(CallFunc::create([&instantLoops] { ++instantLoops; }))));
    advance(1.0f);
    advance(1.0f);
    EXPECT_EQ(instantLoops, 3);  // the zero first step and two more
}

// The fixture's own reference keeps the node alive once its parent lets go of it, so it can still
// be checked afterwards.
TEST_F(CompositeActionsTest, RemoveSelfTakesTheNodeOutOfItsParent) {
    RefPtr<Node> parent = Node::create();
    parent->addChild(node);
    run(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(), DelayTime::create(0.5f),
                         note("later")));
    advance(0.4f);
    EXPECT_EQ(node->getParent(), parent.get());
    // This step passes the removal at 0.5 s but stops at 0.6 s, short of the note due at 1.0 s.
    // The long update after it would reach the note if the sequence were still running.
    advance(0.2f);
    advance(1.0f);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // Cleanup stopped the node's actions, the rest of the sequence included.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Each clone keeps its own progress and target, and the original is never run. The copied
// callbacks write to the same log, hence the two entries.
TEST_F(CompositeActionsTest, ClonesRunIndependently) {
    RefPtr<Sequence> original = Sequence::create(MoveBy::create(1.0f, Vec2(10.0f, 0.0f)), note("done"));
    RefPtr<Node> other = Node::create();
    other->setActionManager(manager);
    other->onEnter();
    other->runAction(original->clone());
    // The zero update inside run() steps the whole manager, so it also starts the other node's
    // clone, and both finish in the one update below.
    run(original->clone());
    advance(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(10.0f, 0.0f));
    EXPECT_EQ(other->getPosition(), Vec2(10.0f, 0.0f));
    EXPECT_EQ(log, (Log{"done", "done"}));
    other->onExit();
}

}  // namespace
