// The easing wrappers with parameters.
#include "engine/EaseActions.h"

namespace engine {

// Bends the progress of an inner action through a tween curve shaped by a period or a rate.
// Cloning copies the inner action and keeps the parameter; reversing a rate ease wraps the
// reversed inner action and inverts the rate.
EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    return makeAction<EaseElasticOut>([&](EaseElasticOut& ease) {
        ease._period = period;
        return ease.initWithAction(action);
    });
}

EaseElasticOut* EaseElasticOut::clone() const {
    return create(_inner->clone(), _period);
}

ActionEase* EaseElasticOut::reverse() const {
    log("EaseElasticOut::reverse: this ease has no counterpart");
    // Callers must be ready for null here, as with the rate eases when the inner action has no
    // reverse.
    return nullptr;
}

float EaseElasticOut::ease(float t) const {
    return tweenfunc::elasticEaseOut(t, _period);
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    return makeAction<EaseIn>([&](EaseIn& ease) { return ease.initWithAction(action, rate); });
}

EaseIn* EaseIn::clone() const {
    return create(_inner->clone(), _rate);
}

EaseIn* EaseIn::reverse() const {
    ActionInterval* back = _inner->reverse();
    // A rate of 2 becomes 0.5, so a slow start turns into a fast one.
    return back ? create(back, 1.0f / _rate) : nullptr;
}

float EaseIn::ease(float t) const {
    return tweenfunc::easeIn(t, _rate);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    return makeAction<EaseOut>([&](EaseOut& ease) { return ease.initWithAction(action, rate); });
}

EaseOut* EaseOut::clone() const {
    return create(_inner->clone(), _rate);
}

EaseOut* EaseOut::reverse() const {
    ActionInterval* back = _inner->reverse();
    // Rate 2 raises progress to 0.5; the reverse, with rate 0.5, raises it to 2.
    return back ? create(back, 1.0f / _rate) : nullptr;
}

float EaseOut::ease(float t) const {
    return tweenfunc::easeOut(t, _rate);
}

}  // namespace engine
