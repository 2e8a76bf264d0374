// An offscreen window with the SDL renderer installed in the Director, for pixel tests.
#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/sdl/SdlRenderer.h"
#include "support/FramePixels.h"
#include "support/OffscreenPicture.h"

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

    bool isReady() const { return _picture.isReady(); }
    engine::SdlRenderer& renderer() { return _picture.renderer(); }
    // Runs the scene for the given number of frames (fixed step) and reads the last picture back.
    void show(engine::Scene* scene, int frames = 2);
    // Design point (y up) of the last picture.
    engine::Color4B designPixel(float x, float y) const;
    bool savePng(const std::string& path) const { return _pixels.savePng(path); }

    // A solid-colour PNG in the test's temporary folder; returns its path.
    static std::string solidImage(const std::string& name, int width, int height,
                                  const engine::Color4B& color);

private:
    OffscreenPicture _picture{FRAME_SIZE, FRAME_SIZE};
    FramePixels _pixels;
};
