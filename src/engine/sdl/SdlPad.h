// SdlPad: game controllers through SDL's game controller API, plugged in and out while the game runs.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>

#include "engine/KeyCode.h"
#include "engine/base/Vec2.h"

namespace engine {

class View;

// Each button reaches the scene as its own key code (KEY_PAD_A …), pressed and released. A scene
// that plays with the pad takes the key (stops the event); otherwise the release gets the button's
// everyday meaning: B is the back key, A taps where the pad's pointer stands, the D-pad moves that
// pointer a step. The left stick moves the pointer (a scene aims with it, and the runner draws it
// while the pad is in use); the triggers count as buttons once pressed halfway.
class SdlPad {
public:
    // Screen widths per second at full tilt, and the share of a stick's travel that means nothing.
    static constexpr float POINTER_SPEED = 0.8f;
    static constexpr float DEAD_ZONE = 0.2f;
    // Touch id of the pad's taps, apart from the mouse and the fingers.
    static constexpr intptr_t TAP_TOUCH_ID = -2;

    explicit SdlPad(View* view);
    ~SdlPad();
    SdlPad(const SdlPad&) = delete;
    SdlPad& operator=(const SdlPad&) = delete;

    // Starts SDL's controllers (a few million instructions, so the runner does it once the launch
    // is over); until then there are no controller events. Once is enough.
    void start();
    bool isStarted() const { return _started; }
    // True when the event was a controller's.
    bool handleEvent(const SDL_Event& event);
    // Moves the pointer by the stick, once a frame.
    void update(float dt);
    int getControllerCount() const { return static_cast<int>(_controllers.size()); }
    // Where the pad's pointer is, in design coordinates, while the pad is in use; else none.
    std::optional<Vec2> getPointer() const;
    // The same in frame pixels (y down), for drawing it.
    std::optional<Vec2> getPointerInFrame() const;

    static KeyCode keyCodeFor(SDL_GameControllerButton button);

private:
    void _button(KeyCode code, bool pressed);
    // The button's everyday meaning, for a release no scene took.
    void _fallback(KeyCode code);
    Vec2 _pointerInFrame() const;
    void _movePointer(float dx, float dy);

    View* _view;
    std::map<SDL_JoystickID, SDL_GameController*> _controllers;
    float _stickX = 0.0f;
    float _stickY = 0.0f;
    bool _leftTrigger = false;
    bool _rightTrigger = false;
    bool _used = false;
    bool _started = false;
};

}  // namespace engine
