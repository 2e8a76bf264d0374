// A stand-in application that shows the engine working until the game's own application exists.
#pragma once

#include "engine/Application.h"

// Shows a gradient, a system-font caption and a few spinning squares; a tap adds a square where it
// lands, the back key quits. It only proves the desktop runner end to end.
class DesktopDemoApplication : public engine::Application {
public:
    static constexpr float DESIGN_WIDTH = 1280.0f;
    static constexpr float DESIGN_HEIGHT = 720.0f;

    bool applicationDidFinishLaunching() override;
};
