// The names a script gives keys and window events, and the SDL codes they stand for.
#include "engine/sdl/ScriptKeys.h"

#include <utility>

namespace engine {

SDL_Keycode ScriptKeys::keyFor(const std::string& name) {
    if (name == "back") return SDLK_ESCAPE;
    // SDL's own names ("Space", "F1", "Left", "Q") in any case.
    return SDL_GetKeyFromName(name.c_str());
}

SDL_WindowEventID ScriptKeys::windowEventFor(const std::string& name) {
    static const std::pair<const char*, SDL_WindowEventID> EVENTS[] = {
        {"focus-lost", SDL_WINDOWEVENT_FOCUS_LOST},
        {"focus-gained", SDL_WINDOWEVENT_FOCUS_GAINED},
        {"hidden", SDL_WINDOWEVENT_HIDDEN},
        {"shown", SDL_WINDOWEVENT_SHOWN},
    };
    for (const auto& [eventName, id] : EVENTS)
        if (name == eventName) return id;
    return SDL_WINDOWEVENT_NONE;
}

bool ScriptKeys::isPadTrigger(const std::string& name) {
    return name == "lefttrigger" || name == "righttrigger";
}

bool ScriptKeys::isPadButton(const std::string& name) {
    return isPadTrigger(name) ||
           SDL_GameControllerGetButtonFromString(name.c_str()) != SDL_CONTROLLER_BUTTON_INVALID;
}

SDL_GameControllerAxis ScriptKeys::padAxisFor(const std::string& name) {
    return SDL_GameControllerGetAxisFromString(name.c_str());
}

}  // namespace engine
