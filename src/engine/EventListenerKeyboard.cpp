// Creation of keyboard listeners.
#include "engine/EventListenerKeyboard.h"

#include <new>

namespace engine {

// Returns null when allocation fails, otherwise an autoreleased listener that lasts only if
// something retains it.
EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener) {
        listener->autorelease();
    }
    return listener;
}

}  // namespace engine
