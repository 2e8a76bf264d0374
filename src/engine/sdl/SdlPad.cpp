// SdlPad: game controllers through SDL's game controller API, plugged in and out while the game runs.
#include "engine/sdl/SdlPad.h"

#include <algorithm>
#include <cmath>

#include "engine/View.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Lets a game controller drive the View with key events and an on-screen pointer. Buttons and
// triggers become pad keys, and a release the View does not take falls back to a back key, a tap
// or a pointer step. Stick events only store the tilt; update() must run every frame to turn it
// into movement. The pointer's position is read from the View each time and not kept here.
constexpr float AXIS_MAX = 32767.0f;
// Half travel, which is a raw axis value of 16384 or more.
constexpr float TRIGGER_PRESSED = 0.5f;
// A D-pad step moves the pointer this share of the screen's width.
constexpr float DPAD_STEP = 1.0f / 12.0f;

// The raw range is lopsided: -32768 / 32767 falls just below -1, hence the clamp. Inside the dead
// zone the result is exactly 0, which update() relies on to see a stick at rest; beyond it the
// value is passed on unscaled.
float axis(Sint16 value) {
    const float x = std::clamp(static_cast<float>(value) / AXIS_MAX, -1.0f, 1.0f);
    return std::fabs(x) < SdlPad::DEAD_ZONE ? 0.0f : x;
}

}  // namespace

SdlPad::SdlPad(View* view) : _view(view) {}

void SdlPad::start() {
    // The flag is set before the attempt, so a failed start is logged once and not tried again.
    if (_started) return;
    _started = true;
    // Pads already plugged in arrive as device-added events, as if plugged in now.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        log("pad: no game controllers (%s)", SDL_GetError());
}

SdlPad::~SdlPad() {
    for (auto& [id, controller] : _controllers) SDL_GameControllerClose(controller);
}

// The triggers are missing here because SDL reports them as axes; handleEvent makes their keys.
// Other buttons give KEY_NONE and are dropped there.
KeyCode SdlPad::keyCodeFor(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::KEY_PAD_A;
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::KEY_PAD_B;
        case SDL_CONTROLLER_BUTTON_X:
            return KeyCode::KEY_PAD_X;
        case SDL_CONTROLLER_BUTTON_Y:
            return KeyCode::KEY_PAD_Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return KeyCode::KEY_PAD_BACK;
        case SDL_CONTROLLER_BUTTON_START:
            return KeyCode::KEY_PAD_START;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return KeyCode::KEY_PAD_LEFT_SHOULDER;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return KeyCode::KEY_PAD_RIGHT_SHOULDER;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::KEY_PAD_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::KEY_PAD_DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::KEY_PAD_LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::KEY_PAD_RIGHT;
        default:
            return KeyCode::KEY_NONE;
    }
}

bool SdlPad::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device, which is a device index; for a removed one it is the instance
            // id. The map is therefore keyed by the instance id, or the removal would not find its
            // controller.
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
                _controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))] = controller;
                log("pad: %s connected", SDL_GameControllerName(controller));
            }
            return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            const auto found = _controllers.find(event.cdevice.which);
            if (found != _controllers.end()) {
                SDL_GameControllerClose(found->second);
                _controllers.erase(found);
            }
            // A pad pulled out while its stick was held leaves no pointer drifting.
            _stickX = _stickY = 0.0f;
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const KeyCode code = keyCodeFor(static_cast<SDL_GameControllerButton>(event.cbutton.button));
            if (code != KeyCode::KEY_NONE) _button(code, event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const float value = axis(event.caxis.value);
            switch (event.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    // SDL sends an axis event only when the value changes, so the tilt is kept for
                    // update() to apply while the stick is held still.
                    _stickX = value;
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    _stickY = value;
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
                    const bool left = event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
                    bool& held = left ? _leftTrigger : _rightTrigger;
                    const bool pressed = value >= TRIGGER_PRESSED;
                    // A trigger sends a stream of values, but only crossing the threshold makes a
                    // key event: raw 10000 (0.31) does nothing, 20000 (0.61) presses, 25000 is
                    // ignored and 12000 (0.37) releases.
                    if (pressed != held) {
                        held = pressed;
                        _button(left ? KeyCode::KEY_PAD_LEFT_TRIGGER : KeyCode::KEY_PAD_RIGHT_TRIGGER,
                                pressed);
                    }
                    break;
                }
                default:
                    break;
            }
            // Stick noise inside the dead zone reads as 0 and so does not count as using the pad.
            if (_stickX != 0.0f || _stickY != 0.0f) _used = true;
            return true;
        }
        default:
            return false;
    }
}

