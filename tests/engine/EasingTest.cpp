// Known values of the easing curves and of the easing wrappers around real actions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/EaseActions.h"
#include "engine/MoveActions.h"
#include "engine/Tween.h"

namespace {

using namespace engine;

// One sample of a curve. The name only labels failures, and std::function lets plain functions and
// lambdas with a bound period or rate share one table.
struct CurveCase {
    std::string name;
    std::function<float(float)> curve;
    float t;
    float expected;  // from the closed-form definition, computed by hand
};

std::vector<CurveCase> curveCases() {
    using namespace tweenfunc;
    // The inner lambda captures the period by value because it is called after this function has
    // returned; a reference would dangle. The two rate helpers below do the same.
    auto elastic = [](float period) { return [period](float t) { return elasticEaseOut(t, period); }; };
    auto in = [](float rate) { return [rate](float t) { return easeIn(t, rate); }; };
    auto out = [](float rate) { return [rate](float t) { return easeOut(t, rate); }; };
    // Samples are picked to reach the separate branches of a curve. The standard bounce-out has
    // arcs meeting at 1/2.75, 2/2.75 and 2.5/2.75, about 0.364, 0.727 and 0.909, so 0.2, 0.5, 0.8
    // and 0.95 each test a different arc. In the second one, 7.5625 * (0.5 - 1.5/2.75)^2 + 0.75 =
    // 0.765625.
    return {
        {"sineIn", sineEaseIn, 0.5f, 0.29289322f},  // 1 - cos(pi/4)
        {"sineIn", sineEaseIn, 0.25f, 0.07612047f},
        {"sineOut", sineEaseOut, 0.5f, 0.70710678f},  // sin(pi/4)
        {"sineOut", sineEaseOut, 0.25f, 0.38268343f},
        {"sineInOut", sineEaseInOut, 0.25f, 0.14644661f},  // (1 - cos(pi/4)) / 2
        {"sineInOut", sineEaseInOut, 0.5f, 0.5f},
        {"sineInOut", sineEaseInOut, 0.75f, 0.85355339f},
        {"quadInOut", quadEaseInOut, 0.25f, 0.125f},  // 2 t^2
        {"quadInOut", quadEaseInOut, 0.4f, 0.32f},
        {"quadInOut", quadEaseInOut, 0.75f, 0.875f},  // 1 - 2 (1 - t)^2
        {"cubicIn", cubicEaseIn, 0.5f, 0.125f},
        {"cubicOut", cubicEaseOut, 0.5f, 0.875f},
        {"quintIn", quintEaseIn, 0.5f, 0.03125f},
        {"quintOut", quintEaseOut, 0.5f, 0.96875f},
        {"backIn", backEaseIn, 0.5f, -0.0876975f},  // dips below 0 first
        {"backIn", backEaseIn, 0.3f, -0.08019954f},
        {"backOut", backEaseOut, 0.5f, 1.0876975f},  // overshoots 1
        {"backOut", backEaseOut, 0.3f, 0.90713226f},
        {"elasticOut 0.3", elastic(0.3f), 0.1f, 1.25f},      // 2^-1 sin(30 deg) + 1
        {"elasticOut 0.3", elastic(0.3f), 0.5f, 1.015625f},  // 2^-5 sin(150 deg) + 1
        {"elasticOut 0.75", elastic(0.75f), 0.25f, 1.08838835f},
        {"bounceOut", bounceEaseOut, 0.2f, 0.3025f},  // first arc 7.5625 t^2
        {"bounceOut", bounceEaseOut, 0.5f, 0.765625f},
        {"bounceOut", bounceEaseOut, 0.8f, 0.94f},
        {"bounceOut", bounceEaseOut, 0.95f, 0.98453125f},
        {"easeIn 2.5", in(2.5f), 0.5f, 0.17677670f},  // 0.5^2.5
        {"easeIn 2.5", in(2.5f), 0.3f, 0.04929503f},
        {"easeOut 1.5", out(1.5f), 0.5f, 0.62996052f},  // 0.5^(1/1.5)
        {"easeOut 1.5", out(1.5f), 0.3f, 0.44814047f},
    };
}

TEST(EasingCurves, MatchTheStandardFormulas) {
    for (const CurveCase& c : curveCases()) {
        // The tolerance is absolute and leaves room for float rounding in the sine and power
        // calls, while still catching a wrong constant.
        EXPECT_NEAR(c.curve(c.t), c.expected, 2e-6f) << c.name << " at " << c.t;
    }
}

// Ignores each case's t and expected value and uses only its curve. The ends must hold even for
// the back and elastic curves, which leave the range 0 to 1 in between; otherwise an eased action
// would jump at its start or finish.
TEST(EasingCurves, StartAtZeroAndEndAtOne) {
    for (const CurveCase& c : curveCases()) {
        EXPECT_NEAR(c.curve(0.0f), 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(c.curve(1.0f), 1.0f, 1e-6f) << c.name;
    }
}

class EaseActionTest : public actiontest::ActionFixture {};

// wrap receives the plain move and returns the easing action around it. t is a fraction of the
// duration, not seconds, and expected is a position: the curve's value times the distance of 100.
struct EaseCase {
    std::string name;
    std::function<ActionInterval*(ActionInterval*)> wrap;
    float t;
    float expected;
};

// A move of 100 along x over 2 s shows the curve directly in the node's x.
TEST_F(EaseActionTest, WrappersApplyTheirCurveAndEndExactly) {
    // For the nested bounce case, cubic-out turns 0.5 into 0.875, and bounce-out turns 0.875 into
    // 0.9619140625, so x is 96.19140625. Applying the two curves in the other order would give a
    // different number.
    std::vector<EaseCase> cases = {
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, 0.5f, 29.289322f},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, 0.5f, 70.710678f},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, 0.25f, 14.644661f},
        {"EaseQuadraticActionInOut", [](ActionInterval* a) { return EaseQuadraticActionInOut::create(a); },
         0.25f, 12.5f},
        {"EaseCubicActionIn", [](ActionInterval* a) { return EaseCubicActionIn::create(a); }, 0.5f, 12.5f},
        {"EaseCubicActionOut", [](ActionInterval* a) { return EaseCubicActionOut::create(a); }, 0.5f, 87.5f},
        {"EaseQuinticActionIn", [](ActionInterval* a) { return EaseQuinticActionIn::create(a); }, 0.5f,
         3.125f},
        {"EaseQuinticActionOut", [](ActionInterval* a) { return EaseQuinticActionOut::create(a); }, 0.5f,
         96.875f},
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, 0.5f, -8.76975f},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, 0.5f, 108.76975f},
        {"EaseElasticOut default", [](ActionInterval* a) { return EaseElasticOut::create(a); }, 0.5f,
         101.5625f},
        {"EaseElasticOut 0.75", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.75f); }, 0.25f,
         108.838835f},
        {"EaseBounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }, 0.5f, 76.5625f},
        {"EaseIn 2.5", [](ActionInterval* a) { return EaseIn::create(a, 2.5f); }, 0.5f, 17.677670f},
        {"EaseOut 1.5", [](ActionInterval* a) { return EaseOut::create(a, 1.5f); }, 0.5f, 62.996052f},
        // Nested: the outer curve's value goes through the inner curve.
        {"bounce-out inside cubic-out",
         [](ActionInterval* a) { return EaseCubicActionOut::create(EaseBounceOut::create(a)); }, 0.5f,
         96.19140625f},
        {"ease-in 2.5 inside ease-out 1.5",
         [](ActionInterval* a) { return EaseOut::create(EaseIn::create(a, 2.5f), 1.5f); }, 0.5f,
         31.498026f},  // (0.5^(1/1.5))^2.5 = 0.5^(5/3)
    };
    for (const EaseCase& c : cases) {
        // The node is shared by all cases and the one before left it at x = 100, so it has to go
        // back to 0. y is 7 at both start and target, so the move must leave it alone.
        node->setPosition(Vec2(0.0f, 7.0f));
        ActionInterval* eased = c.wrap(MoveTo::create(2.0f, Vec2(100.0f, 7.0f)));
        ASSERT_NE(eased, nullptr) << c.name;
        run(eased);
        // Turns the fraction into seconds: t = 0.25 of the 2 s move is 0.5 s.
        advance(2.0f * c.t);
        EXPECT_NEAR(node->getPositionX(), c.expected, 1e-3f) << c.name;
        EXPECT_FALSE(eased->isDone()) << c.name;
        // The remaining time is taken from the action itself, so the step lands on the end
        // whatever rounding the first step caused. From here on only the node is checked, since
        // the finished action may already have been released.
        advance(eased->getDuration() - eased->getElapsed());
        // An exact comparison, unlike the one half way: the last step has to put the node on the
        // target itself and not merely close to it.
        EXPECT_EQ(node->getPosition(), Vec2(100.0f, 7.0f)) << c.name;
        // The finished action must be gone, or it could still move the node during the next case.
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(EaseActionTest, CloneAndReverseKeepTheCurve) {
    // The original is never run, only its clone and its reverse are, so the RefPtr is what keeps
    // it alive across the frames in between.
    RefPtr<ActionInterval> original = EaseSineIn::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    run(original->clone());
    advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 29.289322f, 1e-3f);
    advance(0.5f);

    // The reverse of sine-in is sine-out around the reversed move: back by 100, fast at first.
    run(original->reverse());
    advance(0.5f);
    // The clone left the node at 100, so half way back x is 100 - 70.711 = 29.289. Had the reverse
    // kept sine-in, x would be 70.711 here, so this value tells the two curves apart.
    EXPECT_NEAR(node->getPositionX(), 100.0f - 70.710678f, 1e-3f);
    advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 0.0f, 1e-4f);
}

}  // namespace
