// Translation of SDL's mouse, finger, key and window events into the engine's input and life cycle.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "engine/KeyCode.h"

namespace engine {

class Application;
class SdlWindow;
class View;

// The mouse is touch 0 and each finger a touch of its own (the View numbers them in order of
// arrival); mouse events that SDL makes up from fingers are dropped so a tap counts once. Escape,
// Backspace and the Android back key are the back key. Closing the window ends the Director; a
// hidden or minimised window calls the application's background hook and showing it again the
// foreground hook, once each; losing and regaining the focus call the focus hooks, once each.
class SdlInput {
public:
    static constexpr intptr_t MOUSE_TOUCH_ID = -1;

    SdlInput(View* view, Application* application, SdlWindow* window);

    // Returns true when the event was used.
    bool handleEvent(const SDL_Event& event);
    bool isInBackground() const { return _inBackground; }

    static KeyCode keyCodeFor(SDL_Keycode key);

private:
    void _touch(int phase, intptr_t id, float x, float y);
    void _focus(bool gained);
    void _visibility(bool shown);
    void _frameResized();

    View* _view;
    Application* _application;
    SdlWindow* _window;
    bool _mouseDown = false;
    bool _inBackground = false;
    bool _focused = true;
};

}  // namespace engine
