// The desktop run loop: window, audio and input around the Director, scripted input, screenshots and
// scene dumps.
#include "engine/sdl/DesktopRunner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Scene.h"
#include "engine/SceneSnapshot.h"
#include "engine/View.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/sdl/ScriptKeys.h"
#include "engine/sdl/SdlAudioEngine.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/SdlPad.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/sdl/TextInputTarget.h"

namespace engine {

namespace {

constexpr intptr_t SCRIPT_TOUCH_BASE = 1000;  // keeps scripted ids apart from the mouse's
constexpr int TAP_TOUCH_ID = 999;             // a tap's touch, apart from the script's own ids
constexpr int IDLE_WAIT_MS = 100;
// The frame by which the controllers have started, whatever the scenes do.
constexpr int PAD_START_FRAME = 60;

// True once when the run reaches a listed frame; the cursor walks the sorted list.
bool _isDue(const std::vector<int>& frames, size_t& cursor, int frame) {
    while (cursor < frames.size() && frames[cursor] < frame) ++cursor;
    // With frames 3 and 5 listed, frame 3 is due and moves the cursor on, frame 4 is not and
    // leaves it, and frame 5 is due again. A number listed twice is due once: the next call skips
    // the duplicate.
    if (cursor >= frames.size() || frames[cursor] != frame) return false;
    ++cursor;
    return true;
}

// True when the run will reach a listed frame now, without moving the cursor.
bool _isListed(const std::vector<int>& frames, size_t cursor, int frame) {
    while (cursor < frames.size() && frames[cursor] < frame) ++cursor;
    // The cursor was passed by value, so looking ahead here does not use up the entry that
    // _isDue() reports later in the same frame.
    return cursor < frames.size() && frames[cursor] == frame;
}

// A browser calls each frame from its own animation loop, and a wait there would hold up the tab.
constexpr bool _pacedByBrowser() {
#if defined(__EMSCRIPTEN__)
    return true;
#else
    return false;
#endif
}

bool _isFullscreenToggle(const SDL_Event& event) {
    // Repeats are ignored, or holding the key down would flip the window back and forth.
    if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
    const SDL_Keycode key = event.key.keysym.sym;
    return key == SDLK_F11 ||
           ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT));
}

}  // namespace

DesktopRunner::DesktopRunner(Application* application, RunOptions options, std::string title)
    : _application(application), _options(std::move(options)), _title(std::move(title)) {}

DesktopRunner::~DesktopRunner() {
    // Harmless after run(), which has already shut down: without a window shutdown() returns
    // early.
    shutdown();
}

// Meant to be read after shutdown(), since closing the statistics file there can still turn a good
// run into a failed one.
int DesktopRunner::getExitStatus() const {
    const bool applicationFailed = _application && _application->hasFailedToRun();
    return _scriptFailed || _statsFailed || _screenshotFailed || _sceneDumpFailed || applicationFailed ? 1
                                                                                                       : 0;
}

float DesktopRunner::frameTime(float elapsedSeconds, bool headless) {
    // A fixed step makes headless runs independent of the machine's speed. On screen, the clamp
    // keeps a long stall from reaching the game as one huge step.
    if (headless) return RunOptions::HEADLESS_STEP;
    return std::clamp(elapsedSeconds, 0.0f, MAX_FRAME_TIME);
}

int DesktopRunner::run() {
    if (!start()) {
        // start() can fail with the window or more already created, so a failed start is torn down
        // too.
        shutdown();
        return 1;
    }
    while (step()) {
    }
    shutdown();
    return getExitStatus();
}

