// Keyboard listener: key presses and releases (Escape and the back key arrive as KEY_BACK).
#pragma once

#include <functional>

#include "engine/EventListener.h"
#include "engine/KeyCode.h"

namespace engine {

class Event;

// Scenes and popups react to the back key through this; it takes part whenever one callback is set.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }

protected:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

}  // namespace engine
