// WindowSettings: the window's size and fullscreen state, kept between starts.
#pragma once

#include <string>

namespace engine {

// A player who resized the window or chose fullscreen expects to find it that way next time. The
// state lives in its own small file in the writable directory, beside the game's store but never in
// it, so the game's data and its digest stay the game's alone.
struct WindowSettings {
    static constexpr const char* FILE_NAME = "window.plist";
    // Sizes outside this range are not a window anyone asked for (a damaged or hand-edited file).
    static constexpr int MIN_SIDE = 160;
    static constexpr int MAX_SIDE = 16384;

    int width = 0;  // window coordinates; 0 when unknown
    int height = 0;
    bool fullscreen = false;

    bool hasSize() const { return width > 0 && height > 0; }
    bool operator==(const WindowSettings&) const = default;

    // What the file holds; a missing or unreadable file, or a value out of range, is left unknown.
    static WindowSettings load(const std::string& path);
    bool save(const std::string& path) const;
};

}  // namespace engine
