// GameScreen: the screen the game's globals describe, set up and cleared again for scene tests.
#pragma once

#include "engine/Director.h"
#include "engine/View.h"
#include "util/Globals.h"
#include "vorn/ScreenUnits.h"

// The globals of a screen of the given size with the "sd" art: the layout unit is a hundredth
// of the width, the interface unit 32.
inline void setGameScreenGlobals(int width, int height) {
    SCREEN_WIDTH = width;
    SCREEN_HEIGHT = height;
    U = width / 100;
    UI_U = 32;
    GFX_QUALITY = "sd";
}

// The same, with the Director's view showing the design area 1:1 in a frame of that size, so
// design point (x, y) is frame pixel (x, height - 1 - y).
inline void setUpGameScreen(int width, int height) {
    setGameScreenGlobals(width, height);
    engine::View* view = engine::Director::getInstance()->getView();
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                  engine::ResolutionPolicy::SHOW_ALL);
}

inline void clearGameScreenGlobals() {
    SCREEN_WIDTH = SCREEN_HEIGHT = U = UI_U = 0;
    GFX_QUALITY.clear();
}
