// Repeated actions.
#include "engine/RepeatActions.h"

#include <algorithm>

#include "engine/ActionFactory.h"
#include "engine/base/Log.h"

namespace engine {

// Wraps an inner action and drives it through run after run. Repeat is a timed action as long as
// all its runs together, and maps its overall progress to a run number and a progress within that
// run. RepeatForever has no length of its own and overrides step() to pass real time to the inner
// action. Both stop and restart the inner action between runs.
Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return makeAction<Repeat>([&](Repeat& repeat) {
        if (!action) {
            log("Repeat::create: null action");
            return false;
        }
        repeat._inner = action;
        repeat._times = times;
        return repeat.initWithDuration(action->getDuration() * static_cast<float>(times));
    });
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    if (_times > 0) {
        _inner->startWithTarget(target);
    }
}

void Repeat::stop() {
    // After the last run update() has already stopped the inner action, so it must not be stopped
    // twice.
    if (_completed < _times && _inner->getTarget()) {
        _inner->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!_target) {
        return;
    }
    float runs = t >= 1.0f ? static_cast<float>(_times) : t * static_cast<float>(_times);
    // With 3 runs and t = 0.5, runs is 1.5: the first run is finished and stopped, the second
    // started and then updated to 0.5 below.
    while (_completed < _times && runs >= static_cast<float>(_completed + 1)) {
        _inner->update(1.0f);
        _inner->stop();
        ++_completed;
        if (_completed < _times) {
            _inner->startWithTarget(_target);
        }
    }
    if (_completed < _times) {
        _inner->update(std::max(runs - static_cast<float>(_completed), 0.0f));
    }
}

Repeat* Repeat::clone() const {
    return create(_inner->clone(), _times);
}

// An inner action that has no reverse makes the whole reverse null.
Repeat* Repeat::reverse() const {
    FiniteTimeAction* back = _inner->reverse();
    return back ? create(back, _times) : nullptr;
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return makeAction<RepeatForever>([&](RepeatForever& repeat) {
        if (!action) {
            log("RepeatForever::create: null action");
            return false;
        }
        repeat._inner = action;
        return repeat.initWithDuration(0.0f);
    });
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (_inner->getTarget()) {
        _inner->stop();
    }
    ActionInterval::stop();
}

void RepeatForever::_restartInner() {
    _inner->stop();
    _inner->startWithTarget(_target);
}

void RepeatForever::step(float dt) {
    if (!_target) {
        return;
    }
    // Without this branch a zero-length action would leave no room to use up time, and the loop
    // would spin to its limit.
    if (_inner->getDuration() <= 0.0f) {
        _inner->step(0.0f);
        _restartInner();
        return;
    }
    float left = std::max(dt, 0.0f);
    for (int runs = 0; runs < MAX_RUNS_PER_STEP; ++runs) {
        float room = _inner->getDuration() - _inner->getElapsed();
        // With duration 1, elapsed 0.75 and a step of 0.5, room is 0.25: the run ends and 0.25 is
        // left for the next one.
        if (left < room) {
            _inner->step(left);
            return;
        }
        _inner->step(room);
        left -= room;
        _restartInner();
    }
}

RepeatForever* RepeatForever::clone() const {
    return create(_inner->clone());
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* back = _inner->reverse();
    return back ? create(back) : nullptr;
}

}  // namespace engine
