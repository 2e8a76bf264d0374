// Opacity actions.
#include "engine/FadeActions.h"

#include "engine/ActionFactory.h"
#include "engine/ColorChannel.h"
#include "engine/Node.h"
#include "engine/base/Log.h"

namespace engine {

// Moves a node's opacity from the value it has at the start to a fixed end value. FadeIn and
// FadeOut are the same action with the end preset to 255 or 0, and each reverses into the other.
// startWithTarget must run before update, because it records the starting value.
FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return makeAction<FadeTo>([&](FadeTo& action) { return action.initWithOpacity(duration, opacity); });
}

bool FadeTo::initWithOpacity(float duration, uint8_t opacity) {
    _toOpacity = opacity;
    return initWithDuration(duration);
}

// The starting opacity is read here and not at creation, so a fade that follows another one
// carries on from where that one left the node.
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    if (_target) {
        _target->setOpacity(interpolateChannel(_fromOpacity, _toOpacity, t));
    }
}

FadeTo* FadeTo::clone() const {
    return create(_duration, _toOpacity);
}

// The action knows its end value but not what opacity to return to, so callers must cope with
// null.
FadeTo* FadeTo::reverse() const {
    log("FadeTo::reverse: an absolute fade cannot be reversed");
    return nullptr;
}

FadeIn* FadeIn::create(float duration) {
    return makeAction<FadeIn>([&](FadeIn& action) { return action.initWithOpacity(duration, 255); });
}

FadeIn* FadeIn::clone() const {
    return create(_duration);
}

FadeTo* FadeIn::reverse() const {
    return FadeOut::create(_duration);
}

FadeOut* FadeOut::create(float duration) {
    return makeAction<FadeOut>([&](FadeOut& action) { return action.initWithOpacity(duration, 0); });
}

FadeOut* FadeOut::clone() const {
    return create(_duration);
}

FadeTo* FadeOut::reverse() const {
    return FadeIn::create(_duration);
}

}  // namespace engine
