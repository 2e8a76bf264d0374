// Input events handed to listeners: the base event, touch events and keyboard events.
#pragma once

#include <vector>

#include "engine/KeyCode.h"

namespace engine {

class Touch;

// Short-lived and owned by whoever dispatches it; listeners may stop its propagation.
class Event {
public:
    enum class Type { TOUCH, KEYBOARD };

    explicit Event(Type type) : _type(type) {}
    virtual ~Event() = default;

    Type getType() const { return _type; }
    // Later listeners do not see this event.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    void resetPropagation() { _stopped = false; }

private:
    Type _type;
    bool _stopped = false;
};

// One phase (began, moved, ended, cancelled) of the touches that changed in it.
class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch() : Event(Type::TOUCH) {}

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode code) { _eventCode = code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    // The dispatcher reuses one event object, so the list keeps its capacity between frames.
    std::vector<Touch*>& touches() { return _touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

// A key going down or up, already mapped to the engine's key codes.
class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode keyCode, bool pressed)
        : Event(Type::KEYBOARD), _keyCode(keyCode), _pressed(pressed) {}

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _keyCode;
    bool _pressed;
};

}  // namespace engine
