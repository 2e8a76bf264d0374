// An offscreen window with the SDL renderer installed in the Director, for pixel tests.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Vec2.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlWindow.h"

namespace engine {
class Scene;
}

// A 400 x 400 frame showing a 200 x 150 design area: scale 2, with 50-pixel borders above and below,
// so every picture also checks the show-all mapping.
class HeadlessScreen {
public:
    static constexpr int FRAME_SIZE = 400;
    static constexpr float DESIGN_WIDTH = 200.0f;
    static constexpr float DESIGN_HEIGHT = 150.0f;

    HeadlessScreen();
    ~HeadlessScreen();

    bool isReady() const { return _window != nullptr; }
    engine::SdlRenderer& renderer() { return *_renderer; }
    // Runs the scene for the given number of frames (fixed step) and reads the last picture back.
    void show(engine::Scene* scene, int frames = 2);
    // Frame pixel (origin top-left) and design point (y up) of the last picture.
    engine::Color4B framePixel(int x, int y) const;
    engine::Color4B designPixel(float x, float y) const;
    bool savePng(const std::string& path) const;

    // A solid-colour PNG in the test's temporary folder; returns its path.
    static std::string solidImage(const std::string& name, int width, int height,
                                  const engine::Color4B& color);

private:
    std::unique_ptr<engine::SdlWindow> _window;
    std::unique_ptr<engine::SdlRenderer> _renderer;
    std::vector<uint8_t> _pixels;
};
