// The names a script gives keys and window events, and the SDL codes they stand for.
#pragma once

#include <SDL.h>

#include <string>

namespace engine {

// A script presses keys by the names players know ("back", "1", "q", "space", "f1", "left") and
// plays window events by what happens to the window, so that scripted runs go through the same
// SDL events a player's keyboard and window manager send.
class ScriptKeys {
public:
    // SDLK_UNKNOWN for a name no key has; "back" is Escape, the desktop's back key.
    static SDL_Keycode keyFor(const std::string& name);
    // "focus-lost", "focus-gained", "hidden", "shown"; else SDL_WINDOWEVENT_NONE.
    static SDL_WindowEventID windowEventFor(const std::string& name);
    // A controller's button by SDL's name ("a", "dpup", "leftshoulder"), or a trigger ("lefttrigger").
    static bool isPadButton(const std::string& name);
    static bool isPadTrigger(const std::string& name);
    // SDL's axis names: "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger".
    static SDL_GameControllerAxis padAxisFor(const std::string& name);
};

}  // namespace engine
