// Start-up of the real game to its first menu frame, against a plain SDL window presented once.
//
//   bench_startup game|raw [pyravel options...]
//
// game: the game starts as pyravel does (window, audio, launch, preload scene) and plays frames until
//       one has drawn and presented the menu; raw: SDL's video starts, a window and its renderer
//       (software when headless) are made, cleared and presented once. Either then leaves the
//       process at once, so that the whole process, from its start (loading the libraries
//       included) to that first picture, is what startup.py counts and times. Both print the
//       milliseconds spent in main as JSON.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SceneSnapshot.h"
#include "engine/sdl/RunOptions.h"
#include "engine/sdl/SdlWindow.h"

using namespace engine;

namespace {

// The frames the game played, or 0 when it ended before the menu.
__attribute__((noinline)) int startToFirstMenuFrame(DesktopRunner& runner) {
    if (!runner.start()) return 0;
    while (runner.step()) {
        const Scene* scene = Director::getInstance()->getRunningScene();
        if (scene && SceneSnapshot::kindOf(*scene) == "MenuScene") return runner.getFrame();
    }
    return 0;
}

__attribute__((noinline)) bool openWindowAndPresent(bool headless, int width, int height) {
    if (headless) SdlWindow::useHeadlessDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Window* window = SDL_CreateWindow("raw", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, headless ? 0 : SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, headless ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED)
               : nullptr;
    if (!renderer) return false;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return true;
}

// Leaves without shutting anything down: the figure ends with the first picture.
[[noreturn]] void finish(std::chrono::steady_clock::time_point start, const char* extra, bool shown) {
    const double millis =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"millisInMain\": %.3f%s}\n", millis, extra);
    std::fflush(stdout);
    std::_Exit(shown ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "game") && std::strcmp(argv[1], "raw"))) {
        std::fprintf(stderr, "usage: bench_startup game|raw [pyravel options...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<char*> gameArgs = {argv[0]};
    gameArgs.insert(gameArgs.end(), argv + 2, argv + argc);
    if (std::strcmp(argv[1], "raw") == 0) {
        RunOptions options;
        std::string error;
        std::vector<const char*> args(gameArgs.begin(), gameArgs.end());
        if (!RunOptions::parse(int(args.size()), args.data(), options, error)) return 2;
        finish(start, "", openWindowAndPresent(options.headless, options.width, options.height));
    }
    GameHarness game(int(gameArgs.size()), gameArgs.data());
    if (!game.isReady()) return 2;
    const int frames = startToFirstMenuFrame(game.runner());
    const std::string extra = ", \"frames\": " + std::to_string(frames);
    finish(start, extra.c_str(), frames > 0);
}
