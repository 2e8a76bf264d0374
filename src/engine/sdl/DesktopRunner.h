// The desktop run loop: window, audio and input around the Director, scripted input and screenshots.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/sdl/RunOptions.h"

namespace engine {

class Application;
class SdlAudioEngine;
class SdlInput;
class SdlRenderer;
class SdlWindow;
class TextInputTarget;

// What the phone platform does for the engine, done on the desktop: it opens the window (or an
// offscreen one), fills the View with frame size, density and language, installs the renderer and
// the audio engine, launches the application and then drives one Director frame per displayed
// frame. Tests use start()/step()/shutdown() to run frames in-process.
class DesktopRunner {
public:
    static constexpr float MAX_FRAME_TIME = 0.1f;

    DesktopRunner(Application* application, RunOptions options, std::string title = "Pyravel");
    ~DesktopRunner();
    DesktopRunner(const DesktopRunner&) = delete;
    DesktopRunner& operator=(const DesktopRunner&) = delete;

    // start(), frames until the Director ends or the frame limit is reached, shutdown(). The
    // process exit status: 0, or 1 when the start or the run failed.
    int run();

    bool start();
    // One frame: events, the script's inputs for it, update and drawing, screenshots, present.
    // False once the run is over, or failed (see hasFailed).
    bool step();
    void shutdown();

    // Not owned; nullptr sends every key to the View again.
    void setTextInputTarget(TextInputTarget* target);

    // Whether something the run was asked for could not be done (a screenshot not written), or
    // the application failed to run.
    bool hasFailed() const;
    int getFrame() const { return _frame; }
    const RunOptions& getOptions() const { return _options; }
    SdlWindow* getWindow() const { return _window.get(); }
    SdlRenderer* getRenderer() const { return _renderer.get(); }

    // The frame time to use after a real elapsed time: clamped after a stall, fixed when headless.
    static float frameTime(float elapsedSeconds, bool headless);

private:
    // True when the event went to the active text field.
    bool _deliverTextInput(const SDL_Event& event);
    void _playScript();
    void _scriptTouch(const ScriptEvent& event);
    void _screenshot();
    float _nextDeltaTime();

    Application* _application;
    RunOptions _options;
    std::string _title;
    std::unique_ptr<SdlWindow> _window;
    std::unique_ptr<SdlRenderer> _renderer;
    std::unique_ptr<SdlAudioEngine> _audio;
    std::unique_ptr<SdlInput> _input;
    TextInputTarget* _textInputTarget = nullptr;
    size_t _nextScriptEvent = 0;
    size_t _nextScreenshot = 0;
    int _frame = 0;
    uint64_t _lastTicks = 0;
    bool _started = false;
    bool _failed = false;
};

}  // namespace engine
