// GameHarness: the real game as the desktop program sets it up, for benchmarks that drive it by hand.
#include "GameHarness.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/sdl/RunOptions.h"
#include "host/desktop/HostOptions.h"
#include "platform/PlatformBridge.h"

// Splits the command line between host and runner, then builds the host and hands it to the bridge
// before the runner is made. If either parse fails, the constructor returns early with both
// pointers null, so isReady() must be checked before playTo(), which dereferences the runner.
GameHarness::GameHarness(int argc, char** argv) {
    HostOptions hostOptions;
    std::vector<std::string> rest;
    std::string error;
    engine::RunOptions options;
    bool read = HostOptions::extract(argc, argv, hostOptions, rest, error);
    if (read) {
        std::vector<const char*> runnerArgs;
        for (const std::string& argument : rest) runnerArgs.push_back(argument.c_str());
        read = engine::RunOptions::parse(int(runnerArgs.size()), runnerArgs.data(), options, error);
    }
    if (!read) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    engine::FileUtils::getInstance()->setResourceRoot(hostOptions.resourceRoot);
    _host = std::make_unique<DesktopHost>(hostOptions);
    PlatformBridge::setHost(_host.get());
    _runner = std::make_unique<engine::DesktopRunner>(&_application, options);
}

GameHarness::~GameHarness() {
    if (_host) _host->shutdown();
    // The bridge was given a raw pointer, so it is cleared before _host is destroyed with the
    // members, after this body.
    PlatformBridge::setHost(nullptr);
    if (_runner) _runner->shutdown();
    SDL_Quit();
}

bool GameHarness::playTo(int frame) {
    if (!_runner->start()) return false;
    // A frame already passed plays nothing and gives false.
    while (_runner->getFrame() < frame && _runner->step()) {
    }
    return _runner->getFrame() == frame;
}
