// GameServicesPopupTestSupport: the frames, texts and shop stand-in that the game-services panel's tests
// share.
#pragma once

#include <string>
#include <vector>

#include "AchievementsPopupTestSupport.h"
#include "battle/Battle.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "multiplayer/BridgeMultiplayerLink.h"
#include "multiplayer/MultiplayerHandshake.h"
#include "scenes/common/SceneUtil.h"
#include "scenes/shop/AchievementsPopup.h"
#include "scenes/shop/GameServicesPopup.h"
#include "support/BuiltAtlases.h"
#include "util/Globals.h"
#include "util/Util.h"
#include "vorn/Button.h"

namespace game_services_test {

// Every frame the panel names (besides the achievements popup's), with a stand-in size.
inline std::vector<achievements_test::Frame> frames() {
    std::vector<achievements_test::Frame> list = achievements_test::frames();
    for (const char* suffix : {"", "_disabled"}) {
        list.push_back({std::string("ui/button") + suffix, 180, 60});
        list.push_back({std::string("ui/button_wide") + suffix, 300, 60});
        list.push_back({std::string("ui/button_circle") + suffix, 60, 60});
    }
    for (const char* entry :
         {"login", "multiplayer", "leaderboards", "snapshots", "achievements", "mp_invitations"})
        list.push_back({std::string("shop_ui/icon_game_services_") + entry, 50, 50});
    return list;
}

inline void addStandInFrames() {
    for (const auto& frame : frames()) addStandInFrame(frame.name, frame.width, frame.height);
}

// The English texts of the panel and of the achievements popup it opens.
inline void setUpLocale() {
    achievements_test::setUpScreen();
    LOCALE.insert({{"menu_game_services_login", "Sign in"},
                   {"menu_game_services_logout", "Sign out"},
                   {"menu_game_services_signed_in", "Signed in"},
                   {"menu_game_services_signed_in_as", "Signed in as %"},
                   {"menu_game_services_signed_out", "Not signed in"},
                   {"menu_game_services_multiplayer", "Two players"},
                   {"menu_game_services_leaderboards", "Leaderboard"},
                   {"menu_game_services_snapshots", "Saved games"},
                   {"menu_game_services_achievements", "Achievements"},
                   {"system_multiplayer_connection_lost", "Connection lost"}});
}

// What the shop gives the panel: a scene with one button of its own, the achievements popup, the
// seed agreement over the bridge's connection (wired as the shop wires it: the link's callbacks go
// to the handshake, an agreed seed changes to the battle) and the invitation count.
class ShopStandIn {
public:
    ShopStandIn() : _handshake(_link) {
        _handshake.setSeedAgreedCallback(
            [](int32_t) { Util::replaceSceneWithTransition(nullptr, "battle"); });
        _link.registerConnectionCallback([this](bool connected, const std::string& name) {
            _handshake.onConnectionChanged(connected, name);
        });
        _link.registerMessageReceiver([this](const std::string& name, const std::vector<uint8_t>& data) {
            _handshake.onMessage(name, data);
        });
        scene = engine::Scene::create();
        engine::Node* content = engine::Node::create();
        content->setContentSize(engine::Size(100, 50));
        shopButton = vorn::Button::create([] {}, content, vorn::Button::createEmptyPressBehaviour(), 1);
        shopButton->setPosition(60, 700);
        scene->addChild(shopButton);
        badge = engine::Node::create();
        badge->setVisible(false);
        scene->addChild(badge);
        achievements = AchievementsPopup::create(scene);
        scene->addChild(achievements);
        panel = GameServicesPopup::create(scene, achievements, _handshake, [this] { return invitations; });
        scene->addChild(panel);
        panel->bindInvitationBadge(badge);
        // Drives the resending as the shop's frame update does.
        scene->schedule([this](float dt) { _handshake.update(dt); }, "handshake");
    }
    ~ShopStandIn() {
        _link.unregisterConnectionCallback();
        _link.unregisterMessageReceiver();
        PlatformBridge::MultiplayerClient::disconnect();
        Battle::setMultiplayerInitiated(false);
    }
    ShopStandIn(const ShopStandIn&) = delete;
    ShopStandIn& operator=(const ShopStandIn&) = delete;

    const MultiplayerHandshake& handshake() const { return _handshake; }

    engine::Scene* scene = nullptr;
    vorn::Button* shopButton = nullptr;
    engine::Node* badge = nullptr;
    AchievementsPopup* achievements = nullptr;
    GameServicesPopup* panel = nullptr;
    int invitations = 0;

private:
    BridgeMultiplayerLink _link;
    MultiplayerHandshake _handshake;
};

}  // namespace game_services_test
