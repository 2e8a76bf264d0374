// Scaling actions.
#include "engine/ScaleActions.h"

#include "engine/ActionFactory.h"
#include "engine/Node.h"
#include "engine/base/Log.h"

namespace engine {

// Moves a target's x and y scale in a straight line from the values found at the start to end
// values. ScaleTo is given the end at creation; ScaleBy inherits its update() and only works out
// the end anew at each start.
ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return makeAction<ScaleTo>(
        [&](ScaleTo& action) { return action.initWithScale(duration, scaleX, scaleY); });
}

bool ScaleTo::initWithScale(float duration, float scaleX, float scaleY) {
    _endScaleX = scaleX;
    _endScaleY = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!_target) {
        return;
    }
    // Sets the exact end values, free of rounding from the interpolation below.
    if (t == 1.0f) {
        _target->setScale(_endScaleX, _endScaleY);
        return;
    }
    _target->setScale(_startScaleX + (_endScaleX - _startScaleX) * t,
                      _startScaleY + (_endScaleY - _startScaleY) * t);
}

ScaleTo* ScaleTo::clone() const {
    return create(_duration, _endScaleX, _endScaleY);
}

ScaleTo* ScaleTo::reverse() const {
    log("ScaleTo::reverse: an absolute scale cannot be reversed");
    return nullptr;
}

ScaleBy* ScaleBy::create(float duration, float factor) {
    return create(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return makeAction<ScaleBy>([&](ScaleBy& action) {
        action._factorX = factorX;
        action._factorY = factorY;
        // The factors serve as end scale only until startWithTarget() replaces them.
        return action.initWithScale(duration, factorX, factorY);
    });
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Needs the start scale that the base call has just read: scale 2 with factor 1.5 ends at 3,
    // and a second run at 4.5.
    _endScaleX = _startScaleX * _factorX;
    _endScaleY = _startScaleY * _factorY;
}

ScaleBy* ScaleBy::clone() const {
    return create(_duration, _factorX, _factorY);
}

ScaleBy* ScaleBy::reverse() const {
    // Checked before the divisions below; a factor of 4 reverses to 0.25.
    if (_factorX == 0.0f || _factorY == 0.0f) {
        log("ScaleBy::reverse: a scale by zero cannot be reversed");
        return nullptr;
    }
    return create(_duration, 1.0f / _factorX, 1.0f / _factorY);
}

}  // namespace engine
