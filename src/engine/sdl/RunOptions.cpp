// Command-line options of the desktop runner and the timed-input script they may name.
#include "engine/sdl/RunOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <sstream>
#include <type_traits>

#include "engine/base/CharConv.h"
#include "engine/base/RegularFile.h"
#include "engine/base/Utf8.h"
#include "engine/sdl/ScriptKeys.h"

namespace engine {

namespace {

// Turns the command line into a filled RunOptions and script text into a list of ScriptEvents. The
// arguments are walked once, with the helpers here checking numbers, sizes, frame lists and
// language codes; settings that depend on other options are settled after the walk, and a script
// file is loaded last. Script text goes line by line through _scriptLine, and the events end up in
// frame order. The first bad option, value or line stops the work with a message and leaves what
// was already stored in the output, so the result counts only on true. The locale functions stand
// apart and are not called by the parser.
template <typename T>
bool _number(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    std::from_chars_result read;
    if constexpr (std::is_floating_point_v<T>) {
        read = fromChars(text.data(), end, value);
    } else {
        read = std::from_chars(text.data(), end, value);
    }
    const auto [at, failure] = read;
    // The whole text must be used up: "12" passes, while "12x" stops at the x and an empty text
    // has no number to read, so both fail.
    return failure == std::errc() && at == end;
}

// Splits at the first x, so "1280x720" gives 1280 and 720, while "800x600x2" leaves "600x2" as the
// height and fails. The outputs may already be changed when it returns false.
bool _size(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    return x != std::string::npos && _number(text.substr(0, x), width) &&
           _number(text.substr(x + 1), height) && width > 0 && height > 0;
}

bool _frameList(const std::string& text, std::vector<int>& frames) {
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        int frame = 0;
        // An empty item, as in "5,,9", fails here as no number. A trailing comma passes, because
        // getline finds no further item after it.
        if (!_number(item, frame) || frame < 1) return false;
        frames.push_back(frame);
    }
    // Appended frames are sorted together with those of an earlier use of the option, so "30,10"
    // after "20" gives 10, 20, 30. Duplicates stay in the list.
    std::sort(frames.begin(), frames.end());
    return !frames.empty();
}

bool _isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Two letters in either case, optionally with a region: "de", "DE", "de-DE", "pt_BR". The game
// reads the first two letters.
bool _languageCode(const std::string& code) {
    if (code.size() < 2 || !_isAsciiLetter(code[0]) || !_isAsciiLetter(code[1])) return false;
    if (code.size() == 2) return true;
    // The length is at least 3 here, so substr(3) cannot throw; for "de-" it gives an empty
    // region, which the next check rejects.
    const std::string region = code.substr(3);
    return (code[2] == '-' || code[2] == '_') && !region.empty() && region.size() <= 8 &&
           std::all_of(region.begin(), region.end(),
                       [](char c) { return _isAsciiLetter(c) || (c >= '0' && c <= '9'); });
}

// Reads the frame number and the verb, then lets each verb read its own arguments. Apart from tap
// and type, which take the rest of the line as text, a verb refuses extra words, so a mistyped
// line fails instead of being half understood. The event must come in freshly made, since only the
// fields its verb uses are set.
bool _scriptLine(const std::string& line, ScriptEvent& event) {
    std::istringstream words(line);
    std::string frame, verb, rest;
    if (!(words >> frame >> verb) || !_number(frame, event.frame) || event.frame < 1) return false;
    if (verb == "tap") {
        event.kind = ScriptEvent::Kind::TAP;
        // Takes the rest of the line, so a name may contain spaces: "12 tap Play again" gives
        // "Play again". With nothing after the verb the name stays empty and the line is refused.
        std::getline(words >> std::ws, event.nodeName);
        // Drops trailing blanks and the carriage return of a CRLF file, which would otherwise
        // become part of the name.
        event.nodeName.erase(event.nodeName.find_last_not_of(" \t\r") + 1);
        return !event.nodeName.empty();
    }
    if (verb == "type") {
        event.kind = ScriptEvent::Kind::TYPE;
        std::getline(words >> std::ws, event.text);
        event.text.erase(event.text.find_last_not_of(" \t\r") + 1);
        return !event.text.empty();
    }
    if (verb == "dump" || verb == "wait") {
        event.kind = verb == "dump" ? ScriptEvent::Kind::DUMP : ScriptEvent::Kind::WAIT;
        return !(words >> rest);
    }
    if (verb == "pad") {
        event.kind = ScriptEvent::Kind::PAD;
        if (!(words >> event.text)) return false;
        // The triggers are left out of this branch, so they take no value and are checked below
        // like buttons: "5 leftx 0.5" style tilts need a number, "5 pad lefttrigger" must not have
        // one.
        if (ScriptKeys::padAxisFor(event.text) != SDL_CONTROLLER_AXIS_INVALID &&
            !ScriptKeys::isPadTrigger(event.text)) {
            // A stick's axis takes its tilt, -1 to 1.
            return (words >> rest) && _number(rest, event.x) && event.x >= -1.0f && event.x <= 1.0f &&
                   !(words >> rest);
        }
        return ScriptKeys::isPadButton(event.text) && !(words >> rest);
    }
    if (verb == "key" || verb == "window") {
        event.kind = verb == "key" ? ScriptEvent::Kind::KEY : ScriptEvent::Kind::WINDOW;
        if (!(words >> event.text) || (words >> rest)) return false;
        // Key and window event names are looked up already while parsing, so an unknown name is
        // reported with its line rather than when its frame comes.
        if (verb == "key") return ScriptKeys::keyFor(event.text) != SDLK_UNKNOWN;
        return ScriptKeys::windowEventFor(event.text) != SDL_WINDOWEVENT_NONE;
    }
    if (verb == "touch-down") {
        event.kind = ScriptEvent::Kind::TOUCH_DOWN;
    } else if (verb == "touch-move") {
        event.kind = ScriptEvent::Kind::TOUCH_MOVE;
    } else if (verb == "touch-up") {
        event.kind = ScriptEvent::Kind::TOUCH_UP;
    } else {
        return false;
    }
    std::string id, x, y;
    return (words >> id >> x >> y) && !(words >> rest) && _number(id, event.touchId) && event.touchId >= 0 &&
           _number(x, event.x) && _number(y, event.y);
}

}  // namespace

