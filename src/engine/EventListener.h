// Base of the input listeners registered with the EventDispatcher.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

// Listeners are reference counted so that one removed from inside its own callback stays alive
// until the callback has returned.
class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD };

    Type getType() const { return _type; }
    // A disabled listener is skipped (it also misses moves and ends of touches it claimed).
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // True while added to a dispatcher and not removed.
    bool isRegistered() const { return _registered; }
    void setRegistered(bool registered) { _registered = registered; }
    // Whether the callbacks needed for this type are set.
    virtual bool checkAvailable() const = 0;

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    Type _type;
    bool _enabled = true;
    bool _registered = false;
};

}  // namespace engine
