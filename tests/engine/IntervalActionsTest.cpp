// The basic interval actions at chosen times: position, scale, rotation, opacity and colour.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/BezierActions.h"
#include "engine/DelayTime.h"
#include "engine/EaseActions.h"
#include "engine/FadeActions.h"
#include "engine/MoveActions.h"
#include "engine/RotateActions.h"
#include "engine/ScaleActions.h"
#include "engine/TintTo.h"

namespace {

using namespace engine;

// The node's animatable state flattened for comparison.
std::vector<float> stateOf(const Node* node) {
    // The order of these eleven values must match the state lambda in actionCases, because they
    // are compared by index alone. A failure message with "value 6" therefore means the rotation
    // about z, and "value 7" the opacity.
    const Vec3& r = node->getRotation3D();
    const Color3B& c = node->getColor();
    return {node->getPositionX(),
            node->getPositionY(),
            node->getScaleX(),
            node->getScaleY(),
            r.x,
            r.y,
            r.z,
            static_cast<float>(node->getOpacity()),
            static_cast<float>(c.r),
            static_cast<float>(c.g),
            static_cast<float>(c.b)};
}

// The time is absolute, so the test has to turn neighbouring checkpoints into steps before it can
// advance the clock.
struct Checkpoint {
    float time;  // seconds since the action started
    std::vector<float> state;
};

// The action is made by a function, so it comes into being when its case runs and not while the
// table is being built.
struct ActionCase {
    std::string name;
    std::function<Action*()> make;
    std::vector<Checkpoint> checkpoints;  // in rising time; the last one is the end
};

// Every case starts from: position (10, 20), scale 2 x 0.5, rotation 3-D (0, 0, 30), opacity 200,
// colour (100, 150, 200).
std::vector<ActionCase> actionCases() {
    // Lists the values in the same order as stateOf, so that both vectors can be compared index by
    // index.
    auto state = [](Vec2 p, float sx, float sy, Vec3 r, float o, Color3B c) {
        return std::vector<float>{p.x, p.y, sx, sy, r.x, r.y, r.z, o, float(c.r), float(c.g), float(c.b)};
    };
    // These three must stay equal to what resetNode sets; properties an action should leave alone
    // are expected to keep exactly these values.
    const Vec2 p0(10.0f, 20.0f);
    const Vec3 r0(0.0f, 0.0f, 30.0f);
    const Color3B c0(100, 150, 200);
    // Expected values are plain interpolation from the start state. MoveTo at 0.5 s of 2 s is a
    // quarter done: 10 + 0.25 * 20 = 15 and 20 - 0.25 * 40 = 10. ScaleBy multiplies the current
    // scale, so it ends at 2 * 3 = 6 and 0.5 * 2 = 1. FadeIn at half time is 200 + 55 * 0.5 =
    // 227.5, which is cut to 227.
    return {
        {"MoveTo",
         [] { return MoveTo::create(2.0f, Vec2(30.0f, -20.0f)); },
         {{0.0f, state(p0, 2, 0.5f, r0, 200, c0)},
          {0.5f, state({15, 10}, 2, 0.5f, r0, 200, c0)},
          {2.0f, state({30, -20}, 2, 0.5f, r0, 200, c0)}}},
        {"MoveBy",
         [] { return MoveBy::create(1.0f, Vec2(-10.0f, 40.0f)); },
         {{0.5f, state({5, 40}, 2, 0.5f, r0, 200, c0)}, {1.0f, state({0, 60}, 2, 0.5f, r0, 200, c0)}}},
        {"ScaleTo uniform",
         [] { return ScaleTo::create(1.0f, 1.0f); },
         {{0.5f, state(p0, 1.5f, 0.75f, r0, 200, c0)}, {1.0f, state(p0, 1, 1, r0, 200, c0)}}},
        {"ScaleTo x/y",
         [] { return ScaleTo::create(1.0f, 4.0f, 0.0f); },
         {{0.25f, state(p0, 2.5f, 0.375f, r0, 200, c0)}, {1.0f, state(p0, 4, 0, r0, 200, c0)}}},
        {"ScaleBy",
         [] { return ScaleBy::create(1.0f, 3.0f, 2.0f); },
         {{0.5f, state(p0, 4, 0.75f, r0, 200, c0)}, {1.0f, state(p0, 6, 1, r0, 200, c0)}}},
        {"RotateBy",
         [] { return RotateBy::create(1.0f, -90.0f); },
         {{0.5f, state(p0, 2, 0.5f, {0, 0, -15}, 200, c0)},
          {1.0f, state(p0, 2, 0.5f, {0, 0, -60}, 200, c0)}}},
        {"RotateTo",
         [] { return RotateTo::create(1.0f, 90.0f); },
         {{0.5f, state(p0, 2, 0.5f, {0, 0, 60}, 200, c0)}, {1.0f, state(p0, 2, 0.5f, {0, 0, 90}, 200, c0)}}},
        {"RotateTo the short way round",
         [] { return RotateTo::create(1.0f, 300.0f); },  // 30 -> 300 turns back by 90 to -60
         {{0.5f, state(p0, 2, 0.5f, {0, 0, -15}, 200, c0)},
          {1.0f, state(p0, 2, 0.5f, {0, 0, -60}, 200, c0)}}},
        {"RotateTo 3-D",
         [] { return RotateTo::create(1.0f, Vec3(20.0f, -40.0f, 30.0f)); },
         {{0.5f, state(p0, 2, 0.5f, {10, -20, 30}, 200, c0)},
          {1.0f, state(p0, 2, 0.5f, {20, -40, 30}, 200, c0)}}},
        {"RotateBy 3-D",
         [] { return RotateBy::create(2.0f, Vec3(0.0f, 12.0f, -30.0f)); },
         {{1.0f, state(p0, 2, 0.5f, {0, 6, 15}, 200, c0)}, {2.0f, state(p0, 2, 0.5f, {0, 12, 0}, 200, c0)}}},
        {"FadeTo (truncating)",
         [] { return FadeTo::create(1.0f, 101); },  // 200 - 99 * 0.25 = 175.25
         {{0.25f, state(p0, 2, 0.5f, r0, 175, c0)}, {1.0f, state(p0, 2, 0.5f, r0, 101, c0)}}},
        {"FadeIn",
         [] { return FadeIn::create(1.0f); },
         {{0.5f, state(p0, 2, 0.5f, r0, 227, c0)}, {1.0f, state(p0, 2, 0.5f, r0, 255, c0)}}},
        {"FadeOut",
         [] { return FadeOut::create(0.5f); },
         {{0.25f, state(p0, 2, 0.5f, r0, 100, c0)}, {0.5f, state(p0, 2, 0.5f, r0, 0, c0)}}},
        {"TintTo",
         [] { return TintTo::create(1.0f, 0, 250, 201); },
         {{0.5f, state(p0, 2, 0.5f, r0, 200, {50, 200, 200})},
          {1.0f, state(p0, 2, 0.5f, r0, 200, {0, 250, 201})}}},
        {"BezierBy",
         [] {
             // These points are offsets from the start, so the end is (10, 20) + (40, 0) = (50,
             // 20). At half time both control points weigh 3/8 and the end 1/8: x is 15 + 5 = 20
             // and y is 15 + 15 = 30.
             return BezierBy::create(1.0f,
                                     BezierConfig{Vec2(0.0f, 40.0f), Vec2(40.0f, 40.0f), Vec2(40.0f, 0.0f)});
         },
         // At 0.5 the cubic is (3/8 + 1/8) of the end-control mix: (20, 30) from the start.
         {{0.5f, state({30, 50}, 2, 0.5f, r0, 200, c0)}, {1.0f, state({50, 20}, 2, 0.5f, r0, 200, c0)}}},
        {"BezierTo",
         [] {
             // The same curve as in BezierBy with the start (10, 20) added to each point, which is
             // why both cases share their checkpoints.
             return BezierTo::create(
                 1.0f, BezierConfig{Vec2(10.0f, 60.0f), Vec2(50.0f, 60.0f), Vec2(50.0f, 20.0f)});
         },
         {{0.5f, state({30, 50}, 2, 0.5f, r0, 200, c0)}, {1.0f, state({50, 20}, 2, 0.5f, r0, 200, c0)}}},
        {"DelayTime",
         [] { return DelayTime::create(1.0f); },
         {{0.5f, state(p0, 2, 0.5f, r0, 200, c0)}, {1.0f, state(p0, 2, 0.5f, r0, 200, c0)}}},
    };
}

// Every case starts from the same node state, so "by" and "to" actions have known end points.
class IntervalActionsTest : public actiontest::ActionFixture {
protected:
    // Sets every property that stateOf reads, so nothing a previous case left behind on the shared
    // node can leak into the next one.
    void resetNode() {
        node->setPosition(Vec2(10.0f, 20.0f));
        node->setScale(2.0f, 0.5f);
        node->setRotation3D(Vec3(0.0f, 0.0f, 30.0f));
        node->setOpacity(200);
        node->setColor(Color3B(100, 150, 200));
    }
};

TEST_F(IntervalActionsTest, ReachTheExpectedStatesAtChosenTimes) {
    for (const ActionCase& c : actionCases()) {
        resetNode();
        // The cast is unchecked, so every row of the table has to make an interval action.
        auto* action = static_cast<ActionInterval*>(run(c.make()));
        float now = 0.0f;
        for (const Checkpoint& checkpoint : c.checkpoints) {
            // advance takes a step, not a point in time: MoveTo with checkpoints 0, 0.5 and 2 is
            // advanced by 0, 0.5 and 1.5.
            advance(checkpoint.time - now);
            now = checkpoint.time;
            std::vector<float> actual = stateOf(node.get());
            for (size_t i = 0; i < actual.size(); ++i) {
                EXPECT_NEAR(actual[i], checkpoint.state[i], 1e-4f)
                    << c.name << " at " << now << " value " << i;
            }
        }
        // Holds only if the last checkpoint of the case lies at the action's full duration.
        EXPECT_TRUE(action->isDone()) << c.name;
        // An action still registered here would keep changing the node during the following case.
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(IntervalActionsTest, SteppedByTheirRemainingTimeLandExactlyOnTheEnd) {
    // Awkward durations and part steps: the end state must be exact, not merely close.
    std::vector<std::function<ActionInterval*()>> makers = {
        [] { return MoveTo::create(0.7f, Vec2(0.3f, 1.1f)); },
        [] { return EaseElasticOut::create(MoveTo::create(0.3f, Vec2(0.3f, 1.1f))); },
        [] { return EaseBounceOut::create(EaseBackOut::create(MoveTo::create(0.9f, Vec2(0.3f, 1.1f)))); },
        [] {
            return BezierTo::create(1.3f,
                                    BezierConfig{Vec2(5.0f, 9.0f), Vec2(-3.0f, 2.0f), Vec2(0.3f, 1.1f)});
        },
    };
    // Each pair of maker and first step gets a fresh action, as a finished one has already used up
    // its time.
    for (size_t i = 0; i < makers.size(); ++i) {
        // 0.058 + (0.7 - 0.058) falls short of 0.7 in float arithmetic.
        for (float firstStep : {0.0f, 0.058f, 0.1f, 0.123f, 0.29f}) {
            // Starts away from the target, so that landing on it proves the action moved the node.
            node->setPosition(Vec2(1.7f, -2.9f));
            ActionInterval* action = run(makers[i]());
            // A first step of 0 covers the action that has been started but has made no progress.
            advance(firstStep);
            // Steps the action directly, past the manager, by exactly what it says is left.
            // Rounding can leave the sum of both steps just under the duration, and the action
            // must still count as done.
            action->step(action->getDuration() - action->getElapsed());
            EXPECT_TRUE(action->isDone()) << "action " << i << " after " << firstStep;
            // Compared for equality on purpose: at the end the eases and the curve must give the
            // target itself, without a rounding error from their formulas.
            EXPECT_EQ(node->getPosition(), Vec2(0.3f, 1.1f)) << "action " << i << " after " << firstStep;
            advance(0.1f);  // the manager only takes a finished action out
            EXPECT_EQ(node->getPosition(), Vec2(0.3f, 1.1f));
            EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        }
    }
}

TEST_F(IntervalActionsTest, MovesStackWithOtherPositionChanges) {
    node->setPosition(Vec2::ZERO);
    // Both moves drive the same node at once. Each must add its own change to the current
    // position; if each wrote its start plus its progress, the later one would wipe out the other.
    run(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    run(MoveBy::create(1.0f, Vec2(0.0f, 50.0f)));
    advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 25.0f, 1e-4f);
    node->setPosition(node->getPosition() + Vec2(0.0f, 1000.0f));  // an outside nudge is kept too
    advance(0.5f);
    // The sum of all three sources: 100 from the first move in x, and 50 from the second plus the
    // nudge of 1000 in y.
    EXPECT_EQ(node->getPosition(), Vec2(100.0f, 1050.0f));
}

TEST_F(IntervalActionsTest, OvershootingEasesDoNotWrapOpacity) {
    // Starting at 0 makes FadeIn cover the whole range, so an ease that runs past its end asks for
    // more than 255.
    node->setOpacity(0);
    run(EaseBackOut::create(FadeIn::create(1.0f)));
    for (int i = 1; i <= 10; ++i) {
        advance(0.1f);
        // A value that wrapped in eight bits would come out small, for example 260 as 4, and fall
        // below this bound.
        EXPECT_GE(node->getOpacity(), 100) << "after " << i * 0.1f << " s";  // 255 + overshoot must clamp
    }
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(IntervalActionsTest, ReverseUndoesRelativeActions) {
    resetNode();
    // The RefPtrs keep the originals alive through the loop. Only clones of them are run, so
    // reverse is asked of an action that was never started.
    std::vector<RefPtr<ActionInterval>> forward = {
        MoveBy::create(1.0f, Vec2(5.0f, -7.0f)), ScaleBy::create(1.0f, 2.0f, 4.0f),
        RotateBy::create(1.0f, 45.0f),
        BezierBy::create(1.0f, BezierConfig{Vec2(3.0f, 9.0f), Vec2(8.0f, -1.0f), Vec2(4.0f, 4.0f)})};
    for (const auto& action : forward) {
        // The node is not reset between the actions; each pair has to bring it back to where that
        // pair began.
        std::vector<float> before = stateOf(node.get());
        run(action->clone());
        advance(1.0f);
        // Without this check an action that does nothing would pass, since its reverse would have
        // nothing to undo.
        EXPECT_NE(stateOf(node.get()), before);
        ActionInterval* back = action->reverse();
        ASSERT_NE(back, nullptr);
        run(back);
        advance(1.0f);
        std::vector<float> after = stateOf(node.get());
        for (size_t i = 0; i < after.size(); ++i) {
            // A tolerance is needed because going there and back in float arithmetic may not
            // restore the last bits.
            EXPECT_NEAR(after[i], before[i], 1e-4f);
        }
    }
    // Absolute actions have no reverse.
    actiontest::LogCapture log;
    EXPECT_EQ(RefPtr<MoveTo>(MoveTo::create(1.0f, Vec2::ZERO))->reverse(), nullptr);
    // Comparing the whole list also proves that the refusal is logged once and that nothing else
    // is.
    EXPECT_EQ(log.lines, std::vector<std::string>{"MoveTo::reverse: an absolute move cannot be reversed"});
}

}  // namespace
