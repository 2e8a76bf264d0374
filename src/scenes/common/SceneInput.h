// SceneInput: the disabled input listeners a scene registers when it enters.
#pragma once

#include <functional>

#include "engine/KeyCode.h"

namespace engine {
class Event;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

// Scenes listen from the moment they enter but take input only once their entering animation
// is over, so their listeners are registered disabled and switched on later.
class SceneInput {
public:
    using TouchBegan = std::function<bool(engine::Touch*, engine::Event*)>;
    using TouchHandler = std::function<void(engine::Touch*, engine::Event*)>;
    using KeyHandler = std::function<void(engine::KeyCode, engine::Event*)>;

    SceneInput() = delete;

    static engine::EventListenerTouchOneByOne* addDisabledTouchListener(int priority, TouchBegan began,
                                                                        TouchHandler moved,
                                                                        TouchHandler ended);
    static engine::EventListenerKeyboard* addDisabledKeyboardListener(int priority, KeyHandler released);
};
