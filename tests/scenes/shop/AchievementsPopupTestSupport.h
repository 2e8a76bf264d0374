// AchievementsPopupTestSupport: the screen, texts and art that the achievements popup's tests share.
#pragma once

#include <string>
#include <vector>

#include "engine/SpriteFrameCache.h"
#include "support/BuiltAtlases.h"
#include "support/GameScreen.h"
#include "util/Globals.h"

namespace achievements_test {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
inline const BuiltAtlases ATLASES{"general_1", "shop_1", "shop_2", "shop_3", "shop_4", "fonts_1", "fonts_2"};
// Every frame the popup names, with a stand-in size for builds without the art.
struct Frame {
    std::string name;
    int width;
    int height;
};
inline std::vector<Frame> frames() {
    std::vector<Frame> list = {{"ui/popup", 420, 340},
                               {"ui/button", 180, 60},
                               {"ui/achievements_mp_games", 100, 100},
                               {"ui/achievements_star_back", 40, 40},
                               {"ui/achievements_star_bronze", 40, 40},
                               {"ui/achievements_star_silver", 40, 40},
                               {"ui/achievements_star_gold", 40, 40},
                               {"shop_ui/achievements_popup_fade_layer_top", 480, 60},
                               {"shop_ui/achievements_popup_fade_layer_bottom", 480, 60},
                               {"shop_ui/achievements_popup_scrollbar", 12, 80},
                               {"shop_ui/icon_game_services_achievements", 50, 50}};
    for (const char* kind : {"all", "unknown", "leggie", "pinkie", "bomb", "splash", "spike", "atom",
                             "sukkubus", "water", "firebird"}) {
        list.push_back({std::string("ui/achievements_monster_") + kind, 100, 100});
    }
    return list;
}

// The real atlases when the build has made them, plain grey frames of the same names otherwise.
inline void loadFrames() {
    if (ATLASES.areBuilt()) {
        ATLASES.load();
        return;
    }
    for (const Frame& frame : frames()) addStandInFrame(frame.name, frame.width, frame.height);
}

// Other suites of the same process bring frames of their own under some of these names.
inline void unloadFrames() {
    ATLASES.unload();
    for (const Frame& frame : frames())
        engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName(frame.name);
}

// A 1024 x 768 design area shown 1:1, with the English texts of the popup.
inline void setUpScreen() {
    setUpGameScreen(WIDTH, HEIGHT);
    LOCALE = {{"menu_achievements_title", "Achievements"},
              {"menu_achievements_monster_teaser", "New monster at level"},
              {"menu_achievements_mp_games", "Two-player wins"},
              {"menu_game_services_online", "Online"},
              {"menu_ok", "OK"}};
}

inline void resetScreen() {
    clearGameScreenGlobals();
    LOCALE.clear();
}

}  // namespace achievements_test
