// The desktop window and its SDL renderer, or their offscreen stand-ins when headless.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/base/Size.h"

namespace engine {

class RunOptions;

// Owns SDL's video side for one run: a resizable, high-density-aware window (or an offscreen one
// with the software renderer), its size in output pixels, the display density and screenshots.
class SdlWindow {
public:
    static constexpr int DEFAULT_WIDTH = 1280;
    static constexpr int DEFAULT_HEIGHT = 720;
    static constexpr float DEFAULT_DPI = 96.0f;

    // Sets the headless drivers before SDL starts when asked; nullptr (logged) when SDL fails.
    static std::unique_ptr<SdlWindow> create(const RunOptions& options, const std::string& title);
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
    void present() { SDL_RenderPresent(_renderer); }
    // Reads back what was drawn since the last present and writes it as PNG.
    bool saveScreenshot(const std::string& path) const;

private:
    SdlWindow(SDL_Window* window, SDL_Renderer* renderer, bool ownsVideo);

    SDL_Window* _window;
    SDL_Renderer* _renderer;
    bool _ownsVideo;
};

}  // namespace engine