// Fills the options in argument order, so a later use of a single-valued option replaces an
// earlier one. Defaults come from the object passed in.
bool RunOptions::parse(int argc, const char* const argv[], RunOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Takes the next argument as the value and moves the loop past it, whatever it looks like:
        // in "--lang --headless" the second word is tried as a language code and refused. As the
        // last argument, an option has no value and fails.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        bool ok = true;
        if (option == "--help") {
            // The walk goes on after this, so a bad option later in the line still makes the parse
            // fail.
            options.help = true;
        } else if (option == "--fullscreen") {
            options.fullscreen = true;
        } else if (option == "--headless") {
            options.headless = true;
        } else if (option == "--realtime") {
            options.realtime = true;
        } else if (option == "--size") {
            ok = value(text) && _size(text, options.width, options.height);
        } else if (option == "--dpi") {
            ok = value(text) && _number(text, options.dpi);
            // Text is sized from the density: far outside this range every label vanishes.
            if (ok && !(options.dpi >= MIN_DPI && options.dpi <= MAX_DPI)) {
                error = "bad value for --dpi (" + std::to_string(int(MIN_DPI)) + " to " +
                        std::to_string(int(MAX_DPI)) + ")";
                return false;
            }
        } else if (option == "--lang") {
            ok = value(options.language) && _languageCode(options.language);
        } else if (option == "--data-dir") {
            ok = value(options.dataDir) && !options.dataDir.empty();
        } else if (option == "--frames") {
            ok = value(text) && _number(text, options.frames) && options.frames > 0;
        } else if (option == "--script") {
            ok = value(options.scriptFile);
        } else if (option == "--screenshot-at") {
            ok = value(text) && _frameList(text, options.screenshotFrames);
        } else if (option == "--dump-scene-at") {
            ok = value(text) && _frameList(text, options.dumpSceneFrames);
        } else if (option == "--stats") {
            ok = value(options.statsFile) && !options.statsFile.empty();
        } else if (option == "--audio-out") {
            ok = value(options.audioOutFile) && !options.audioOutFile.empty();
        } else if (option == "--draw-all-frames") {
            options.drawAllFrames = true;
        } else if (option == "--screenshot-dir") {
            ok = value(options.screenshotDir) && !options.screenshotDir.empty();
        } else {
            error = "unknown option " + option;
            return false;
        }
        if (!ok) {
            error = "missing or bad value for " + option;
            return false;
        }
    }
    // Set after the loop, when --headless is known wherever it stood; a value the caller put in
    // beforehand is overwritten.
    options.rememberWindow = !options.headless;
    // The sound card (here the file) takes the sound at its own pace: the frames must keep it.
    if (!options.audioOutFile.empty()) options.realtime = true;
    // A script from standard input is not read here, as waiting for its end would hold up the
    // start; the runner takes its lines while the frames run.
    if (options.scriptFile.empty() || options.isScriptFromInput()) return true;
    // A directory, a pipe or a device would run without the inputs or never start.
    const RegularFile::Contents file = RegularFile::read(options.scriptFile, MAX_SCRIPT_BYTES);
    if (file.state != RegularFile::State::READ) {
        error = "cannot read script " + options.scriptFile +
                (file.state == RegularFile::State::MISSING ? ": no such file" : ": " + file.problem);
        return false;
    }
    if (!parseScript(file.bytes, options.script, error)) {
        error = options.scriptFile + ": " + error;
        return false;
    }
    return true;
}

