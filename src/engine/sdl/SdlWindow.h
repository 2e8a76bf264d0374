// The desktop window and its SDL renderer, or their offscreen stand-ins when headless.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/base/Size.h"
#include "engine/sdl/WindowSettings.h"

namespace engine {

class RunOptions;

// Owns SDL's video side for one run: a resizable, high-density-aware window (or an offscreen one
// with the software renderer), its size in output pixels, the display density and screenshots.
class SdlWindow {
public:
    static constexpr int DEFAULT_WIDTH = 1280;
    static constexpr int DEFAULT_HEIGHT = 720;
    static constexpr float DEFAULT_DPI = 96.0f;

    // Sets the headless drivers before SDL starts when asked; nullptr (logged) when SDL fails. The
    // options' size and fullscreen come first, then the remembered ones, then the defaults; a size
    // given in the options opens a window even when the last run ended in fullscreen.
    static std::unique_ptr<SdlWindow> create(const RunOptions& options, const std::string& title,
                                             const WindowSettings& remembered = {});
    // Selects the offscreen video driver, software renderer and dummy audio (before SDL_Init).
    static void useHeadlessDrivers();
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* getWindow() const { return _window; }
    SDL_Renderer* getRenderer() const { return _renderer; }
    // Drawable size in pixels (larger than the window size on high-density displays).
    Size getFrameSize() const;
    // Output pixels per window coordinate, for mapping mouse positions.
    float getPixelRatio() const;
    // Dots per inch of the window's display, scaled for high density; DEFAULT_DPI when unknown.
    float getDensity() const;

    void toggleFullscreen();
    bool isFullscreen() const;
    // The state to remember: fullscreen or not, and the size the window has when it is not.
    WindowSettings getSettings() const;
    void present() { SDL_RenderPresent(_renderer); }
    // The picture the window manager shows in the title bar and the task switcher; false (logged)
    // when the file cannot be read.
    bool setIcon(const std::string& path);
    // Reads back what was drawn since the last present and writes it as PNG.
    bool saveScreenshot(const std::string& path) const;

private:
    SdlWindow(SDL_Window* window, SDL_Renderer* renderer, bool ownsVideo, int width, int height);

    SDL_Window* _window;
    SDL_Renderer* _renderer;
    bool _ownsVideo;
    // While fullscreen, the window reports the screen's size; this is the size it returns to.
    int _windowedWidth;
    int _windowedHeight;
};

}  // namespace engine
