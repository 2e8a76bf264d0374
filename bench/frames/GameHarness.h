// GameHarness: the real game as the desktop program sets it up, for benchmarks that drive it by hand.
#pragma once

#include <memory>

#include "app/GameApplication.h"
#include "engine/sdl/DesktopRunner.h"
#include "host/desktop/DesktopHost.h"

// Reads pyravel's own options (argv[0] first), installs the desktop host and makes the runner, but
// starts nothing: the benchmark decides what it measures from runner().start() on.
class GameHarness {
public:
    GameHarness(int argc, char** argv);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // False (with a message on standard error) when the options could not be read.
    bool isReady() const { return _runner != nullptr; }
    engine::DesktopRunner& runner() { return *_runner; }
    // Starts the game if needed and plays frames up to the given one; false when the run ends first.
    bool playTo(int frame);

private:
    std::unique_ptr<DesktopHost> _host;
    GameApplication _application;
    std::unique_ptr<engine::DesktopRunner> _runner;
};
