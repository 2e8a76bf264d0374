// ShopSceneTestSupport: the shop's art, texts and a fixture that enters the shop as the game does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/View.h"
#include "player/Player.h"
#include "scenes/common/SceneDirectory.h"
#include "scenes/common/SceneUtil.h"
#include "scenes/shop/ShopScene.h"
#include "sound/SoundEngine.h"
#include "support/BuiltAtlases.h"
#include "support/DesignTouches.h"
#include "support/GameSceneTestSupport.h"
#include "support/GameScreen.h"
#include "util/Globals.h"
#include "util/Util.h"
#include "vorn/Button.h"

namespace shop_test {

// The interface atlases and fonts the preload scene has loaded before any shop, and the shop's own.
inline const BuiltAtlases SHARED_ATLASES{"general_1", "fonts_1", "fonts_2"};
inline const BuiltAtlases SHOP_ATLASES{"shop_1", "shop_2", "shop_3", "shop_4"};

// Whether the build has made the shop's art (the asset pipeline's output in the build folder).
inline bool haveRealArt() {
    return SHARED_ATLASES.areBuilt() && SHOP_ATLASES.areBuilt() &&
           std::filesystem::exists(BuiltAtlases::resourceRoot() + "/graphics/bg_shop.jpg");
}

// The English texts the shop shows.
inline void setUpLocale() {
    LOCALE = {{"menu_level", "Level"},
              {"menu_go", "Battle!"},
              {"menu_game_services", "Online"},
              {"menu_game_services_achievements", "Achievements"},
              {"menu_shop_coins", "Coins"},
              {"menu_shop_gems", "Gems"},
              {"menu_shop_no_coins", "Not enough coins"},
              {"menu_shop_no_gems", "Not enough gems"},
              {"menu_shop_rate_me_title", "Enjoying Pyravel?"},
              {"menu_shop_rate_me_text", "Please rate us"},
              {"menu_shop_rate_me_yes", "Rate now"},
              {"menu_video_ad_reward", "You got %!"},
              {"system_no_video_ad_available", "No video right now"},
              {"system_multiplayer_connection_lost", "Connection lost"},
              {"system_snapshot_restore_success", "Saved game loaded"}};
}

}  // namespace shop_test

// The engine headless with the real store, the recording host and audio engine; the shop is the
// real scene, "menu" and "battle" are the recording test scenes of GameSceneTestSupport. With the
// build's art the real atlases are used; without it, plain frames of the same names, so every
// behaviour still runs.
class ShopSceneTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        setUpGameScreen(1024, 768);
        Player::destroyInstance();
        SoundEngine::deinit();
        shop_test::setUpLocale();
        SceneDirectory::registerSceneClass<ShopScene>("shop");
        if (shop_test::haveRealArt()) {
            // The transition loads the shop's atlases from there as in the game.
            shop_test::SHARED_ATLASES.load();
        } else {
            writeStandInArt();
        }
        ShopScene::setMultiplayerInvitationCount(0);
    }
    void TearDown() override {
        SoundEngine::deinit();
        Player::destroyInstance();
        LOCALE.clear();
        GameSceneTest::TearDown();
    }

    // Every frame the shop names, as plain pictures in the shared and the shop atlases.
    void writeStandInArt() const {
        writeImage("graphics/bg_shop.jpg", 1200, 800);
        writeAtlas(
            "graphics/sd/general_1",
            {"ui/level_number", "ui/button", "ui/button_circle", "ui/coins", "ui/gems", "ui/coin", "ui/gem",
             "ui/toast", "ui/progress_bar_back", "ui/progress_bar_fill", "ui/progress_bar_front"},
            60, 30);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("graphics/sd/general_1.plist");
        writeAtlas("graphics/sd/shop_1",
                   {"shop_ui/icon_game_services", "shop_ui/icon_game_services_mp_invitations",
                    "shop_ui/button_coins_video", "shop_ui/button_gems_video", "shop_ui/popup_too_expensive",
                    "shop_ui/popup_too_expensive_icon_no_coins", "shop_ui/popup_too_expensive_icon_no_gems",
                    "shop_ui/popup_rate_me", "shop_ui/button_rate_me", "shop_ui/popup_payment_button_close"},
                   60, 40);
        for (int i = 2; i <= ShopScene::NUM_TEXTURES; ++i) {
            writeAtlas("graphics/sd/shop_" + std::to_string(i), {"shop_ui/unused_" + std::to_string(i)});
        }
    }

    static ShopScene* runningShop() {
        return dynamic_cast<ShopScene*>(engine::Director::getInstance()->getRunningScene());
    }
    static int framesFor(float seconds) { return static_cast<int>(seconds / STEP + 0.5f); }

    // Comes to the shop the way the game does: through the transition from another scene. The
    // shop has just entered (its entering transition started) when this returns.
    static ShopScene* enterShop() {
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        step();
        Util::replaceSceneWithTransition(nullptr, "shop");
        for (int i = 0; i < 200 && !runningShop(); ++i) step();
        return runningShop();
    }
    // Enters and waits until buttons and keys react.
    static ShopScene* enterShopAndSettle() {
        ShopScene* shop = enterShop();
        if (shop) step(framesFor(ShopScene::INPUT_DELAY + 0.2f));
        return shop;
    }

    // Finger down or up at a design point, and a frame for the scene to react.
    static void touch(const engine::Vec2& point, bool down) {
        if (down) {
            touchDown(point.x, point.y);
        } else {
            touchUp(point.x, point.y);
        }
        step();
    }
    static void tap(const engine::Vec2& point) {
        touch(point, true);
        touch(point, false);
    }
    static engine::Vec2 worldPosition(const engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    static void tap(const engine::Node* node) {
        tap(node->getParent()->convertToWorldSpace(node->getPosition()));
    }
    static void releaseBackKey() {
        engine::View* view = engine::Director::getInstance()->getView();
        view->handleKey(engine::KeyCode::KEY_BACK, true);
        view->handleKey(engine::KeyCode::KEY_BACK, false);
        step();
    }

    // Sends a host event and lets the main thread run it.
    void sendEvent(const std::string& name, const std::string& a1 = "", const std::string& a2 = "") {
        _host.sendEvent(name, a1, a2);
        step();
    }

    static size_t effectsPlayed(const RecordingAudioEngine& audio, const std::string& sound) {
        size_t n = 0;
        for (const std::string& call : audio.calls) {
            if (call == "playEffect sfx/" + sound + ".ogg") ++n;
        }
        return n;
    }
};
