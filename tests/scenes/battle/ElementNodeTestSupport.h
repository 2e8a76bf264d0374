// ElementNodeTestSupport: a real battle scene on the built art, for the element and tower view tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleTestSupport.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/base/RandomHelper.h"
#include "player/Player.h"
#include "scenes/battle/BattleScene.h"
#include "support/BuiltAtlases.h"
#include "support/GameScreen.h"
#include "support/RecordingAudioEngine.h"
#include "support/RecordingHost.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"
#include "vorn/ScreenUnits.h"
#include "vorn/storage/Storage.h"

namespace battle_view_test {

// A 16:9 design area, so that the aspect offsets of the views are not zero.
constexpr int WIDTH = 1024;
constexpr int HEIGHT = 576;
constexpr float STEP = 1.0f / 60.0f;
constexpr int TILES_LEVEL = 4;
inline const BuiltAtlases ATLASES{"battle_1", "battle_2",  "battle_3", "battle_4",
                                  "battle_5", "general_1", "fonts_1",  "fonts_2"};

}  // namespace battle_view_test

// The battle scene entered through the Director with the built atlases, and a separate battle of the
// test's own whose views the test creates against the scene. Only advance() moves the scene's
// battle-objects action manager and scheduler (and the test's battle), so a test sees exactly
// what the views did frame by frame.
class BattleViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace battle_view_test;
        if (!ATLASES.areBuilt())
            GTEST_SKIP() << "the built atlases are missing in " << BuiltAtlases::resourceRoot();
        engine::Director::purge();
        setUpGameScreen(WIDTH, HEIGHT);
        ATLASES.load();
        // Frame lookups probe for the end of each animation and log every miss.
        engine::setLogHandler([](const std::string&) {});
        Player::destroyInstance();
        Battle::setMultiplayerInitiated(false);
        // Without the tutorial's bubble atlas (not loaded here) the first battle has no guide in the way.
        // Several tiles, so that the mirrored ones and the end tile can be told apart.
        for (const char* element : {"ice", "nature", "fire", "stone"})
            vorn::Storage::write(std::string("element_") + element + "_tiles_num",
                                 engine::Variant(TILES_LEVEL));
        srand48(1);
        engine::RandomHelper::seed(1);

        _scene = BattleScene::create();
        ASSERT_NE(_scene, nullptr);
        engine::Director::getInstance()->runWithScene(_scene);
        engine::Director::getInstance()->mainLoop(STEP);
        _battle = std::make_unique<Battle>(1, false);
        _battle->start();
        BattleTestSeam::removeAllMonsters(*_battle);
        _audio.calls.clear();
    }

    void TearDown() override {
        // The Director takes the scene (and the views in it) down before the model goes.
        engine::Director::purge();
        _battle.reset();
        battle_view_test::ATLASES.unload();
        Player::destroyInstance();
        engine::setLogHandler(nullptr);
        clearGameScreenGlobals();
    }

    // One frame as the scene runs it: battle objects first, then the model.
    void advance(int frames = 1, bool tick = true) {
        for (int i = 0; i < frames; ++i) {
            _scene->getBattleObjectsActionManager()->update(battle_view_test::STEP);
            _scene->getBattleObjectsScheduler()->update(battle_view_test::STEP);
            if (tick) _battle->tick(battle_view_test::STEP);
        }
    }

    // Sprites of a layer that show a frame whose name starts with prefix.
    std::vector<engine::Sprite*> spritesShowing(const std::string& layer, const std::string& prefix) const {
        std::vector<engine::Sprite*> sprites;
        for (engine::Node* child : _scene->getLayer(layer)->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite && shows(sprite, prefix)) sprites.push_back(sprite);
        }
        return sprites;
    }

    // Whether the sprite shows one of the frames prefix, prefix_0, prefix_1, ...
    static bool shows(const engine::Sprite* sprite, const std::string& prefix) {
        auto* cache = engine::SpriteFrameCache::getInstance();
        if (sprite->isFrameDisplayed(cache->getSpriteFrameByName(prefix))) return true;
        for (int i = 0; cache->getSpriteFrameByName(prefix + "_" + std::to_string(i)); ++i) {
            if (sprite->isFrameDisplayed(cache->getSpriteFrameByName(prefix + "_" + std::to_string(i))))
                return true;
        }
        return false;
    }

    int timesPlayed(const std::string& sound) const {
        int count = 0;
        for (const std::string& call : _audio.calls) count += call == "playEffect sfx/" + sound + ".ogg";
        return count;
    }

    float pathwayHeight() const { return static_cast<float>(_scene->getPathwayHeight()); }

    TemporaryStore _store;
    RecordingHost _host;
    RecordingAudioEngine _audio;
    BattleScene* _scene = nullptr;
    std::unique_ptr<Battle> _battle;
};
