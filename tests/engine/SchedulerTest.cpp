// Scheduler timing: intervals, repeats, delays, priorities, pausing, changes from inside
// callbacks and the main-thread queue.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "RecordingRenderer.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"

using namespace engine;
using engine::testing::EngineTest;

namespace {

// A private scheduler advanced by hand, as a battle scene drives its own.
class SchedulerTest : public EngineTest {
protected:
    // The base class runs first so that its count of live objects is taken before the scheduler
    // exists; TearDown undoes the two steps in reverse.
    void SetUp() override {
        EngineTest::SetUp();
        _scheduler = new Scheduler();
    }
    void TearDown() override {
        // The scheduler has to go before the base class compares the live objects with its count
        // from SetUp, or it would show up there as a leak.
        _scheduler->release();
        EngineTest::TearDown();
    }

    // Advances n frames of dt.
    void run(int frames, float dt) {
        for (int i = 0; i < frames; ++i) {
            _scheduler->update(dt);
        }
    }

    Scheduler* _scheduler = nullptr;
    int _target = 0;  // any address serves as a target
    std::vector<float> _calls;
};

// One row of the timing table. repeat counts the calls after the first, so 0 means one call and 2
// means three. delay is the wait before the first call; with delay 0 the first call waits for one
// interval instead.
struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    float dt;
    int frames;
    std::vector<float> expected;  // dt passed to each call
    // Whether the timer has used up its calls and left the scheduler by the end of the frames.
    bool finished;
};

TEST_F(SchedulerTest, IntervalRepeatAndDelayTable) {
    const TimerCase cases[] = {
        {"every frame", 0, Scheduler::REPEAT_FOREVER, 0, 0.25f, 3, {0.25f, 0.25f, 0.25f}, false},
        {"every frame with dt 0", 0, Scheduler::REPEAT_FOREVER, 0, 0, 2, {0, 0}, false},
        {"half a second", 0.5f, Scheduler::REPEAT_FOREVER, 0, 0.25f, 5, {0.5f, 0.5f}, false},
        {"repeat 2 means three calls", 0.25f, 2, 0, 0.25f, 6, {0.25f, 0.25f, 0.25f}, true},
        {"once after a delay", 0, 0, 0.6f, 0.25f, 6, {0.6f}, true},
        {"delay then interval", 0.5f, 1, 0.25f, 0.25f, 8, {0.25f, 0.5f}, true},
        {"catch up after a long frame", 0.1f, 3, 0, 0.35f, 1, {0.1f, 0.1f, 0.1f}, false},
        {"catch up stops at the repeat count", 0.1f, 1, 0, 0.35f, 1, {0.1f, 0.1f}, true},
    };

    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        _calls.clear();
        // Every row reuses the same key and target. The callback gets the timer's own step, not
        // the time that passed: with delay 0.6 and dt 0.25 the call comes in the third frame, at
        // 0.75 s, yet receives 0.6.
        _scheduler->schedule([this](float d) { _calls.push_back(d); }, &_target, c.interval, c.repeat,
                             c.delay, false, "timer");
        run(c.frames, c.dt);
        ASSERT_EQ(_calls.size(), c.expected.size());
        for (size_t i = 0; i < _calls.size(); ++i) {
            EXPECT_NEAR(_calls[i], c.expected[i], 1e-5f);
        }
        // A repeat of 3 allows four calls, so after 0.35 s at an interval of 0.1 three have run
        // and the timer is still scheduled. With a repeat of 1 the same frame ends it after two.
        EXPECT_EQ(_scheduler->isScheduled("timer", &_target), !c.finished);
        // Rows that repeat forever would otherwise still hold the key, and the next row would
        // change an existing timer instead of starting a new one.
        _scheduler->unscheduleAllForTarget(&_target);
    }
}

TEST_F(SchedulerTest, KeysAreIndependentPerTargetAndReschedulingUpdatesTheInterval) {
    int other = 0;
    int a = 0, b = 0, c = 0;
    _scheduler->schedule([&](float) { ++a; }, &_target, 0, false, "a");
    _scheduler->schedule([&](float) { ++b; }, &_target, 0, false, "b");
    _scheduler->schedule([&](float) { ++c; }, &other, 0, false, "a");
    run(2, 0.1f);
    _scheduler->unschedule("a", &_target);
    // A timer is found by key and target together, so removing "a" from one target leaves the
    // other target's "a" running.
    EXPECT_FALSE(_scheduler->isScheduled("a", &_target));
    EXPECT_TRUE(_scheduler->isScheduled("a", &other));
    run(1, 0.1f);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(c, 3);
    // The key "b" is still scheduled, so this call changes its interval from every frame to 1 s.
    // The five frames below add up to 0.5 s, too short for another call.
    _scheduler->schedule([&](float) { ++b; }, &_target, 1.0f, false, "b");
    run(5, 0.1f);
    EXPECT_EQ(b, 3) << "now once a second";
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthersAndAddNewOnes) {
    std::vector<std::string> log;
    int second = 0;
    // "self" is scheduled before "victim" and so runs first in the frame, which lets it remove the
    // victim before its first call.
    _scheduler->schedule(
        [&](float) {
            log.push_back("self");
            _scheduler->unschedule("self", &_target);
            _scheduler->unschedule("victim", &second);
            _scheduler->schedule([&](float) { log.push_back("added"); }, &_target, 0, false, "added");
        },
        &_target, 0, false, "self");
    _scheduler->schedule([&](float) { log.push_back("victim"); }, &second, 0, false, "victim");
    run(3, 0.1f);
    // The timer added during the first frame does not run in that frame: "self" comes from frame
    // one, and the two "added" from frames two and three.
    EXPECT_EQ(log, (std::vector<std::string>{"self", "added", "added"}));
}

