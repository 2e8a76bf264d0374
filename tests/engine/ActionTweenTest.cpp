// Tweening by key: the delegate sees every step's value with its key, ending exactly on the target.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/ActionTween.h"
#include "engine/EaseActions.h"
#include "engine/Spawn.h"

namespace {

using namespace engine;

// A node that records what the tween tells it.
class RecordingNode : public Node, public ActionTweenDelegate {
public:
    // The new node belongs to the autorelease pool, so a caller that wants to keep it must take
    // its own reference, as the fixture does with its RefPtr.
    static RecordingNode* create() {
        auto* node = new RecordingNode();
        node->autorelease();
        return node;
    }
    // Calls are kept in arrival order with the key first, so a test can check both the values and
    // how two tweens interleave.
    void updateTweenAction(float value, const std::string& key) override { calls.emplace_back(key, value); }

    std::vector<std::pair<std::string, float>> calls;
};

// A node that records every tween value it is handed.
class ActionTweenTest : public actiontest::ActionFixture {
protected:
    // The base set-up comes first because it creates the manager used here and counts the live
    // objects before this target exists.
    void SetUp() override {
        ActionFixture::SetUp();
        target = RecordingNode::create();
        target->setActionManager(manager);
        target->onEnter();
    }
    // The target must be let go before the base tear-down, which releases the manager and then
    // counts the live objects; a reference still held here would fail that leak check.
    void TearDown() override {
        target->onExit();
        target->cleanup();
        target.reset();
        ActionFixture::TearDown();
    }

    RefPtr<RecordingNode> target;
};

TEST_F(ActionTweenTest, CallsTheDelegateWithTheKeyOnEveryStep) {
    target->runAction(Spawn::create(ActionTween::create(1.0f, "digits#i>%", 10.0f, 30.0f),
                                    ActionTween::create(0.5f, "scaleX", 1.0f, 0.5f)));
    advance(0.0f);
    advance(0.25f);
    advance(0.25f);
    advance(0.3f);
    advance(0.2f);
    std::vector<std::pair<std::string, float>> expected = {
        {"digits#i>%", 10.0f}, {"scaleX", 1.0f}, {"digits#i>%", 15.0f}, {"scaleX", 0.75f},
        {"digits#i>%", 20.0f}, {"scaleX", 0.5f}, {"digits#i>%", 26.0f}, {"digits#i>%", 30.0f},
    };
    // A wrong count has to end the test here, since the loop below indexes both lists up to the
    // expected size.
    ASSERT_EQ(target->calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(target->calls[i].first, expected[i].first) << i;
        EXPECT_NEAR(target->calls[i].second, expected[i].second, 1e-4f) << i;
    }
}

TEST_F(ActionTweenTest, EasedCountEndsExactlyOnTheTarget) {
    auto* count = EaseQuadraticActionInOut::create(ActionTween::create(0.3f, "digits#f2", 0.1f, 1234.567f));
    target->runAction(count);
    advance(0.0f);
    advance(0.1f);
    // Stepping by exactly the time that is left finishes the count by hand, and the last value
    // must then equal the target without any tolerance, even through the easing.
    count->step(count->getDuration() - count->getElapsed());
    EXPECT_EQ(target->calls.back().second, 1234.567f);
    size_t callsAtTheEnd = target->calls.size();
    advance(0.1f);  // the manager takes the finished count out without stepping it again
    EXPECT_EQ(target->calls.size(), callsAtTheEnd);
    // Reversing 1 to 2 gives 2 to 1, so the clone's zero first step already reports 2.
    RefPtr<ActionInterval> back = ActionTween::create(1.0f, "x", 1.0f, 2.0f)->reverse();
    target->runAction(back->clone());
    advance(0.0f);
    EXPECT_EQ(target->calls.back(), (std::pair<std::string, float>{"x", 2.0f}));
}

// The fixture's plain node is no delegate. Two updates give a single log line, and the action
// still runs out and is removed instead of staying on the node.
TEST_F(ActionTweenTest, TargetWithoutTheDelegateIsLoggedAndLeftAlone) {
    actiontest::LogCapture log;
    node->runAction(ActionTween::create(0.5f, "scaleY", 0.0f, 1.0f));
    advance(0.0f);
    advance(1.0f);
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"ActionTween: the target of \"scaleY\" is not a tween delegate"});
    EXPECT_EQ(node->getScaleY(), 1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
