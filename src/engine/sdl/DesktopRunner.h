// The desktop run loop: window, audio and input around the Director, scripted input, screenshots and
// scene dumps.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sdl/FrameStatsLog.h"
#include "engine/sdl/RunOptions.h"
#include "engine/sdl/StatsDisplay.h"

namespace engine {

class Application;
class SdlAudioEngine;
class SdlInput;
class SdlPad;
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
    // process exit status: 0, or 1 when the start or the script failed.
    int run();

    bool start();
    // One frame: events, the script's inputs for it, update and drawing, screenshots and scene
    // dumps, present. False once the run is over, when a scripted tap finds no node to touch, or
    // when a screenshot or a scene dump could not be written.
    bool step();
    void shutdown();

    // A resource file set as the window's icon when the window opens.
    void setIconFile(std::string path) { _iconFile = std::move(path); }

    // Not owned; nullptr sends every key to the View again.
    void setTextInputTarget(TextInputTarget* target);

    int getFrame() const { return _frame; }
    // 1 once a script line could not be played, the frame statistics, a screenshot or a scene dump
    // could not be written, or the application failed to run; else 0. Final only after shutdown(),
    // which writes the statistics' summary.
    int getExitStatus() const;
    const StatsDisplay& getStatsDisplay() const { return _statsDisplay; }
    // The last frame's update, and its drawing from the clear to the present included (what
    // --stats writes and the statistics display shows).
    const FrameTimes& getLastFrameTimes() const { return _frameTimes; }
    const RunOptions& getOptions() const { return _options; }
    SdlWindow* getWindow() const { return _window.get(); }
    SdlRenderer* getRenderer() const { return _renderer.get(); }
    SdlPad* getPad() const { return _pad.get(); }

    // The frame time to use after a real elapsed time: clamped after a stall, fixed when headless.
    static float frameTime(float elapsedSeconds, bool headless);

private:
    // A polled or scripted event: the runner's own keys, the text field or the engine's input.
    void _dispatch(const SDL_Event& event);
    // Draws the scene as it stands, without a frame's update (a stopped game's window uncovered).
    void _redraw();
    // True when the event went to the active text field.
    bool _deliverTextInput(const SDL_Event& event);
    // A press and release of the key, as the keyboard would send them.
    void _scriptKey(SDL_Keycode key);
    // A button of the script's virtual controller pressed (released the next frame), or its stick tilted.
    void _scriptPad(const ScriptEvent& event);
    // Plugs in the virtual controller a script with pad lines plays on.
    void _attachScriptPad();
    void _releaseScriptPad();
    // The pad's pointer, over the drawn frame, while the pad is in use.
    void _drawPadPointer();
    void _playScript();
    // A script read from standard input: takes lines until one for a later frame (or the end of the
    // input) shows that this frame's lines are all there. False on a line that cannot be played.
    bool _readScriptInput();
    void _scriptTouch(ScriptEvent::Kind kind, int touchId, float x, float y);
    // False (with a message) when no visible node has the event's name.
    bool _scriptTap(const ScriptEvent& event);
    void _screenshot();
    void _dumpScene();
    void _recordStats();
    std::string _outputPath(const std::string& extension) const;
    float _nextDeltaTime();
    static int64_t _micros(uint64_t ticks);
    static std::string _windowSettingsPath();

    Application* _application;
    RunOptions _options;
    std::string _title;
    std::string _iconFile;
    std::unique_ptr<SdlWindow> _window;
    std::unique_ptr<SdlRenderer> _renderer;
    std::unique_ptr<SdlAudioEngine> _audio;
    std::unique_ptr<SdlInput> _input;
    std::unique_ptr<SdlPad> _pad;
    SDL_Joystick* _scriptPadJoystick = nullptr;
    // Buttons (SDL's names) the script pressed last frame, released at the start of this one.
    std::vector<std::string> _scriptPadHeld;
    TextInputTarget* _textInputTarget = nullptr;
    size_t _nextScriptEvent = 0;
    size_t _nextScreenshot = 0;
    size_t _nextSceneDump = 0;
    bool _scriptFailed = false;
    bool _scriptInputEnded = false;
    bool _dumpRequested = false;
    bool _exposed = false;
    // A frame has shown another scene than the one before it (the launch is over).
    bool _sceneHandedOver = false;
    FrameStatsLog _statsLog;
    bool _statsFailed = false;
    bool _screenshotFailed = false;
    bool _sceneDumpFailed = false;
    StatsDisplay _statsDisplay;
    FrameTimes _frameTimes;
    int _frame = 0;
    uint64_t _lastTicks = 0;
    bool _started = false;
};

}  // namespace engine
