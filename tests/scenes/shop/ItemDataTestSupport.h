// ItemDataTestSupport: the screen, store, art and stand-in shop scene that the upgrade-page tests share.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "player/Player.h"
#include "scenes/shop/ShopSceneInterface.h"
#include "sound/SoundEngine.h"
#include "support/BuiltAtlases.h"
#include "support/DesignTouches.h"
#include "support/GameScreen.h"
#include "support/RecordingAudioEngine.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"
#include "vorn/ScreenUnits.h"
#include "vorn/storage/Storage.h"

namespace shop_pages_test {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr float STEP = 1.0f / 60.0f;
inline const BuiltAtlases ATLASES{"shop_1", "shop_2", "shop_3", "shop_4", "fonts_1", "fonts_2"};

// The shop's own answers, set by each test, and what the pages asked of it.
class RecordingShopScene : public ShopSceneInterface {
public:
    bool helpShown = false;
    bool tutorial = false;
    bool modalPopup = false;
    // "display coins", "display gems" and "hide", in call order.
    std::vector<std::string> calls;

    bool isHelpShown() const override { return helpShown; }
    bool hasTutorial() const override { return tutorial; }
    bool isModalPopupShown() const override { return modalPopup; }
    void displayTooExpensivePopup(bool coins) override {
        calls.push_back(coins ? "display coins" : "display gems");
    }
    void hideTooExpensivePopups() override { calls.push_back("hide"); }
};

// The engine headless on a 1024 x 768 design area shown 1:1, a real store in a temporary folder,
// the recording audio engine, and a running empty scene to put pages on. The shop atlases and the
// font are loaded once per suite when the build has made them.
class ShopPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (ATLASES.areBuilt()) ATLASES.load();
    }
    static void TearDownTestSuite() {
        if (ATLASES.areBuilt()) ATLASES.unload();
    }

    void SetUp() override {
        engine::Director::purge();
        setUpGameScreen(WIDTH, HEIGHT);
        LOCALE = {{"abbreviation_sec", "sec"}, {"help_element_damage", "Damage of each shot."}};
        Player::destroyInstance();
        SoundEngine::deinit();
        _sceneRoot = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(_sceneRoot);
        step();
    }
    void TearDown() override {
        SoundEngine::deinit();
        Player::destroyInstance();
        engine::Director::purge();
        LOCALE.clear();
        clearGameScreenGlobals();
    }

    // Stored before the profile is first read, as an earlier session would have left them.
    static void storeProfile(int maxLevel, int coins, int gems) {
        vorn::Storage::write(Player::MAX_LEVEL_KEY, engine::Variant(maxLevel));
        vorn::Storage::write(Player::NUM_COINS_KEY, engine::Variant(coins));
        vorn::Storage::write(Player::NUM_GEMS_KEY, engine::Variant(gems));
    }

    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(STEP);
    }
    static void wait(float seconds) { step(static_cast<int>(std::lround(seconds / STEP)) + 1); }

    bool played(const std::string& sound) const {
        const std::string call = "playEffect sfx/" + sound + ".ogg";
        for (const std::string& recorded : _audio.calls) {
            if (recorded == call) return true;
        }
        return false;
    }

    TemporaryStore _store;
    RecordingAudioEngine _audio;
    RecordingShopScene _scene;
    engine::Scene* _sceneRoot = nullptr;
};

}  // namespace shop_pages_test
