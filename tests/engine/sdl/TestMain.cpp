// Starts SDL once for the whole test binary: offscreen video, software renderer, dummy audio.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "TestTempDir.h"
#include "engine/sdl/SdlWindow.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::SdlWindow::useHeadlessDrivers();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(testTempDir("pyravel-engine-sdl-test"));
    IMG_Quit();
    SDL_Quit();
    return result;
}