TEST_F(SchedulerTest, AOneShotMayScheduleItsOwnKeyAgain) {
    int calls = 0;
    // The lambda captures the std::function that holds it, so that it can schedule itself again.
    // That variable must outlive the run.
    std::function<void(float)> again = [&](float) {
        if (++calls < 3) {
            _scheduler->schedule(again, &_target, 0, 0, 0.5f, false, "chain");
        }
    };
    _scheduler->schedule(again, &_target, 0, 0, 0.5f, false, "chain");
    // Three links of 0.5 s need at least 1.5 s. Eight frames give 2 s, so a fourth call would have
    // time to show itself.
    run(8, 0.25f);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(_scheduler->isScheduled("chain", &_target));
}

TEST_F(SchedulerTest, UnscheduleAllForTargetFromInsideItsCallback) {
    int calls = 0;
    int updates = 0;
    // The per-frame update and the timer share one target, so the single unscheduleAllForTarget
    // call below has to end both. The update still counts one call, because updates run before
    // timers within a frame.
    _scheduler->scheduleUpdate([&](float) { ++updates; }, &_target, 0, false);
    _scheduler->schedule(
        [&](float) {
            ++calls;
            _scheduler->unscheduleAllForTarget(&_target);
        },
        &_target, 0.1f, 5, 0, false, "many");
    run(1, 1.0f);  // would catch up five times
    run(2, 1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(updates, 1);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityBeforeTimersAndPausedTargetsWait) {
    std::vector<std::string> order;
    int a = 0, b = 0, c = 0;
    // The timer is registered first on purpose: the expected order comes from the priorities,
    // lowest number first, and timers follow after all updates.
    _scheduler->schedule([&](float) { order.push_back("timer"); }, &a, 0, false, "t");
    _scheduler->scheduleUpdate([&](float) { order.push_back("late"); }, &a, 5, false);
    _scheduler->scheduleUpdate([&](float) { order.push_back("first"); }, &b, -5, false);
    _scheduler->scheduleUpdate([&](float) { order.push_back("system"); }, &c, Scheduler::PRIORITY_SYSTEM,
                               false);
    run(1, 0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"system", "first", "late", "timer"}));

    order.clear();
    // Pausing works per target, so it silences both the "late" update and the timer of a, while b
    // and c carry on.
    _scheduler->pauseTarget(&a);
    EXPECT_TRUE(_scheduler->isTargetPaused(&a));
    run(1, 0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"system", "first"}));
    _scheduler->resumeTarget(&a);
    order.clear();
    _scheduler->unscheduleUpdate(&b);
    run(1, 0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"system", "late", "timer"}));
}

TEST_F(SchedulerTest, TimeScaleStretchesEveryStep) {
    // A frame of 0.25 s becomes 0.5 s for the callback.
    _scheduler->setTimeScale(2.0f);
    _scheduler->schedule([this](float d) { _calls.push_back(d); }, &_target, 0, false, "t");
    run(1, 0.25f);
    ASSERT_EQ(_calls.size(), 1u);
    EXPECT_FLOAT_EQ(_calls[0], 0.5f);
}

TEST_F(SchedulerTest, FunctionsFromOtherThreadsRunFirstInTheNextUpdate) {
    std::vector<std::string> order;
    _scheduler->scheduleUpdate([&](float) { order.push_back("update"); }, &_target, 0, false);
    std::atomic<int> queued{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop variable changes while the thread runs; the rest
        // is shared by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                _scheduler->performFunctionInMainThread(
                    [&order, t] { order.push_back("thread" + std::to_string(t)); });
                ++queued;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(order.empty()) << "nothing runs before the main thread updates";
    // A function queued by a queued function waits for the following update. The outer one logs
    // nothing itself.
    _scheduler->performFunctionInMainThread(
        [&] { _scheduler->performFunctionInMainThread([&] { order.push_back("next frame"); }); });
    run(1, 0.1f);
    // 4 threads times 25 functions make 100 entries, and the update adds the last one.
    ASSERT_EQ(order.size(), 101u);
    EXPECT_EQ(order.back(), "update");
    run(1, 0.1f);
    EXPECT_EQ(order[101], "next frame");
}

TEST_F(SchedulerTest, NodeCallbacksPauseWithTheNodeAndEndWithIt) {
    Node* node = Node::create();
    node->retain();
    node->setScheduler(_scheduler);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    node->scheduleOnce([&](float) { ticks += 100; }, 0.15f, "once");
    run(2, 0.1f);
    EXPECT_EQ(ticks, 0) << "a node outside the running scene is paused";
    // Time spent paused does not count towards the 0.15 s delay. It starts here and ends in the
    // second 0.1 s frame, so two ticks plus 100 make 102.
    node->onEnter();
    run(2, 0.1f);
    EXPECT_EQ(ticks, 102);
    EXPECT_FALSE(node->isScheduled("once"));
    node->onExit();
    run(1, 0.1f);
    EXPECT_EQ(ticks, 102);
    node->release();  // the destructor unschedules
    run(1, 0.1f);
    EXPECT_EQ(ticks, 102);
}

}  // namespace
