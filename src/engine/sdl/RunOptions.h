// Command-line options of the desktop runner and the timed-input script they may name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// One timed input of a script: applied before the numbered frame runs (frames count from 1).
struct ScriptEvent {
    // DUMP writes the scene after the frame, as --dump-scene-at would; WAIT does nothing (a script
    // read as it is written uses it to let the run go on to a frame).
    // TYPE enters text into the field that has the keyboard (a dialog's), as typing would.
    // KEY presses and releases a key by name ("back", "1", "q", "space", "f1", "left"); WINDOW is a
    // window event ("focus-lost", "focus-gained", "hidden", "shown"). PAD presses and releases a
    // button of a virtual game controller ("a", "b", "start", "dpup", "leftshoulder",
    // "lefttrigger", ...) or, with a value in x, tilts a stick ("leftx 0.5", "lefty -1").
    enum class Kind { TOUCH_DOWN, TOUCH_MOVE, TOUCH_UP, KEY, WINDOW, PAD, TAP, DUMP, WAIT, TYPE };
    int frame = 0;
    Kind kind = Kind::KEY;
    int touchId = 0;
    float x = 0.0f;  // design coordinates, y up
    float y = 0.0f;
    std::string nodeName;  // TAP: the node whose centre is touched
    std::string text;      // TYPE: what is typed; KEY, WINDOW, PAD: the key, the event, the button
};

// The runner's settings, from the command line; zero or empty values mean "ask the display or the
// environment". Kept apart from the runner so tests and tools can build them directly.
class RunOptions {
public:
    static constexpr float HEADLESS_STEP = 1.0f / 60.0f;
    static constexpr float MIN_DPI = 20.0f;
    static constexpr float MAX_DPI = 1000.0f;

    int width = 0;
    int height = 0;
    float dpi = 0.0f;
    std::string language;
    std::string dataDir;
    bool fullscreen = false;
    bool headless = false;
    // Headless frames still step by HEADLESS_STEP, but no faster than the clock: a peer over the
    // network and the time limits of a match see the game's time pass as it would on a screen.
    bool realtime = false;
    int frames = 0;  // 0 = run until the director ends
    // "-": the script is read from standard input while the run goes on, so a program can watch the
    // scene dumps and decide its next inputs; each frame waits until a later frame's line (or the
    // end of the input) says that frame's lines are complete.
    static constexpr const char* SCRIPT_FROM_INPUT = "-";
    // A script of a long run is some kilobytes; a file beyond this is not one.
    static constexpr size_t MAX_SCRIPT_BYTES = 16 * 1024 * 1024;
    std::string scriptFile;
    std::vector<ScriptEvent> script;  // loaded from scriptFile by parse()
    std::vector<int> screenshotFrames;
    std::string screenshotDir = ".";
    std::vector<int> dumpSceneFrames;  // the running scene as JSON after these, beside the pictures
    std::string statsFile;             // one JSON line of drawing and timing figures per frame
    // Headless: what would be heard, mixed, into this file (raw, signed 16-bit little-endian stereo at
    // AUDIO_OUT_RATE) instead of silence; the sound then keeps pace with the clock, as --realtime does.
    std::string audioOutFile;
    static constexpr int AUDIO_OUT_RATE = 44100;
    // Headless runs rasterise only the frames a picture is taken of, unless this is set.
    bool drawAllFrames = false;
    bool help = false;
    // The window's size and fullscreen state come from and go back to the writable directory (the
    // program's windowed runs; headless runs stay reproducible).
    bool rememberWindow = false;

    // Fills options from argv; on a bad option, value or script line returns false with a message.
    static bool parse(int argc, const char* const argv[], RunOptions& options, std::string& error);
    // Parses script text ("FRAME touch-down|touch-move|touch-up ID X Y", "FRAME key NAME",
    // "FRAME window EVENT", "FRAME pad BUTTON", "FRAME tap NAME", ... per line, blank lines and lines
    // starting with '#' skipped) into events sorted by frame.
    static bool parseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);
    bool isScriptFromInput() const { return scriptFile == SCRIPT_FROM_INPUT; }
    static std::string usage(const std::string& program);

    // The two-letter language of a locale name like "de_DE.UTF-8"; "en" for "C", "POSIX" or nothing.
    static std::string languageFromLocale(const std::string& locale);
    // LC_ALL, then LC_MESSAGES, then LANG, as the C library would choose.
    static std::string languageFromEnvironment();
};

}  // namespace engine
