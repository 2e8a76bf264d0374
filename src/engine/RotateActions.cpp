// Rotation actions.
#include "engine/RotateActions.h"

#include <cmath>

#include "engine/ActionFactory.h"
#include "engine/Node.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// The way from start to destination that turns at most half a circle; start is first brought
// into (-360, 360). Sets the turn and the angle reached (destination plus a whole turn at most).
void shortestTurn(float start, float destination, float& normalizedStart, float& turn, float& end) {
    // fmod keeps the sign: 730 becomes 10, and -350 stays -350.
    normalizedStart = std::fmod(start, 360.0f);
    float wrap = 0.0f;
    float diff = destination - normalizedStart;
    // From 10 to 350 diff is 340, so wrap is -360: the turn is -20 and the end -10. A diff of
    // exactly 180 or -180 is not wrapped.
    if (diff > 180.0f) {
        wrap = -360.0f;
    } else if (diff < -180.0f) {
        wrap = 360.0f;
    }
    turn = diff + wrap;
    // The end gets the same wrap as the turn, so that normalizedStart + turn and end are the same
    // angle.
    end = destination + wrap;
}

Vec3 lerp(const Vec3& start, const Vec3& delta, const Vec3& end, float t) {
    // At t = 1 the stored end is returned as it is, so rounding in the sum cannot leave the target
    // slightly off.
    return t == 1.0f ? end : start + delta * t;
}

}  // namespace

RotateTo* RotateTo::create(float duration, float degrees) {
    return makeAction<RotateTo>([&](RotateTo& action) {
        // In the planar form x and y stay 0 here and in startWithTarget(), so only z ever turns.
        action._destination = Vec3(0.0f, 0.0f, degrees);
        return action.initWithDuration(duration);
    });
}

RotateTo* RotateTo::create(float duration, const Vec3& degrees) {
    return makeAction<RotateTo>([&](RotateTo& action) {
        action._destination = degrees;
        action._is3D = true;
        return action.initWithDuration(duration);
    });
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The angle is read at each start, not at creation, so the turn is worked out from wherever
    // the target is by then.
    Vec3 current = _is3D ? target->getRotation3D() : Vec3(0.0f, 0.0f, target->getRotation());
    shortestTurn(current.x, _destination.x, _start.x, _diff.x, _end.x);
    shortestTurn(current.y, _destination.y, _start.y, _diff.y, _end.y);
    shortestTurn(current.z, _destination.z, _start.z, _diff.z, _end.z);
}

void RotateTo::update(float t) {
    if (!_target) {
        return;
    }
    Vec3 angles = lerp(_start, _diff, _end, t);
    if (_is3D) {
        _target->setRotation3D(angles);
    } else {
        _target->setRotation(angles.z);
    }
}

RotateTo* RotateTo::clone() const {
    // Picks the overload that matches _is3D, since that flag is set only by the Vec3 form. The
    // copy takes the destination, not the progress of a run.
    return _is3D ? create(_duration, _destination) : create(_duration, _destination.z);
}

// Returns null, because the starting angle is unknown until the action runs; callers must check
// for it.
RotateTo* RotateTo::reverse() const {
    log("RotateTo::reverse: an absolute rotation cannot be reversed");
    return nullptr;
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return makeAction<RotateBy>([&](RotateBy& action) {
        action._delta = Vec3(0.0f, 0.0f, degrees);
        return action.initWithDuration(duration);
    });
}

RotateBy* RotateBy::create(float duration, const Vec3& degrees) {
    return makeAction<RotateBy>([&](RotateBy& action) {
        action._delta = degrees;
        action._is3D = true;
        return action.initWithDuration(duration);
    });
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Taken afresh at each start, so repeated runs add up.
    _start = _is3D ? target->getRotation3D() : Vec3(0.0f, 0.0f, target->getRotation());
}

void RotateBy::update(float t) {
    if (!_target) {
        return;
    }
    // No shortest way is sought here: a delta of 720 makes two full turns. From 30 with a delta of
    // 90, t = 0.5 gives 75.
    Vec3 angles = lerp(_start, _delta, _start + _delta, t);
    if (_is3D) {
        _target->setRotation3D(angles);
    } else {
        _target->setRotation(angles.z);
    }
}

RotateBy* RotateBy::clone() const {
    return _is3D ? create(_duration, _delta) : create(_duration, _delta.z);
}

RotateBy* RotateBy::reverse() const {
    return _is3D ? create(_duration, -_delta) : create(_duration, -_delta.z);
}

}  // namespace engine
