// MenuSceneTestSupport: the screen, texts and art that the title screen's tests share.
#pragma once

#include <filesystem>
#include <string>

#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/View.h"
#include "engine/base/FileUtils.h"
#include "util/Globals.h"

namespace menu_test {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr const char* ATLASES[] = {"intro_1", "intro_2", "general_1", "fonts_1", "fonts_2"};

inline std::string resourceRoot() {
    return PYRAVEL_BINARY_DIR "/Resources";
}

inline std::string atlasList(const char* atlas) {
    return std::string("graphics/sd/") + atlas + ".plist";
}

// Whether the build has made the art (the asset pipeline's output in the build folder).
inline bool haveRealAtlases() {
    for (const char* atlas : ATLASES) {
        if (!std::filesystem::exists(resourceRoot() + "/" + atlasList(atlas))) return false;
    }
    return true;
}

// Loads the atlases the preload scene would have loaded before the menu.
inline void loadRealAtlases() {
    engine::FileUtils::getInstance()->setResourceRoot(resourceRoot());
    for (const char* atlas : ATLASES)
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(atlasList(atlas));
}

// Other suites of the same process bring frames of their own under some of these names.
inline void unloadRealAtlases() {
    for (const char* atlas : ATLASES)
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(atlasList(atlas));
}

// A 1024 x 768 design area shown 1:1, with the English texts of the menu.
inline void setUpScreen() {
    SCREEN_WIDTH = WIDTH;
    SCREEN_HEIGHT = HEIGHT;
    U = WIDTH / 100;
    UI_U = 32;
    GFX_QUALITY = "sd";
    LOCALE = {{"menu_tap_to_start", "Tap to start"},
              {"menu_general_terms", "Terms"},
              {"menu_legal", "Legal notice"},
              {"menu_privacy", "Privacy"}};
    engine::View* view = engine::Director::getInstance()->getView();
    view->setFrameSize(WIDTH, HEIGHT);
    view->setDesignResolutionSize(WIDTH, HEIGHT, engine::ResolutionPolicy::SHOW_ALL);
}

}  // namespace menu_test
