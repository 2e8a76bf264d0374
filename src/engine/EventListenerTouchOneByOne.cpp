// Creation and claimed-touch bookkeeping of one-by-one touch listeners.
#include "engine/EventListenerTouchOneByOne.h"

#include <algorithm>
#include <new>

namespace engine {

// Creates autoreleased touch listeners and keeps track of the touches they claimed, compared by
// pointer in the vector that claim() fills.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (listener) {
        listener->autorelease();
    }
    return listener;
}

bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    return std::find(_claimedTouches.begin(), _claimedTouches.end(), touch) != _claimedTouches.end();
}

// Removes the first match and ignores an unknown touch. claim() does not look for duplicates, so a
// touch claimed twice needs two calls.
void EventListenerTouchOneByOne::unclaim(const Touch* touch) {
    auto it = std::find(_claimedTouches.begin(), _claimedTouches.end(), touch);
    if (it != _claimedTouches.end()) {
        _claimedTouches.erase(it);
    }
}

}  // namespace engine