bool RunOptions::parseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // The carriage return counts as blank, so an empty line of a CRLF file is skipped rather
        // than refused.
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        ScriptEvent event;
        if (!_scriptLine(line, event)) {
            error = "line " + std::to_string(number) + ": cannot read \"" + Utf8::excerpt(line) + "\"";
            return false;
        }
        events.push_back(event);
    }
    // The sort must be stable: lines for the same frame keep their written order, so a touch-down
    // stays ahead of the touch-up that follows it.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

// The density range in this text is written out by hand, while the error in parse() is built from
// MIN_DPI and MAX_DPI; a change of those limits needs a change here too.
std::string RunOptions::usage(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "  --size WxH              window and frame size in pixels\n"
           "  --dpi N                 screen density in dots per inch (20 to 1000)\n"
           "  --lang CODE             language, a region may follow (de, de-DE; default: LC_ALL/LANG)\n"
           "  --data-dir DIR          writable directory for the store and other saved files\n"
           "  --fullscreen            start in fullscreen (F11 or Alt+Enter toggles)\n"
           "  --headless              no window: offscreen drawing, no sound, fixed step of 1/60 s\n"
           "  --realtime              headless frames keep pace with the clock (for runs that talk to\n"
           "                          other processes)\n"
           "  --frames N              stop after N frames\n"
           "  --script FILE           timed inputs, one per line: FRAME touch-down|touch-move|touch-up ID X "
           "Y\n"
           "                          (design coordinates), FRAME key NAME (back, 1, q, space, f1, left),\n"
           "                          FRAME pad BUTTON (a, b, x, y, start, back, dpup, leftshoulder,\n"
           "                          lefttrigger, ... of a virtual game controller; leftx|lefty V tilts\n"
           "                          its stick), FRAME window focus-lost|focus-gained|\n"
           "                          hidden|shown, FRAME tap NAME (the centre of the first visible\n"
           "                          node of that name), FRAME dump (the scene as JSON\n"
           "                          after that frame), FRAME type TEXT (into the dialog's text field) or\n"
           "                          FRAME wait; - reads the script from standard\n"
           "                          input as it is written\n"
           "  --screenshot-at N[,N...] save a picture after these frames\n"
           "  --dump-scene-at N[,N...] save the running scene's nodes as JSON after these frames\n"
           "  --screenshot-dir DIR    where pictures and scene dumps go, named by frame number (N.png,\n"
           "                          N.json)\n"
           "  --stats FILE            one JSON line per frame (draw calls, quads, texture switches, update\n"
           "                          and drawing time) and a summary with missing lookups at the end;\n"
           "                          F3 shows the same figures in a window\n"
           "  --draw-all-frames       headless: rasterise every frame, not only those with a picture\n"
           "  --audio-out FILE        headless: write the mixed sound to FILE (raw signed 16-bit\n"
           "                          stereo, 44100 Hz) instead of playing silence\n"
           "  --help                  show this text\n";
}

std::string RunOptions::languageFromLocale(const std::string& locale) {
    // A third letter means the name does not start with a two-letter code, so "deu" gives "en",
    // while "de_DE.UTF-8" passes and gives "de". The casts keep bytes above 127 from reaching
    // isalpha as negative values, which is undefined.
    if (locale.size() < 2 || !std::isalpha(static_cast<unsigned char>(locale[0])) ||
        !std::isalpha(static_cast<unsigned char>(locale[1])) || locale == "C" ||
        locale.rfind("POSIX", 0) == 0 ||
        (locale.size() > 2 && std::isalpha(static_cast<unsigned char>(locale[2])))) {
        return "en";
    }
    std::string code = locale.substr(0, 2);
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return code;
}

std::string RunOptions::languageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset and the next one is tried. The first one with text
        // decides alone: LC_ALL=C gives "en" even when LANG is de_DE.
        if (value && *value) return languageFromLocale(value);
    }
    return "en";
}

}  // namespace engine
