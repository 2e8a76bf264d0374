// Actions that run over a stretch of time and map elapsed time to progress.
#pragma once

#include "engine/Action.h"

namespace engine {

// step(dt) always advances by dt and hands update() the clamped progress elapsed / duration, so
// stepping by getDuration() - getElapsed() lands exactly on the end state. The "zero first step"
// that keeps a freshly run action at its start for one frame is done by the ActionManager, not here.
class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return _elapsed; }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override;

protected:
    ActionInterval() = default;
    bool initWithDuration(float duration);

    float _elapsed = 0.0f;
    bool _stepped = false;
};

}  // namespace engine
