// The waiting action.
#include "engine/DelayTime.h"

#include "engine/ActionFactory.h"

namespace engine {

// Builds an action whose update leaves the target alone, so only its length matters; a copy and a
// reverse are therefore both a fresh wait of equal duration.
DelayTime* DelayTime::create(float duration) {
    return makeAction<DelayTime>([duration](DelayTime& action) { return action.initWithDuration(duration); });
}

void DelayTime::update(float /*t*/) {}

DelayTime* DelayTime::clone() const {
    return create(_duration);
}

DelayTime* DelayTime::reverse() const {
    return create(_duration);
}

}  // namespace engine