bool DesktopRunner::start() {
    if (_started) return true;
    // Fingers arrive as finger events; the mouse must not be turned into a second kind of touch.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!_options.dataDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(_options.dataDir, error);
        if (error)
            log("cannot create data directory %s: %s", _options.dataDir.c_str(), error.message().c_str());
        std::string dir = _options.dataDir;
        if (dir.back() != '/') dir += '/';
        FileUtils::getInstance()->setWritablePath(dir);
    }
    const WindowSettings remembered =
        _options.rememberWindow ? WindowSettings::load(_windowSettingsPath()) : WindowSettings();
    _window = SdlWindow::create(_options, _title, remembered);
    if (!_window) return false;
    if (!_iconFile.empty()) _window->setIcon(FileUtils::getInstance()->fullPathForFilename(_iconFile));
    if (_textInputTarget) SDL_StartTextInput();
    if (!_options.statsFile.empty()) {
        std::string error;
        if (!_statsLog.open(_options.statsFile, error)) {
            log("%s", error.c_str());
            _statsFailed = true;
            return false;
        }
    }
    Director* director = Director::getInstance();
    _renderer = std::make_unique<SdlRenderer>(_window->getRenderer());
    director->setRenderer(_renderer.get());
    _audio = std::make_unique<SdlAudioEngine>();
    AudioEngine::setInstance(_audio.get());

    View* view = director->getView();
    const Size frame = _window->getFrameSize();
    view->setFrameSize(frame.width, frame.height);
    if (view->getDesignResolutionSize().width <= 0) {
        view->setDesignResolutionSize(frame.width, frame.height, ResolutionPolicy::SHOW_ALL);
    }
    view->setDensity(_options.dpi > 0 ? _options.dpi : _window->getDensity());
    view->setLanguageCode(_options.language.empty() ? RunOptions::languageFromEnvironment()
                                                    : _options.language);
    _input = std::make_unique<SdlInput>(view, _application, _window.get());
    _pad = std::make_unique<SdlPad>(view);
    if (std::any_of(_options.script.begin(), _options.script.end(),
                    [](const ScriptEvent& e) { return e.kind == ScriptEvent::Kind::PAD; }) ||
        _options.isScriptFromInput()) {
        _pad->start();
        _attachScriptPad();
    }
    view->noteFullscreen(_window->isFullscreen());
    view->setFullscreenHandler([this, view](bool fullscreen) {
        if (_window->isFullscreen() != fullscreen) _window->toggleFullscreen();
        view->noteFullscreen(_window->isFullscreen());
    });

    _started = true;
    if (_application && !_application->applicationDidFinishLaunching()) {
        log("the application did not start");
        return false;
    }
    _lastTicks = SDL_GetPerformanceCounter();
    return true;
}

