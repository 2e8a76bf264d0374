// Actions that take no time and do their work once.
#pragma once

#include "engine/Action.h"

namespace engine {

// Instant actions (show, hide, call, remove) act on their first step whatever its dt, and are
// done after it. Inside sequences they run when the sequence's time passes their place.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override;

protected:
    ActionInstant() = default;

private:
    bool _done = false;
};

}  // namespace engine
