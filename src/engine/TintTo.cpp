// Colour change of a node.
#include "engine/TintTo.h"

#include "engine/ActionFactory.h"
#include "engine/ColorChannel.h"
#include "engine/Node.h"
#include "engine/base/Log.h"

namespace engine {

// Fades a node from the colour it has when the action starts to a fixed target colour. Creation
// stores only the target; startWithTarget must run before update, because it records the starting
// colour that update blends from.
TintTo* TintTo::create(float duration, const Color3B& color) {
    return makeAction<TintTo>([&](TintTo& action) {
        action._to = color;
        return action.initWithDuration(duration);
    });
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (_target) {
        _target->setColor(Color3B(interpolateChannel(_from.r, _to.r, t),
                                  interpolateChannel(_from.g, _to.g, t),
                                  interpolateChannel(_from.b, _to.b, t)));
    }
}

TintTo* TintTo::clone() const {
    // Only duration and target colour are passed on; the copy reads its own starting colour when
    // it is started.
    return create(_duration, _to);
}

TintTo* TintTo::reverse() const {
    log("TintTo::reverse: an absolute tint cannot be reversed");
    return nullptr;
}

}  // namespace engine