bool DesktopRunner::step() {
    if (!_started) return false;
    Director* director = Director::getInstance();
    // SDL's controllers cost a few million instructions (its mapping table) to start: they start
    // the frame after the launch scene has handed over to the next, as nobody presses a button on a
    // splash, so the first real screen is not kept waiting; a game that keeps its first scene gets
    // them after a second. Pads already plugged in then arrive as if plugged in now.
    if (!_pad->isStarted() && (_sceneHandedOver || _frame >= PAD_START_FRAME)) _pad->start();
    SDL_Event event;
    while (SDL_PollEvent(&event)) _dispatch(event);
    if (director->isEnding()) return false;
    if (!director->isAnimating() && !_options.headless && !_pacedByBrowser()) {
        // Another window moved off this one: without a fresh picture its ghost would stay.
        if (_exposed) _redraw();
        // In the background: no frames, just wait for the window to come back.
        SDL_WaitEventTimeout(nullptr, IDLE_WAIT_MS);
        _lastTicks = SDL_GetPerformanceCounter();
        return true;
    }
    _exposed = false;
    Scene* const shownBefore = director->getRunningScene();
    const uint64_t frameStart = SDL_GetPerformanceCounter();
    ++_frame;
    _playScript();
    if (_scriptFailed) return false;
    const float dt = _nextDeltaTime();
    _pad->update(dt);
    // A headless frame nobody takes a picture of is updated, visited and counted, not rasterised.
    _renderer->setRasterising(!_options.headless || _options.drawAllFrames ||
                              _isListed(_options.screenshotFrames, _nextScreenshot, _frame) ||
                              _isListed(_options.dumpSceneFrames, _nextSceneDump, _frame) || _dumpRequested);
    // The frame's drawing runs from the clear to the present, less the update inside mainLoop;
    // pictures and dumps taken in between are not part of it.
    const uint64_t drawStart = SDL_GetPerformanceCounter();
    _renderer->beginFrame();
    director->mainLoop(dt);
    if (director->isDisplayStats()) _statsDisplay.draw(*_renderer, dt, _frameTimes);
    _renderer->endFrame();
    _drawPadPointer();
    const uint64_t drawn = SDL_GetPerformanceCounter();
    _screenshot();
    _dumpScene();
    const uint64_t presentStart = SDL_GetPerformanceCounter();
    _window->present();
    if (shownBefore && director->getRunningScene() != shownBefore) _sceneHandedOver = true;
    const int64_t updateMicros = director->getLastFrameTimes().updateMicros;
    _frameTimes = {
        updateMicros,
        std::max<int64_t>(0, _micros(drawn - drawStart) +
                                 _micros(SDL_GetPerformanceCounter() - presentStart) - updateMicros)};
    _recordStats();
    if (_screenshotFailed || _sceneDumpFailed) return false;
    if ((!_options.headless || _options.realtime) && !_pacedByBrowser()) {
        // Without vsync the loop would spin; wait for the rest of the frame's time.
        const double spent =
            double(SDL_GetPerformanceCounter() - frameStart) / double(SDL_GetPerformanceFrequency());
        const double wait = director->getAnimationInterval() - spent;
        if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
    }
    return !director->isEnding() && (_options.frames <= 0 || _frame < _options.frames);
}

void DesktopRunner::_dispatch(const SDL_Event& event) {
    Director* director = Director::getInstance();
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) _exposed = true;
    if (_pad && _pad->handleEvent(event)) return;
    if (_isFullscreenToggle(event)) {
        _window->toggleFullscreen();
        director->getView()->noteFullscreen(_window->isFullscreen());
    } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F3 && !event.key.repeat) {
        director->setDisplayStats(!director->isDisplayStats());
    } else if (!_deliverTextInput(event)) {
        _input->handleEvent(event);
    }
}

void DesktopRunner::_redraw() {
    _exposed = false;
    _renderer->setRasterising(true);
    _renderer->beginFrame();
    Director::getInstance()->drawScene();
    _renderer->endFrame();
    _window->present();
}

void DesktopRunner::shutdown() {
    if (_statsLog.isOpen() && !_statsLog.close()) {
        log("cannot write frame statistics to %s", _options.statsFile.c_str());
        _statsFailed = true;
    }
    if (!_window) return;
    if (_options.rememberWindow && !_window->getSettings().save(_windowSettingsPath()))
        log("cannot remember the window's size in %s", _windowSettingsPath().c_str());
    Director* director = Director::getInstance();
    director->setRenderer(nullptr);
    // The handler reaches the window, which goes with this runner.
    director->getView()->setFullscreenHandler(nullptr);
    Director::purge();
    if (_audio) {
        AudioEngine::setInstance(nullptr);
        _audio->end();
        _audio.reset();
    }
    HttpClient::destroyInstance();
    _releaseScriptPad();
    _pad.reset();
    _input.reset();
    _renderer.reset();
    _window.reset();
    _started = false;
}

std::string DesktopRunner::_windowSettingsPath() {
    return FileUtils::getInstance()->getWritablePath() + WindowSettings::FILE_NAME;
}

int64_t DesktopRunner::_micros(uint64_t ticks) {
    return static_cast<int64_t>(ticks * 1000000 / SDL_GetPerformanceFrequency());
}

