// The desktop program: reads the options, installs the desktop host and runs the game.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/GameApplication.h"
#include "engine/base/FileUtils.h"
#include "engine/sdl/DesktopRunner.h"
#include "engine/sdl/RunOptions.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/HostOptions.h"
#include "platform/PlatformBridge.h"

#ifndef PYRAVEL_DEFAULT_RESOURCE_ROOT
#define PYRAVEL_DEFAULT_RESOURCE_ROOT "Resources"
#endif

namespace {

std::string usage() {
    return engine::RunOptions::usage("pyravel") + HostOptions::usage();
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions hostOptions;
    std::vector<std::string> rest;
    std::string error;
    if (!HostOptions::extract(argc, argv, hostOptions, rest, error)) {
        std::fprintf(stderr, "pyravel: %s\n%s", error.c_str(), usage().c_str());
        return 2;
    }
    std::vector<const char*> runnerArgs;
    for (const std::string& argument : rest) runnerArgs.push_back(argument.c_str());
    engine::RunOptions options;
    if (!engine::RunOptions::parse(static_cast<int>(runnerArgs.size()), runnerArgs.data(), options, error)) {
        std::fprintf(stderr, "pyravel: %s\n%s", error.c_str(), usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    engine::FileUtils::getInstance()->setResourceRoot(hostOptions.chooseResourceRoot(
        std::getenv(HostOptions::RESOURCE_ROOT_VARIABLE), PYRAVEL_DEFAULT_RESOURCE_ROOT));

    DesktopHost host(hostOptions);
    PlatformBridge::setHost(&host);
    GameApplication application;
    engine::DesktopRunner runner(&application, options);
    runner.setTextInputTarget(&host.getDialogs());
    int status = 1;
    if (runner.start()) {
        while (runner.step()) {
        }
        status = runner.hasFailed() ? 1 : 0;
    }
    // The host's dialogs live in the engine's scene graph: out before the engine goes away.
    runner.setTextInputTarget(nullptr);
    host.shutdown();
    PlatformBridge::setHost(nullptr);
    runner.shutdown();
    SDL_Quit();
    return status;
}
