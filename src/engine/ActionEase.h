// The base of the easing wrappers: an action whose progress is reshaped by a curve.
#pragma once

#include "engine/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Runs an inner action with eased progress. Progress exactly 0 and 1 pass unchanged so an eased
// action ends exactly where the plain one does; values between go through the curve, and
// overshooting values from an outer ease go through it too, so eases nest.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ActionInterval* getInnerAction() const { return _inner.get(); }

protected:
    bool initWithAction(ActionInterval* action);
    virtual float ease(float t) const = 0;

    RefPtr<ActionInterval> _inner;
};

// An ease with a rate (the exponent of EaseIn and EaseOut).
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return _rate; }

protected:
    bool initWithAction(ActionInterval* action, float rate);

    float _rate = 1.0f;
};

}  // namespace engine
