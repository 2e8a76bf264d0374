// Running an action several times, or for ever.
#pragma once

#include "engine/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Runs an action a number of times; each run restarts it from the target's current state, so
// relative actions (MoveBy, RotateBy, ...) add up. A large step finishes every run it passes, with
// the inner action's end callbacks, in order.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;

    FiniteTimeAction* getInnerAction() const { return _inner.get(); }

private:
    RefPtr<FiniteTimeAction> _inner;
    unsigned _times = 1;
    unsigned _completed = 0;
};

// Runs an action again and again and is never done. Time left over at the end of a run carries
// into the next one; a single step runs at most MAX_RUNS_PER_STEP runs (the rest of that step is
// dropped) so that a tiny loop and a huge step cannot stall the frame. A zero-length action runs
// once per step.
class RepeatForever : public ActionInterval {
public:
    static constexpr int MAX_RUNS_PER_STEP = 1000;

    static RepeatForever* create(ActionInterval* action);

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;

    ActionInterval* getInnerAction() const { return _inner.get(); }

private:
    void _restartInner();

    RefPtr<ActionInterval> _inner;
};

}  // namespace engine
