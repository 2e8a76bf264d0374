// An offscreen window with the SDL renderer installed in the Director, for pixel tests.
#include "HeadlessScreen.h"

#include <SDL_image.h>

#include <cmath>
#include <filesystem>

#include "TestTempDir.h"
#include "engine/Director.h"
#include "engine/View.h"
#include "engine/sdl/RunOptions.h"

using namespace engine;

HeadlessScreen::HeadlessScreen() {
    Director::purge();
    RunOptions options;
    options.headless = true;
    options.width = FRAME_SIZE;
    options.height = FRAME_SIZE;
    _window = SdlWindow::create(options, "test");
    if (!_window) return;
    _renderer = std::make_unique<SdlRenderer>(_window->getRenderer());
    Director* director = Director::getInstance();
    director->setRenderer(_renderer.get());
    director->getView()->setFrameSize(FRAME_SIZE, FRAME_SIZE);
    director->getView()->setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT, ResolutionPolicy::SHOW_ALL);
}

HeadlessScreen::~HeadlessScreen() {
    Director::getInstance()->setRenderer(nullptr);
    Director::purge();
}

void HeadlessScreen::show(Scene* scene, int frames) {
    Director* director = Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    for (int i = 0; i < frames; ++i) {
        _renderer->beginFrame();
        director->mainLoop(RunOptions::HEADLESS_STEP);
        _renderer->endFrame();
    }
    _pixels.assign(FRAME_SIZE * FRAME_SIZE * 4, 0);
    SDL_RenderReadPixels(_window->getRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, _pixels.data(),
                         FRAME_SIZE * 4);
}

Color4B HeadlessScreen::framePixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= FRAME_SIZE || y >= FRAME_SIZE || _pixels.empty()) return Color4B(0, 0, 0, 0);
    const uint8_t* p = &_pixels[(static_cast<size_t>(y) * FRAME_SIZE + static_cast<size_t>(x)) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

Color4B HeadlessScreen::designPixel(float x, float y) const {
    // Scale 2; the 150-unit height fills 300 of the 400 rows, leaving 50 rows above and below.
    return framePixel(static_cast<int>(std::floor(x * 2.0f)),
                      static_cast<int>(std::floor(50.0f + (DESIGN_HEIGHT - y) * 2.0f)));
}

bool HeadlessScreen::savePng(const std::string& path) const {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(_pixels.data()), FRAME_SIZE, FRAME_SIZE, 32,
                                           FRAME_SIZE * 4, SDL_PIXELFORMAT_RGBA32);
    const bool saved = surface && IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

std::string HeadlessScreen::solidImage(const std::string& name, int width, int height, const Color4B& color) {
    const auto dir = testTempDir("pyravel-engine-sdl-test");
    const std::string path = (dir / (name + ".png")).string();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a));
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    return path;
}
