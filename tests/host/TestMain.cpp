// Starts SDL once for the host's tests: offscreen video, software renderer, dummy audio.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/sdl/SdlWindow.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::SdlWindow::useHeadlessDrivers();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    SDL_Quit();
    return result;
}
