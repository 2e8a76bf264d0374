// BattleSceneTestSupport: the headless engine, a real store and the built art for the battle scene's tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/View.h"
#include "engine/base/FileUtils.h"
#include "player/Player.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/SceneDirectory.h"
#include "sound/SoundEngine.h"
#include "support/RecordingAudioEngine.h"
#include "support/RecordingHost.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"
#include "vorn/ScreenUnits.h"

namespace battle_scene_test {

constexpr float STEP = 1.0f / 60.0f;
constexpr const char* ATLASES[] = {"general_1", "fonts_1",  "fonts_2",  "battle_1",
                                   "battle_2",  "battle_3", "battle_4", "battle_5"};

inline std::string resourceRoot() {
    return PYRAVEL_BINARY_DIR "/Resources";
}

inline std::string atlasList(const char* atlas) {
    return std::string("graphics/sd/") + atlas + ".plist";
}

// The tutorial's bubble pieces live in the one atlas outside the quality folders.
constexpr const char* NOSCALE_ATLAS = "graphics/general_noscale_1.plist";

// Whether the build has made the art (the asset pipeline's output in the build folder).
inline bool haveRealAtlases() {
    for (const char* atlas : ATLASES) {
        if (!std::filesystem::exists(resourceRoot() + "/" + atlasList(atlas))) return false;
    }
    return true;
}

// The screen the globals describe, shown 1:1.
inline void setUpScreen(int width, int height) {
    SCREEN_WIDTH = width;
    SCREEN_HEIGHT = height;
    U = width / 100;
    UI_U = 32;
    GFX_QUALITY = "sd";
    engine::View* view = engine::Director::getInstance()->getView();
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                  engine::ResolutionPolicy::SHOW_ALL);
}

// A battle scene on the real Director with a fresh store for a player at the given level, the
// built atlases loaded when the build has made them (the scene also runs without them).
class BattleSceneFixture : public ::testing::Test {
protected:
    static constexpr int WIDTH = 1024;
    static constexpr int HEIGHT = 768;

    void SetUp() override {
        engine::Director::purge();
        setUpScreen(WIDTH, HEIGHT);
        LOCALE = {{"menu_level", "Level"}, {"game_boss_teaser", "Boss attack"}, {"abbreviation_sec", "s"}};
        Player::destroyInstance();
        SoundEngine::deinit();
        Battle::setMultiplayerInitiated(false);
        SceneDirectory::clear();
        SceneDirectory::registerSceneClass<BattleScene>(BattleScene::NAME);
        _atlases = haveRealAtlases();
        if (_atlases) {
            engine::FileUtils::getInstance()->setResourceRoot(resourceRoot());
            for (const char* atlas : ATLASES) {
                engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(atlasList(atlas));
            }
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(NOSCALE_ATLAS);
        }
    }
    void TearDown() override {
        SceneDirectory::clear();
        engine::Director::purge();
        if (_atlases) {
            for (const char* atlas : ATLASES) {
                engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(atlasList(atlas));
            }
            engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(NOSCALE_ATLAS);
        }
        SoundEngine::deinit();
        Player::destroyInstance();
        LOCALE.clear();
    }

    // Runs a new battle scene for a player whose highest level is level; the battle has started
    // when this returns.
    BattleScene* startBattle(int level) {
        Player::getInstance()->setMaxLevel(level);
        BattleScene* scene = BattleScene::create();
        engine::Director::getInstance()->runWithScene(scene);
        advance(BattleScene::START_DELAY + 0.05f);
        return scene;
    }

    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(STEP);
    }
    static void advance(float seconds) { step(static_cast<int>(std::lround(seconds / STEP))); }

    // Touches at design points; the frame's y axis points down.
    static void touch(void (engine::View::*handler)(int, intptr_t[], float[], float[]), float x, float y,
                      intptr_t finger) {
        float xs[] = {x};
        float ys[] = {static_cast<float>(SCREEN_HEIGHT) - y};
        (engine::Director::getInstance()->getView()->*handler)(1, &finger, xs, ys);
    }
    static void touchDown(float x, float y, intptr_t finger = 1) {
        touch(&engine::View::handleTouchesBegin, x, y, finger);
    }
    static void touchMove(float x, float y, intptr_t finger = 1) {
        touch(&engine::View::handleTouchesMove, x, y, finger);
    }
    static void touchUp(float x, float y, intptr_t finger = 1) {
        touch(&engine::View::handleTouchesEnd, x, y, finger);
    }
    static void releaseBackKey() {
        engine::Director::getInstance()->getView()->handleKey(engine::KeyCode::KEY_BACK, true);
        engine::Director::getInstance()->getView()->handleKey(engine::KeyCode::KEY_BACK, false);
        step();
    }

    TemporaryStore _store;
    RecordingHost _host;
    RecordingAudioEngine _audio;
    bool _atlases = false;
};

}  // namespace battle_scene_test
