// The desktop program: reads the options, creates the application object and runs it.
#include <SDL.h>

#include <cstdio>

#include "engine/sdl/DesktopRunner.h"
#include "engine/sdl/RunOptions.h"
#include "host/desktop/DesktopDemoApplication.h"

int main(int argc, char** argv) {
    engine::RunOptions options;
    std::string error;
    if (!engine::RunOptions::parse(argc, argv, options, error)) {
        std::fprintf(stderr, "pyravel: %s\n%s", error.c_str(), engine::RunOptions::usage("pyravel").c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(engine::RunOptions::usage("pyravel").c_str(), stdout);
        return 0;
    }
    DesktopDemoApplication application;
    engine::DesktopRunner runner(&application, options);
    const int status = runner.run();
    SDL_Quit();
    return status;
}