float DesktopRunner::_nextDeltaTime() {
    const uint64_t now = SDL_GetPerformanceCounter();
    // The counters are subtracted as integers and divided as doubles; converting the large counter
    // values to float first would lose the small difference between them.
    const float elapsed = float(double(now - _lastTicks) / double(SDL_GetPerformanceFrequency()));
    // Each call moves the clock on, so this must be called once per frame.
    _lastTicks = now;
    return frameTime(elapsed, _options.headless);
}

void DesktopRunner::setTextInputTarget(TextInputTarget* target) {
    // The pointer is borrowed: the target must stay alive until another one, or nullptr, is set.
    // Without a window yet, start() switches text input on.
    _textInputTarget = target;
    // SDL only composes text (keyboard layouts, input methods) while text input is on.
    if (target && _window) SDL_StartTextInput();
}

bool DesktopRunner::_deliverTextInput(const SDL_Event& event) {
    // False passes the event on to the game's input, as happens whenever no field is being edited.
    if (!_textInputTarget || !_textInputTarget->isTextInputActive()) return false;
    switch (event.type) {
        case SDL_TEXTINPUT:
            _textInputTarget->insertText(event.text.text);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Other keys still reach the game while text is typed. Backspace is taken on release
            // as well as on press, so the game does not see a release without its press.
            if (event.key.keysym.sym != SDLK_BACKSPACE) return false;
            // Held down, the key repeats: each repeat deletes one more character.
            if (event.type == SDL_KEYDOWN) _textInputTarget->deleteBackward();
            return true;
        default:
            return false;
    }
}

bool DesktopRunner::_readScriptInput() {
    std::vector<ScriptEvent>& script = _options.script;
    // Reads until the last known event lies beyond the current frame, because until then more
    // events for this frame may follow. At frame 5, a line for frame 5 makes it read on, while one
    // for frame 8 ends the loop and is kept. The size test comes first so that back() is not
    // called on an empty script. Reading blocks, so the run waits for whoever writes the input.
    while (!_scriptInputEnded && (script.size() <= _nextScriptEvent || script.back().frame <= _frame)) {
        std::string line;
        if (!std::getline(std::cin, line)) {
            _scriptInputEnded = true;
            break;
        }
        std::vector<ScriptEvent> events;
        std::string error;
        if (!RunOptions::parseScript(line, events, error)) {
            log("script: %s", error.c_str());
            return false;
        }
        // Playback walks the script in order, so a line may share the last frame but not go back
        // before it.
        if (!events.empty() && !script.empty() && events.front().frame < script.back().frame) {
            log("script: frame %d comes after frame %d", events.front().frame, script.back().frame);
            return false;
        }
        script.insert(script.end(), events.begin(), events.end());
    }
    return true;
}

void DesktopRunner::_playScript() {
    if (_options.isScriptFromInput() && !_readScriptInput()) {
        _scriptFailed = true;
        return;
    }
    // Held for one frame, so that SDL sees the press and the release apart.
    for (const std::string& name : _scriptPadHeld) {
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        if (button != SDL_CONTROLLER_BUTTON_INVALID) {
            SDL_JoystickSetVirtualButton(_scriptPadJoystick, button, SDL_RELEASED);
        } else {
            SDL_JoystickSetVirtualAxis(_scriptPadJoystick, ScriptKeys::padAxisFor(name), 0);
        }
    }
    _scriptPadHeld.clear();
    for (; _nextScriptEvent < _options.script.size() && _options.script[_nextScriptEvent].frame <= _frame;
         ++_nextScriptEvent) {
        const ScriptEvent& event = _options.script[_nextScriptEvent];
        switch (event.kind) {
            case ScriptEvent::Kind::KEY:
                _scriptKey(ScriptKeys::keyFor(event.text));
                break;
            case ScriptEvent::Kind::PAD:
                _scriptPad(event);
                break;
            case ScriptEvent::Kind::WINDOW: {
                SDL_Event window{};
                window.type = SDL_WINDOWEVENT;
                window.window.windowID = SDL_GetWindowID(_window->getWindow());
                window.window.event = static_cast<Uint8>(ScriptKeys::windowEventFor(event.text));
                _dispatch(window);
                break;
            }
            case ScriptEvent::Kind::TAP:
                if (!_scriptTap(event)) {
                    _scriptFailed = true;
                    return;
                }
                break;
            case ScriptEvent::Kind::DUMP:
                _dumpRequested = true;
                break;
            case ScriptEvent::Kind::WAIT:
                break;
            case ScriptEvent::Kind::TYPE:
                if (!_textInputTarget || !_textInputTarget->isTextInputActive()) {
                    log("script: frame %d: no text field to type into", event.frame);
                    _scriptFailed = true;
                    return;
                }
                _textInputTarget->insertText(event.text);
                break;
            default:
                _scriptTouch(event.kind, event.touchId, event.x, event.y);
                break;
        }
    }
}

