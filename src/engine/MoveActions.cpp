// Straight-line moves.
#include "engine/MoveActions.h"

#include "engine/ActionFactory.h"
#include "engine/Node.h"
#include "engine/base/Log.h"

namespace engine {

// Interpolates a target's position from the point recorded when the action starts to an end point,
// handing each result to StackedPosition to apply to the node. The absolute move reuses the
// relative one by working out its delta at start.
MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return makeAction<MoveBy>([&](MoveBy& action) {
        action._delta = delta;
        return action.initWithDuration(duration);
    });
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = target->getPosition();
    _endPosition = _startPosition + _delta;
    _stack.start(_startPosition);
}

void MoveBy::update(float t) {
    if (_target) {
        // At t == 1 the stored end point is used, because start + delta * t can miss it by
        // rounding.
        _stack.apply(_target, t == 1.0f ? _endPosition : _startPosition + _delta * t);
    }
}

MoveBy* MoveBy::clone() const {
    return create(_duration, _delta);
}

MoveBy* MoveBy::reverse() const {
    return create(_duration, -_delta);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return makeAction<MoveTo>([&](MoveTo& action) {
        action._destination = position;
        return action.initWithDuration(duration);
    });
}

void MoveTo::startWithTarget(Node* target) {
    // The base call must come first: it records _startPosition, from which the delta is derived.
    // From (10, 0) to (40, 0) the delta is (30, 0).
    MoveBy::startWithTarget(target);
    _delta = _destination - _startPosition;
    _endPosition = _destination;
}

MoveTo* MoveTo::clone() const {
    return create(_duration, _destination);
}

MoveBy* MoveTo::reverse() const {
    log("MoveTo::reverse: an absolute move cannot be reversed");
    return nullptr;
}

}  // namespace engine