// Both edges are offered to the View, but the fallback hangs on the release alone, so one push of
// a button acts at most once.
void SdlPad::_button(KeyCode code, bool pressed) {
    _used = true;
    const bool taken = _view->handleKey(code, pressed);
    if (!pressed && !taken) _fallback(code);
}

void SdlPad::_fallback(KeyCode code) {
    // On a frame 1920 wide a step is 160 pixels; vertical steps use the same length.
    const float step = DPAD_STEP * _view->getFrameSize().width;
    switch (code) {
        case KeyCode::KEY_PAD_B:
            // Sent as a full press and release, since the fallback runs only once, when the pad
            // button has already been let go.
            _view->handleKey(KeyCode::KEY_BACK, true);
            _view->handleKey(KeyCode::KEY_BACK, false);
            break;
        case KeyCode::KEY_PAD_A: {
            const Vec2 at = _pointerInFrame();
            intptr_t ids[1] = {TAP_TOUCH_ID};
            float xs[1] = {at.x};
            float ys[1] = {at.y};
            // Begin and end at the same point within one call make a tap with no movement. The pad
            // uses a touch id of its own.
            _view->handleTouchesBegin(1, ids, xs, ys);
            _view->handleTouchesEnd(1, ids, xs, ys);
            break;
        }
        case KeyCode::KEY_PAD_UP:
            // Frame pixels count downwards, so up is negative.
            _movePointer(0.0f, -step);
            break;
        case KeyCode::KEY_PAD_DOWN:
            _movePointer(0.0f, step);
            break;
        case KeyCode::KEY_PAD_LEFT:
            _movePointer(-step, 0.0f);
            break;
        case KeyCode::KEY_PAD_RIGHT:
            _movePointer(step, 0.0f);
            break;
        default:
            break;
    }
}

// Movement grows with the elapsed time and with the tilt: half a tilt covers half the distance.
// Both axes scale with the frame's width, so the pointer is equally fast in each direction.
void SdlPad::update(float dt) {
    if (_stickX == 0.0f && _stickY == 0.0f) return;
    const float speed = POINTER_SPEED * _view->getFrameSize().width * dt;
    _movePointer(_stickX * speed, _stickY * speed);
}

Vec2 SdlPad::_pointerInFrame() const {
    const Size frame = _view->getFrameSize();
    const std::optional<Vec2>& pointer = _view->getPointerLocation();
    // With no pointer yet, the first move or tap starts from the middle of the frame.
    if (!pointer) return Vec2(frame.width / 2.0f, frame.height / 2.0f);
    // Design coordinates (y up) to frame pixels (y down) through the show-all viewport.
    const Rect& viewport = _view->getViewportRect();
    // With a frame height of 1080, a viewport origin at y 100, a scale of 2 and a pointer at y
    // 200, the result is 1080 - (100 + 400) = 580.
    return Vec2(viewport.origin.x + pointer->x * _view->getScaleX(),
                frame.height - (viewport.origin.y + pointer->y * _view->getScaleY()));
}

// Works in frame pixels and stops at the frame's edges. The result goes through the same View call
// as a mouse move.
void SdlPad::_movePointer(float dx, float dy) {
    const Size frame = _view->getFrameSize();
    const Vec2 at = _pointerInFrame();
    _view->handlePointerMove(std::clamp(at.x + dx, 0.0f, frame.width),
                             std::clamp(at.y + dy, 0.0f, frame.height));
}

// Asks getPointer() first, so the middle of the frame that _pointerInFrame falls back on is not
// reported as a real pointer.
std::optional<Vec2> SdlPad::getPointerInFrame() const {
    if (!getPointer()) return std::nullopt;
    return _pointerInFrame();
}

std::optional<Vec2> SdlPad::getPointer() const {
    // No pointer is reported until the pad has been used, nor when no controller is open.
    if (!_used || _controllers.empty()) return std::nullopt;
    return _view->getPointerLocation();
}

}  // namespace engine
