// One-shot stepping of instant actions.
#include "engine/ActionInstant.h"

#include "engine/base/Log.h"

namespace engine {

// Calls update(1) on the first step after a start; starting again clears _done, so the same action
// can be reused.
void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float /*dt*/) {
    if (_done) {
        return;
    }
    // Set before update() so that a nested step returns at once.
    _done = true;
    update(1.0f);
}

ActionInstant* ActionInstant::reverse() const {
    log("ActionInstant::reverse: this action cannot be reversed");
    return nullptr;
}

}  // namespace engine
