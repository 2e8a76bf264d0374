// Translation of SDL's mouse, finger, key and window events into the engine's input and life cycle.
#include "engine/sdl/SdlInput.h"

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/View.h"
#include "engine/sdl/SdlWindow.h"

namespace engine {

namespace {
// Turns SDL events into touches, pointer moves and keys for the View, and into life-cycle calls
// for the Application and Director. Positions are converted to output pixels before they reach the
// View, whether they come from the mouse or a finger. The remembered button, focus and background
// states filter the stream, so that drags need a press and each hook runs only on a real change.
// Losing the focus or being hidden also cancels the touches in progress.
enum Phase { BEGIN, MOVE, END };
}  // namespace

// The view is used without a check and must outlive this object. The application and the window
// may be null: the hooks and resizes are then skipped, and the pixel ratio is 1.
SdlInput::SdlInput(View* view, Application* application, SdlWindow* window)
    : _view(view), _application(application), _window(window) {}

// The range tests rely on letters, digits and F1 to F12 being consecutive in both SDL and KeyCode:
// SDLK_c lies 2 after SDLK_a and becomes KEY_A + 2. Inserting a value inside one of those KeyCode
// runs would shift the keys after it.
KeyCode SdlInput::keyCodeFor(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_F1) + (key - SDLK_F1));
    }
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return KeyCode::KEY_BACK;
        case SDLK_RETURN:
            return KeyCode::KEY_RETURN;
        case SDLK_KP_ENTER:
            return KeyCode::KEY_ENTER;
        case SDLK_SPACE:
            return KeyCode::KEY_SPACE;
        case SDLK_TAB:
            return KeyCode::KEY_TAB;
        case SDLK_LEFT:
            return KeyCode::KEY_LEFT_ARROW;
        case SDLK_RIGHT:
            return KeyCode::KEY_RIGHT_ARROW;
        case SDLK_UP:
            return KeyCode::KEY_UP_ARROW;
        case SDLK_DOWN:
            return KeyCode::KEY_DOWN_ARROW;
        case SDLK_MENU:
            return KeyCode::KEY_MENU;
        case SDLK_DELETE:
            return KeyCode::KEY_DELETE;
        case SDLK_PAUSE:
            return KeyCode::KEY_PAUSE;
        // SDL names a key by its unshifted symbol, so on a US layout the question mark arrives as
        // a slash.
        case SDLK_SLASH:
        case SDLK_QUESTION:
            return KeyCode::KEY_QUESTION;
        default:
            return KeyCode::KEY_NONE;
    }
}

bool SdlInput::handleEvent(const SDL_Event& event) {
    // Mouse positions come in window units, which differ from pixels on high-density displays: at
    // ratio 2, x 100 becomes pixel 200.
    const float ratio = _window ? _window->getPixelRatio() : 1.0f;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return false;
            _mouseDown = true;
            _touch(BEGIN, MOUSE_TOUCH_ID, event.button.x * ratio, event.button.y * ratio);
            return true;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            // The pointer follows the mouse with or without a button held; only a drag also moves
            // the touch.
            _view->handlePointerMove(event.motion.x * ratio, event.motion.y * ratio);
            if (!_mouseDown) return true;
            _touch(MOVE, MOUSE_TOUCH_ID, event.motion.x * ratio, event.motion.y * ratio);
            return true;
        case SDL_MOUSEBUTTONUP:
            // A release counts only after a press seen here. Losing focus or hiding clears
            // _mouseDown, so a late release does not end a touch that was already cancelled.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !_mouseDown) {
                return false;
            }
            _mouseDown = false;
            _touch(END, MOUSE_TOUCH_ID, event.button.x * ratio, event.button.y * ratio);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are normalised to the window; the frame is in output pixels.
            const Size frame = _view->getFrameSize();
            // A finger at x 0.5 on a frame 1920 wide lands on pixel 960.
            const int phase = event.type == SDL_FINGERDOWN ? BEGIN : event.type == SDL_FINGERUP ? END : MOVE;
            _touch(phase, static_cast<intptr_t>(event.tfinger.fingerId), event.tfinger.x * frame.width,
                   event.tfinger.y * frame.height);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Repeats of a held key are reported as used but not passed on, so the View gets one
            // press per hold.
            if (event.key.repeat) return true;
            const KeyCode code = keyCodeFor(event.key.keysym.sym);
            if (code == KeyCode::KEY_NONE) return false;
            _view->handleKey(code, event.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_QUIT:
            Director::getInstance()->end();
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    _focus(false);
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    _focus(true);
                    return true;
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    _visibility(false);
                    return true;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    _visibility(true);
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    _frameResized();
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

// The View takes arrays of touches; each SDL event carries one, so the arrays have length 1.
// Anything but BEGIN and MOVE ends the touch.
void SdlInput::_touch(int phase, intptr_t id, float x, float y) {
    intptr_t ids[1] = {id};
    float xs[1] = {x};
    float ys[1] = {y};
    switch (phase) {
        case BEGIN:
            _view->handleTouchesBegin(1, ids, xs, ys);
            break;
        case MOVE:
            _view->handleTouchesMove(1, ids, xs, ys);
            break;
        default:
            _view->handleTouchesEnd(1, ids, xs, ys);
            break;
    }
}

// _focused starts true, so a focus-gained event at start-up calls no hook.
void SdlInput::_focus(bool gained) {
    if (gained == _focused) return;
    _focused = gained;
    if (!gained) {
        // The button is let go in the other window: this one never hears of it.
        _mouseDown = false;
        _view->cancelAllTouches();
        if (_application) _application->applicationDidLoseFocus();
    } else if (_application) {
        _application->applicationDidGainFocus();
    }
}

// Minimising may send both a hidden and a minimised event; the comparison lets only the first one
// through. The state starts as shown, so the first shown event does nothing either.
void SdlInput::_visibility(bool shown) {
    if (shown == !_inBackground) return;
    _inBackground = !shown;
    if (!shown) {
        _mouseDown = false;
        // The touches are cancelled before the application is told, as in _focus.
        _view->cancelAllTouches();
        if (_application) _application->applicationDidEnterBackground();
    } else if (_application) {
        _application->applicationWillEnterForeground();
    }
}

// The size is asked of the window because the event gives it in window units, while the View's
// frame is in pixels.
void SdlInput::_frameResized() {
    if (!_window) return;
    const Size frame = _window->getFrameSize();
    _view->setFrameSize(frame.width, frame.height);
}

}  // namespace engine