void DesktopRunner::_scriptKey(SDL_Keycode key) {
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.windowID = SDL_GetWindowID(_window->getWindow());
    press.key.state = SDL_PRESSED;
    press.key.keysym.sym = key;
    press.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    _dispatch(press);
    press.type = SDL_KEYUP;
    press.key.state = SDL_RELEASED;
    _dispatch(press);
}

void DesktopRunner::_attachScriptPad() {
    // SDL drops a controller's input while no window has the focus, as an offscreen one never does.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Pyravel script pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) _scriptPadJoystick = SDL_JoystickOpen(index);
    if (!_scriptPadJoystick) log("script: no virtual game controller: %s", SDL_GetError());
}

void DesktopRunner::_releaseScriptPad() {
    if (!_scriptPadJoystick) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(_scriptPadJoystick);
    SDL_JoystickClose(_scriptPadJoystick);
    _scriptPadJoystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
}

void DesktopRunner::_scriptPad(const ScriptEvent& event) {
    if (!_scriptPadJoystick) {
        log("script: frame %d: no virtual game controller to press", event.frame);
        return;
    }
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(event.text.c_str());
    if (button != SDL_CONTROLLER_BUTTON_INVALID) {
        SDL_JoystickSetVirtualButton(_scriptPadJoystick, button, SDL_PRESSED);
        _scriptPadHeld.push_back(event.text);
    } else if (ScriptKeys::isPadTrigger(event.text)) {
        SDL_JoystickSetVirtualAxis(_scriptPadJoystick, ScriptKeys::padAxisFor(event.text),
                                   SDL_JOYSTICK_AXIS_MAX);
        _scriptPadHeld.push_back(event.text);
    } else {
        SDL_JoystickSetVirtualAxis(_scriptPadJoystick, ScriptKeys::padAxisFor(event.text),
                                   static_cast<Sint16>(std::lround(event.x * SDL_JOYSTICK_AXIS_MAX)));
    }
}

void DesktopRunner::_drawPadPointer() {
    const std::optional<Vec2> at = _pad->getPointerInFrame();
    if (!at) return;
    // A small white square with dark edges and a cross inside, visible on any scene.
    SDL_Renderer* renderer = _window->getRenderer();
    SDL_RenderSetViewport(renderer, nullptr);
    const int x = static_cast<int>(at->x), y = static_cast<int>(at->y);
    const int r = std::max(8, static_cast<int>(_window->getFrameSize().height / 36.0f));
    for (int edge = 0; edge < 3; ++edge) {
        const Uint8 shade = edge == 1 ? 255 : 30;
        SDL_SetRenderDrawColor(renderer, shade, shade, shade, 255);
        const int d = r - edge;
        const SDL_Rect box{x - d, y - d, 2 * d + 1, 2 * d + 1};
        SDL_RenderDrawRect(renderer, &box);
    }
    SDL_RenderDrawLine(renderer, x - r / 2, y, x + r / 2, y);
    SDL_RenderDrawLine(renderer, x, y - r / 2, x, y + r / 2);
}

