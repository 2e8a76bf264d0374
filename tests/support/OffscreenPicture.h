// OffscreenPicture: an offscreen window with the SDL renderer, drawing the Director's frames for pixel tests.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Director.h"
#include "engine/sdl/RunOptions.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlWindow.h"
#include "support/FramePixels.h"

// Picture tests draw the real scene graph with the real renderer, headless: the offscreen video
// driver and the software renderer. SDL video stays up as long as the picture, whoever else starts
// or stops it. The renderer is in the Director only while draw() runs (unless the test installed
// it), so a test can advance the game cheaply and draw just the frames it looks at.
class OffscreenPicture {
public:
    OffscreenPicture(int width, int height) : _width(width), _height(height) {
        engine::SdlWindow::useHeadlessDrivers();
        _video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        IMG_Init(IMG_INIT_PNG);
        engine::RunOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        _window = engine::SdlWindow::create(options, "test");
        if (_window) _renderer = std::make_unique<engine::SdlRenderer>(_window->getRenderer());
    }
    ~OffscreenPicture() {
        _renderer.reset();
        _window.reset();
        if (_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    OffscreenPicture(const OffscreenPicture&) = delete;
    OffscreenPicture& operator=(const OffscreenPicture&) = delete;

    bool isReady() const { return _renderer != nullptr; }
    engine::SdlRenderer& renderer() { return *_renderer; }

    // Runs the game on by the given time in fixed steps without drawing anything.
    static void advance(float seconds) {
        for (float t = 0; t < seconds; t += engine::RunOptions::HEADLESS_STEP) {
            engine::Director::getInstance()->mainLoop(engine::RunOptions::HEADLESS_STEP);
        }
    }
    // Draws the given number of frames, each moving the game on by step seconds (0: nothing
    // moves), and reads the last one back.
    FramePixels draw(int frames = 1, float step = 0.0f) {
        engine::Director* director = engine::Director::getInstance();
        engine::Renderer* previous = director->getRenderer();
        director->setRenderer(_renderer.get());
        for (int i = 0; i < frames; ++i) {
            _renderer->beginFrame();
            director->mainLoop(step);
            _renderer->endFrame();
        }
        director->setRenderer(previous);
        std::vector<uint8_t> rgba(static_cast<size_t>(_width * _height * 4), 0);
        SDL_RenderReadPixels(_window->getRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(),
                             _width * 4);
        return FramePixels(_width, _height, std::move(rgba));
    }

private:
    int _width;
    int _height;
    bool _video = false;
    std::unique_ptr<engine::SdlWindow> _window;
    std::unique_ptr<engine::SdlRenderer> _renderer;
};
