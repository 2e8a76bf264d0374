// MenuSceneTestSupport: the screen, texts and art that the title screen's tests share.
#pragma once

#include "support/BuiltAtlases.h"
#include "support/GameScreen.h"
#include "util/Globals.h"

namespace menu_test {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
// The atlases the preload scene would have loaded before the menu.
inline const BuiltAtlases ATLASES{"intro_1", "intro_2", "general_1", "fonts_1", "fonts_2"};

// A 1024 x 768 design area shown 1:1, with the English texts of the menu.
inline void setUpScreen() {
    setUpGameScreen(WIDTH, HEIGHT);
    LOCALE = {{"menu_tap_to_start", "Tap to start"},
              {"menu_general_terms", "Terms"},
              {"menu_legal", "Legal notice"},
              {"menu_privacy", "Privacy"}};
}

}  // namespace menu_test