bool DesktopRunner::_scriptTap(const ScriptEvent& event) {
    const SceneSnapshot snapshot = SceneSnapshot::take(Director::getInstance()->getRunningScene());
    const NodeSnapshot* node = snapshot.findVisible(event.nodeName);
    if (!node) {
        log("script: frame %d: no visible node named \"%s\" to tap", event.frame,
            Utf8::excerpt(event.nodeName).c_str());
        return false;
    }
    const float x = node->bounds.getMidX();
    const float y = node->bounds.getMidY();
    _scriptTouch(ScriptEvent::Kind::TOUCH_DOWN, TAP_TOUCH_ID, x, y);
    _scriptTouch(ScriptEvent::Kind::TOUCH_UP, TAP_TOUCH_ID, x, y);
    return true;
}

void DesktopRunner::_scriptTouch(ScriptEvent::Kind kind, int touchId, float x, float y) {
    View* view = Director::getInstance()->getView();
    // Design coordinates (y up) to frame pixels (y down) through the show-all viewport.
    const Rect& viewport = view->getViewportRect();
    // The view takes arrays of touches, here with one entry. A tap's id becomes 1000 + 999 = 1999.
    intptr_t ids[1] = {SCRIPT_TOUCH_BASE + touchId};
    float xs[1] = {viewport.origin.x + x * view->getScaleX()};
    // With a frame 720 high, a viewport starting at y 60 and a scale of 2, the design height 100
    // lies 60 + 200 = 260 above the bottom edge, which is 460 from the top.
    float ys[1] = {view->getFrameSize().height - (viewport.origin.y + y * view->getScaleY())};
    switch (kind) {
        case ScriptEvent::Kind::TOUCH_DOWN:
            view->handleTouchesBegin(1, ids, xs, ys);
            break;
        case ScriptEvent::Kind::TOUCH_MOVE:
            view->handleTouchesMove(1, ids, xs, ys);
            break;
        default:
            view->handleTouchesEnd(1, ids, xs, ys);
            break;
    }
}

std::string DesktopRunner::_outputPath(const std::string& extension) const {
    std::error_code error;
    // An error is not reported here; it shows when the caller fails to write its file. Frame 120
    // with ".png" gives "120.png" in the directory.
    std::filesystem::create_directories(_options.screenshotDir, error);
    return (std::filesystem::path(_options.screenshotDir) / (std::to_string(_frame) + extension)).string();
}

void DesktopRunner::_recordStats() {
    if (!_statsLog.isOpen()) return;
    Director* director = Director::getInstance();
    const SdlRenderer::FrameStats& stats = _renderer->getFrameStats();
    const Scene* scene = director->getRunningScene();
    _statsLog.add({_frame, scene ? SceneSnapshot::kindOf(*scene) : std::string(), stats.drawCalls,
                   stats.quads, stats.textureSwitches, _frameTimes.updateMicros, _frameTimes.drawMicros});
}

void DesktopRunner::_screenshot() {
    // A run asked for its pictures: without one it cannot do what it was started for.
    if (_isDue(_options.screenshotFrames, _nextScreenshot, _frame) &&
        !_window->saveScreenshot(_outputPath(".png")))
        _screenshotFailed = true;
}

void DesktopRunner::_dumpScene() {
    const bool listed = _isDue(_options.dumpSceneFrames, _nextSceneDump, _frame);
    if (!listed && !_dumpRequested) return;
    _dumpRequested = false;
    // Written atomically: a program watching the folder never reads half a dump.
    const std::string path = _outputPath(".json");
    const std::string dump =
        SceneSnapshot::take(Director::getInstance()->getRunningScene()).toJson(_frame) + '\n';
    if (!FileUtils::getInstance()->writeStringToFile(dump, path)) {
        log("cannot write scene dump %s", path.c_str());
        // A run asked for the dump as it asks for a picture: without it the run has failed too.
        _sceneDumpFailed = true;
    }
}

}  // namespace engine
