// Time keeping of interval actions.
#include "engine/ActionInterval.h"

#include <algorithm>
#include <cfloat>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Closer than this to the end (relative) counts as the end: elapsed + (duration - elapsed) is not
// always exactly duration in float arithmetic.
constexpr float END_TOLERANCE = 4.0f * FLT_EPSILON;

}  // namespace

bool ActionInterval::initWithDuration(float duration) {
    _duration = std::max(duration, 0.0f);
    _elapsed = 0.0f;
    _stepped = false;
    return true;
}

bool ActionInterval::isDone() const {
    return _stepped && _elapsed >= _duration;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _stepped = false;
}

void ActionInterval::step(float dt) {
    _stepped = true;
    _elapsed += std::max(dt, 0.0f);
    if (_duration - _elapsed <= _duration * END_TOLERANCE) {
        _elapsed = std::max(_elapsed, _duration);
    }
    update(_elapsed >= _duration ? 1.0f : _elapsed / _duration);
}

ActionInterval* ActionInterval::reverse() const {
    log("ActionInterval::reverse: this action cannot be reversed");
    return nullptr;
}

}  // namespace engine
