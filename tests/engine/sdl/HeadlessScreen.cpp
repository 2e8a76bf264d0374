// An offscreen window with the SDL renderer installed in the Director, for pixel tests.
#include "HeadlessScreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>

#include "TestTempDir.h"
#include "engine/Director.h"
#include "engine/View.h"
#include "engine/sdl/RunOptions.h"

using namespace engine;

// Installs a fixed-size offscreen renderer in the shared Director, runs scenes on it and keeps the
// read-back picture for pixel checks. show() replaces _pixels and designPixel() reads from it, so
// show() has to come first. If the picture isn't ready, the constructor stops before installing
// anything, so callers check isReady().
HeadlessScreen::HeadlessScreen() {
    Director::purge();
    if (!_picture.isReady()) return;
    Director* director = Director::getInstance();
    director->setRenderer(&_picture.renderer());
    director->getView()->setFrameSize(FRAME_SIZE, FRAME_SIZE);
    director->getView()->setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT, ResolutionPolicy::SHOW_ALL);
}

HeadlessScreen::~HeadlessScreen() {
    // _picture is destroyed after this body, so its renderer is detached while it still exists.
    Director::getInstance()->setRenderer(nullptr);
    Director::purge();
}

void HeadlessScreen::show(Scene* scene, int frames) {
    Director* director = Director::getInstance();
    // A later show() on the same screen replaces the running scene instead of starting one.
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    _pixels = _picture.draw(frames, RunOptions::HEADLESS_STEP);
}

// Design (100, 75) lands on pixel (200, 200). The top edge y = 150 gives row 50, while y = 0 gives
// row 350, already in the lower border.
Color4B HeadlessScreen::designPixel(float x, float y) const {
    // Scale 2; the 150-unit height fills 300 of the 400 rows, leaving 50 rows above and below.
    return _pixels.at(static_cast<int>(std::floor(x * 2.0f)),
                      static_cast<int>(std::floor(50.0f + (DESIGN_HEIGHT - y) * 2.0f)));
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
