// Cubic Bézier moves.
#include "engine/BezierActions.h"

#include "engine/ActionFactory.h"
#include "engine/Node.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// The cubic Bézier through 0, b, c, d at t.
float bezierAt(float b, float c, float d, float t) {
    float u = 1.0f - t;
    // The start point is 0, so its u * u * u term drops out. With b = 10, c = 20, d = 30 and t =
    // 0.5 the terms are 3.75, 7.5 and 3.75, which add up to 15.
    return 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

}  // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return makeAction<BezierBy>([&](BezierBy& action) {
        action._config = config;
        return action.initWithDuration(duration);
    });
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = target->getPosition();
    // The end is fixed once at the start, from the offset in _config, which must be filled in by
    // then.
    _endPosition = _startPosition + _config.endPosition;
    _stack.start(_startPosition);
}

void BezierBy::update(float t) {
    if (!_target) {
        return;
    }
    // The last step uses the stored end, so rounding in the polynomial cannot leave the target
    // slightly off.
    if (t == 1.0f) {
        _stack.apply(_target, _endPosition);
        return;
    }
    Vec2 along(bezierAt(_config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, t),
               bezierAt(_config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, t));
    _stack.apply(_target, _startPosition + along);
}

BezierBy* BezierBy::clone() const {
    return create(_duration, _config);
}

BezierBy* BezierBy::reverse() const {
    // The same curve walked backwards, seen from its end point.
    BezierConfig back;
    // On one axis, control points 10 and 20 with end 30 become -10 and -20 with end -30: the
    // control points swap places and are measured from the old end.
    back.endPosition = -_config.endPosition;
    back.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    back.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, back);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return makeAction<BezierTo>([&](BezierTo& action) {
        // The absolute points are kept apart from _config, because the offsets depend on where the
        // target stands when the action starts.
        action._absolute = config;
        return action.initWithDuration(duration);
    });
}

void BezierTo::startWithTarget(Node* target) {
    Vec2 start = target->getPosition();
    _config.controlPoint_1 = _absolute.controlPoint_1 - start;
    _config.controlPoint_2 = _absolute.controlPoint_2 - start;
    _config.endPosition = _absolute.endPosition - start;
    // This call must follow the conversion, since the base class derives the end position from
    // _config. A start at 100 and an end at 130 give an offset of 30.
    BezierBy::startWithTarget(target);
    // Adding the offset back to the start can round, so the exact requested point replaces the
    // sum.
    _endPosition = _absolute.endPosition;
}

BezierTo* BezierTo::clone() const {
    // Cloning the absolute points lets the copy work out new offsets for its own target and start.
    return create(_duration, _absolute);
}

BezierBy* BezierTo::reverse() const {
    log("BezierTo::reverse: an absolute path cannot be reversed");
    return nullptr;
}

}  // namespace engine
