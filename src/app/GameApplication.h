// GameApplication: the game's one application object, entered by the engine's life-cycle hooks.
#pragma once

#include "engine/Application.h"

// Launch builds the locale table, initialises the toolkit, picks the graphics folder and starts
// the first scene; the background and foreground hooks stop and restart the frame loop.
class GameApplication : public engine::Application {
public:
    // Names the store file and the support marker file in the writable directory.
    static constexpr const char* PACKAGE_ID = "com.vorn.pyravel";

    GameApplication() = default;
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationDidLoseFocus() override;
};
