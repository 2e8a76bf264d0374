// Touch listener that gets each touch on its own and may claim and swallow it.
#pragma once

#include <functional>
#include <vector>

#include "engine/EventListener.h"

namespace engine {

class Event;
class Touch;

// The began callback decides: returning true claims the touch, so this listener receives its
// moves, end or cancellation; with swallowing on, a claimed touch reaches no later listener.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { _swallowTouches = swallow; }
    bool isSwallowTouches() const { return _swallowTouches; }
    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }

    // Touches whose began returned true and that have not ended yet (used by the dispatcher).
    bool hasClaimed(const Touch* touch) const;
    void claim(Touch* touch) { _claimedTouches.push_back(touch); }
    void unclaim(const Touch* touch);
    void clearClaims() { _claimedTouches.clear(); }

protected:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}

private:
    bool _swallowTouches = false;
    std::vector<Touch*> _claimedTouches;
};

}  // namespace engine
