// Default behaviour shared by every action.
#include "engine/Action.h"

#include "engine/base/Log.h"

namespace engine {

// Supplies the defaults that subclasses override: step() and update() do nothing, isDone() is true
// from the start, and reverse() logs and returns nullptr, so callers must check its result.
Action* Action::reverse() const {
    log("Action::reverse: this action cannot be reversed");
    return nullptr;
}

bool Action::isDone() const {
    return true;
}

void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
}

void Action::stop() {
    _target = nullptr;
}

void Action::step(float /*dt*/) {}

void Action::update(float /*t*/) {}

FiniteTimeAction* FiniteTimeAction::reverse() const {
    log("FiniteTimeAction::reverse: this action cannot be reversed");
    return nullptr;
}

}  // namespace engine
