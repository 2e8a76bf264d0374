// The easing wrappers' shared behaviour.
#include "engine/ActionEase.h"

#include "engine/base/Log.h"

namespace engine {

// Wraps an inner action and passes start, stop and eased progress on to it. The wrapper keeps the
// time, with the duration copied once at init, and the inner action gets update() rather than
// step().
bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        log("ActionEase: null action");
        return false;
    }
    _inner = action;
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    // Without a target the inner action is not running, so its stop() is skipped.
    if (_inner->getTarget()) {
        _inner->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    _inner->update(t == 0.0f || t == 1.0f ? t : ease(t));
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    _rate = rate;
    return ActionEase::initWithAction(action);
}

}  // namespace engine
