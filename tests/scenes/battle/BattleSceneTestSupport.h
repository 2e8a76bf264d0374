// BattleSceneTestSupport: the headless engine, a real store and the built art for the battle scene's tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "player/Player.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/SceneDirectory.h"
#include "sound/SoundEngine.h"
#include "support/BuiltAtlases.h"
#include "support/DesignTouches.h"
#include "support/GameScreen.h"
#include "support/RecordingAudioEngine.h"
#include "support/RecordingHost.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"
#include "vorn/Button.h"
#include "vorn/ScreenUnits.h"

namespace battle_scene_test {

constexpr float STEP = 1.0f / 60.0f;
inline const BuiltAtlases ATLASES{"general_1", "fonts_1",  "fonts_2",  "battle_1",
                                  "battle_2",  "battle_3", "battle_4", "battle_5"};

// The tutorial's bubble pieces live in the one atlas outside the quality folders.
constexpr const char* NOSCALE_ATLAS = "graphics/general_noscale_1.plist";

// The scenes a battle leads to, as plain scenes carrying their name.
inline void registerStandInScene(const std::string& name) {
    SceneDirectory::Entry entry;
    entry.create = [name] {
        engine::Scene* scene = engine::Scene::create();
        scene->setName(name);
        return scene;
    };
    entry.createAndPlaceBackground = [] { return engine::Node::create(); };
    SceneDirectory::registerScene(name, std::move(entry));
}

// A battle scene on the real Director with a fresh store for a player at the given level, the
// built atlases loaded when the build has made them (the scene also runs without them).
class BattleSceneFixture : public ::testing::Test {
protected:
    static constexpr int WIDTH = 1024;
    static constexpr int HEIGHT = 768;

    void SetUp() override {
        engine::Director::purge();
        setUpGameScreen(WIDTH, HEIGHT);
        LOCALE = {{"menu_level", "Level"}, {"game_boss_teaser", "Boss attack"}, {"abbreviation_sec", "s"}};
        Player::destroyInstance();
        SoundEngine::deinit();
        Battle::setMultiplayerInitiated(false);
        SceneDirectory::clear();
        SceneDirectory::registerSceneClass<BattleScene>(BattleScene::NAME);
        _atlases = ATLASES.areBuilt();
        if (_atlases) {
            ATLASES.load();
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(NOSCALE_ATLAS);
        }
    }
    void TearDown() override {
        SceneDirectory::clear();
        engine::Director::purge();
        if (_atlases) {
            ATLASES.unload();
            engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(NOSCALE_ATLAS);
        }
        SoundEngine::deinit();
        Player::destroyInstance();
        LOCALE.clear();
    }

    // The first battle always brings its guide; without the bubble's pictures none is built, for
    // tests of what lies under it.
    void leaveOutTheTutorial() const {
        if (_atlases) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(NOSCALE_ATLAS);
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

    // Drags a spell from its button onto a pathway of the scene (x as given) and holds it there,
    // so that its marker shows; the finger stays down.
    static engine::Vec2 holdSpellOverPathway(BattleScene* scene, int spell, float x, int pathway) {
        const engine::Vec2 button = scene->getHud()->getSpellButton(spell).button->getPosition();
        const engine::Vec2 onPathway(x, static_cast<float>(scene->getPathwayPosition(pathway)));
        touchDown(button.x, button.y);
        touchMove(onPathway.x, onPathway.y);
        step();
        EXPECT_TRUE(scene->getEffectAreaMarker()->isVisible());
        return onPathway;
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
