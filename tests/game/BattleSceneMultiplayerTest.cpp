// The two-player battle scene on the real engine headless: the opponent's window and badge, the match
// exchange through the platform bridge, the ends and the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BattleSceneTestSupport.h"
#include "app/GameApplication.h"
#include "battle/Battle.h"
#include "battle/BattleMultiplayerUpdatePackage.h"
#include "engine/ClippingRectangleNode.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/SystemFontLabel.h"
#include "platform/PlatformBridge.h"
#include "player/Player.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/battle/ElementNode.h"
#include "scenes/battle/TowerNode.h"
#include "util/Base64.h"

using battle_scene_test::BattleSceneFixture;
using engine::Node;

namespace {

// Plays one side of a two-player match and scripts the other through a recording host. After
// startMatch has connected the bridge, fixed the match settings and entered the battle, receive
// hands the scene a message as if the peer had sent it, and sent counts what the scene gave the
// host. Neither battle runs until the peer's readyToStartBattle arrives, so tests of a running
// match receive it first. The bridge's queue and the match settings are static and outlive a
// single test, so each test sets them anew.
std::string base64(const std::vector<uint8_t>& bytes) {
    return Base64::encode(std::string(bytes.begin(), bytes.end()));
}

class BattleSceneMultiplayerTest : public BattleSceneFixture {
protected:
    // Host events reach the game through the main-thread queue, at the start of the next frame.
    void SetUp() override {
        BattleSceneFixture::SetUp();
        // The lambda looks the Director up on each call and keeps no scheduler pointer. A posted
        // function waits for a frame, which is why startMatch and receive step after sending an
        // event.
        PlatformBridge::setMainThreadQueue([](std::function<void()> function) {
            engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(function));
        });
    }
    // Undoes the set-up in reverse: the bridge disconnects while its queue is still installed,
    // then the static queue is cleared so that no later test posts into this one's engine.
    void TearDown() override {
        PlatformBridge::MultiplayerClient::disconnect();
        PlatformBridge::setMainThreadQueue(nullptr);
        BattleSceneFixture::TearDown();
    }

    // A two-player battle against "Rival" over a connected bridge, entered and past its opening.
    BattleScene* startMatch(const std::string& opponentName = "Rival") {
        _host.sendEvent("mpConnected", "success", opponentName);
        // Delivers the queued connection event before the battle is created, so the scene begins
        // with the bridge already connected.
        step();
        // A fixed seed makes the match repeatable. These settings are static and have to be in
        // place before startBattle builds the scene.
        Battle::setMultiplayerRandomSeed(4242);
        Battle::setMultiplayerOpponentName(opponentName);
        Battle::setMultiplayerInitiated(true);
        // The level passed here does not show in a match: the scene still reports level 1.
        return startBattle(5);
    }
    // The payload travels as base64 text, an empty vector as an empty string. The step runs the
    // queued event, so its effect can be checked as soon as this returns.
    void receive(const std::string& name, const std::vector<uint8_t>& bytes = {}) {
        _host.sendEvent("mpReceiveMessage", name, base64(bytes));
        step();
    }
    // Adds one for each recorded call whose first argument is the name. The count covers the
    // host's whole record, so a test asking for new messages takes a count beforehand.
    size_t sent(const std::string& name) {
        size_t count = 0;
        for (const HostCall& call : _host.callsOf("sendMpMessageWithData")) count += call.args[0] == name;
        return count;
    }
};

TEST_F(BattleSceneMultiplayerTest, TheOpponentsBattleSitsFramedAboveThePathwaysWithTheBadge) {
    BattleScene* scene = startMatch();
    EXPECT_TRUE(scene->isMultiplayer());
    EXPECT_EQ(scene->getLevel(), 1) << "a two-player battle is played at level 1";
    // 1024 x 768: P = 107, pathway 0 at 525, so its top is 578.5; U = 10.
    const float top = 578.5f;
    // Gives 768 - 578.5 - 10 = 179.5, and a width of 189.5 * 4 / 3 = 252.67. The frame then starts
    // at x = 761.33 and y = 578.5, exactly on the top edge of the pathways.
    const float height = 768.0f - top - 10.0f;
    const float width = (height + 10.0f) * 1024.0f / 768.0f;
    Node* frame = scene->getChildByName("opponent_frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->getPositionX(), 1024.0f - width - 10.0f);
    EXPECT_FLOAT_EQ(frame->getPositionY(), 768.0f - height - 10.0f);
    auto* clip = dynamic_cast<engine::ClippingRectangleNode*>(scene->getChildByName("opponent_clip"));
    ASSERT_NE(clip, nullptr);
    // Only the clip's origin is rounded up, 771.33 to 772 and 588.5 to 589; its size stays
    // fractional.
    EXPECT_FLOAT_EQ(clip->getClippingRegion().origin.x, std::ceil(1024.0f - width));
    EXPECT_FLOAT_EQ(clip->getClippingRegion().origin.y, std::ceil(768.0f - height));
    EXPECT_FLOAT_EQ(clip->getClippingRegion().size.width, width);
    EXPECT_FLOAT_EQ(clip->getClippingRegion().size.height, height);
    Node* miniature = scene->getOpponentMiniature();
    ASSERT_EQ(miniature->getParent(), clip);
    // The miniature keeps the unrounded 771.33 and is scaled by 252.67 / 1024, about 0.247, so a
    // full-sized battlefield fits the window's width.
    EXPECT_FLOAT_EQ(miniature->getPositionX(), 1024.0f - width);
    EXPECT_FLOAT_EQ(miniature->getScale(), width / 1024.0f);
    for (const char* name : BattleScene::LAYER_NAMES) {
        Node* layer = scene->getMultiplayerWindowLayer(name);
        ASSERT_NE(layer, nullptr) << name;
        EXPECT_EQ(layer->getParent(), miniature) << name;
        // Both battlefields use the same layer names, so a mix-up would draw the opponent's
        // objects among the player's own.
        EXPECT_NE(layer, scene->getLayer(name));
    }
    // The opponent's elements and towers are drawn in the window, the own ones on the battlefield.
    Node* opponentObjects = scene->getMultiplayerWindowLayer("objects");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(scene->getOpponentElementNode(i)->getParent(), opponentObjects) << i;
        EXPECT_EQ(scene->getElementNode(i)->getParent(), scene->getLayer("objects")) << i;
    }
    // Four elements and two towers; the peer is not ready yet, so no monster has walked in.
    EXPECT_EQ(opponentObjects->getChildrenCount(), 6u);

    BattleHud* hud = scene->getHud();
    EXPECT_FALSE(hud->getCoinsBox()->isVisible());
    EXPECT_FALSE(hud->getGemsBox()->isVisible());
    EXPECT_FALSE(hud->getLevelProgressHolder()->isVisible());
    Node* badge = scene->getOpponentBadge();
    ASSERT_EQ(badge->getParent(), scene);
    EXPECT_FLOAT_EQ(badge->getContentSize().width, hud->getCooldownHolder()->getContentSize().width);
    EXPECT_FLOAT_EQ(badge->getPositionX(), 512.0f);
    auto* name = dynamic_cast<engine::SystemFontLabel*>(badge->getChildByName("opponent_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "Rival");
    EXPECT_FLOAT_EQ(name->getScale(), 1.0f) << "a short name is not enlarged";
}

TEST_F(BattleSceneMultiplayerTest, ALongNameIsShrunkToTheBadge) {
    BattleScene* scene = startMatch("Wilhelmina von Rabenstein-Oberhausen");
    Node* badge = scene->getOpponentBadge();
    auto* name = dynamic_cast<engine::SystemFontLabel*>(badge->getChildByName("opponent_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_LT(name->getScale(), 1.0f);
    // The label's right edge is its middle plus half its scaled width, and it has to stay within
    // the left 45% of the badge; 0.01 allows for float rounding.
    EXPECT_LE(name->getPositionX() + name->getContentSize().width * name->getScale() / 2.0f,
              0.45f * badge->getContentSize().width + 0.01f);
}

TEST_F(BattleSceneMultiplayerTest, ReadyMessagesStartBothBattlesAndUpdatesPlayInTheWindow) {
    BattleScene* scene = startMatch();
    EXPECT_EQ(sent("readyToStartBattle"), 1u) << "sent when the opening has finished";
    advance(0.7f);
    EXPECT_FALSE(scene->getBattle()->hasStarted()) << "the peer is not ready yet";
    // One message went out as the opening ended and others follow at 0.33 s and 0.66 s, so 0.7 s
    // makes at least three.
    EXPECT_GE(sent("readyToStartBattle"), 3u) << "repeated every 0.33 s";
    EXPECT_EQ(sent("battleUpdate"), 0u);

    receive("readyToStartBattle");
    EXPECT_TRUE(scene->getBattle()->hasStarted());
    EXPECT_TRUE(scene->getOpponentBattle()->hasStarted());
    advance(0.7f);
    EXPECT_GE(sent("battleUpdate"), 2u);

    BattleMultiplayerUpdatePackage package;
    package.setElementShot(2, {3, 0});
    package.setEffectUse(1, {1, 0.5f});
    package.setEffectUse(7, {1, 0.5f});  // no such spell: not drawn
    // The element's body swings back as it fires: some part of the view moves left.
    auto positions = [](ElementNode* view) {
        std::vector<float> xs;
        for (const Node* child : view->getChildren()) xs.push_back(child->getPositionX());
        return xs;
    };
    auto movedLeft = [](const std::vector<float>& before, const std::vector<float>& after) {
        // Stops at the shorter list, since firing may add or remove children between the two
        // snapshots.
        for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
            if (after[i] < before[i]) return true;
        return false;
    };
    // Taken before receive, because receive already runs a frame in which the element can move.
    const auto opponentFire = positions(scene->getOpponentElementNode(2));
    const auto opponentNature = positions(scene->getOpponentElementNode(1));
    receive("battleUpdate", package.serialize());
    step(2);
    EXPECT_TRUE(movedLeft(opponentFire, positions(scene->getOpponentElementNode(2))))
        << "the opponent's fire element fired";
    // The shot was for element 2 alone; its neighbour staying put shows that the index is
    // respected.
    EXPECT_FALSE(movedLeft(opponentNature, positions(scene->getOpponentElementNode(1))));
    Node* spell = scene->getMultiplayerWindowLayer("effects")->getChildByName("frost");
    ASSERT_NE(spell, nullptr) << "the opponent's frost is drawn in the window";
    // The spell's position is in the miniature's own unscaled coordinates, so it equals the
    // pathway's position on the full battlefield.
    EXPECT_FLOAT_EQ(spell->getPositionY(), static_cast<float>(scene->getPathwayPosition(1)));
    EXPECT_EQ(scene->getLayer("effects")->getChildByName("frost"), nullptr);
    // Exactly one child: the frost is there and effect 7 added nothing.
    EXPECT_EQ(scene->getMultiplayerWindowLayer("effects")->getChildrenCount(), 1u);
}

TEST_F(BattleSceneMultiplayerTest, NeitherFocusNorHidingTheWindowStopsAMatch) {
    BattleScene* scene = startMatch();
    receive("readyToStartBattle");
    ASSERT_TRUE(scene->getBattle()->hasStarted());
    GameApplication application;
    application.applicationDidLoseFocus();
    application.applicationDidEnterBackground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating()) << "the other player is still playing";
    const float before = scene->getBattle()->getElapsedTime();
    const size_t updates = sent("battleUpdate");
    advance(1.0f);
    // The clock has to gain nearly the whole second; 0.9 leaves room for frame rounding.
    EXPECT_GT(scene->getBattle()->getElapsedTime(), before + 0.9f);
    EXPECT_GT(sent("battleUpdate"), updates);
    application.applicationWillEnterForeground();
    application.applicationDidGainFocus();
    // Coming back must not pause either, though the same calls pause a single-player battle.
    EXPECT_FALSE(scene->isPaused());
}

TEST_F(BattleSceneMultiplayerTest, TwoPlayersShareOneClockSoThereIsNoFastForward) {
    BattleScene* scene = startMatch();
    receive("readyToStartBattle");
    EXPECT_EQ(scene->getHud()->getFastForwardButton(), nullptr);
    engine::Director::getInstance()->getView()->handleKey(engine::KeyCode::KEY_F, true);
    EXPECT_FALSE(scene->isFastForward());
}

// The parameter is an index into END_NAMES and also selects the switch case, so the table and the
// cases have to keep the same order.
class BattleSceneMultiplayerEndTest : public BattleSceneMultiplayerTest,
                                      public ::testing::WithParamInterface<int> {};

// How the match ends (by index) and how many won two-player battles the player has afterwards.
const std::vector<std::pair<std::string, int>> END_NAMES = {
    {"OpponentLost", 1}, {"Disconnected", 0}, {"TenSecondsOfSilence", 0}};

TEST_P(BattleSceneMultiplayerEndTest, EveryEndFinishesTheBattleAndLeavingDisconnects) {
    BattleScene* scene = startMatch();
    receive("readyToStartBattle");
    ASSERT_TRUE(scene->getBattle()->hasStarted());
    switch (GetParam()) {
        case 0:
            receive("battleLost");
            break;
        case 1:
            // A lost connection is a connection event, not a message from the peer, so receive
            // cannot be used here.
            _host.sendEvent("mpConnected", "disconnected", "");
            step();
            break;
        default:
            // The peer has been silent since its ready message: 9.5 s is still within the limit,
            // and 0.75 s more makes 10.25 s.
            advance(9.5f);
            ASSERT_FALSE(scene->getBattle()->hasFinished()) << "not yet at 9.5 s";
            advance(0.75f);
            break;
    }
    step();
    EXPECT_TRUE(scene->getBattle()->hasFinished());
    EXPECT_EQ(Player::getInstance()->getNumWonMultiplayerBattles(), END_NAMES[GetParam()].second);
    EXPECT_EQ(sent("battleLost"), 0u) << "only a side that lost says so";

    // An empty scene takes the battle's place, and two frames let the old scene leave before the
    // host's calls are counted.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    step(2);
    // In case 1 the host had already reported the connection gone, so there is nothing left to
    // end. TearDown's own disconnect comes after this count.
    EXPECT_EQ(_host.callsOf("disconnectMp").size(), GetParam() == 1 ? 0u : 1u)
        << "leaving ends a connection that is still up";
}

INSTANTIATE_TEST_SUITE_P(Ends, BattleSceneMultiplayerEndTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest builds the test's name from this, so the entries have to
                             // be unique and hold only letters, digits or underscores.
                             return END_NAMES[info.param].first;
                         });

}  // namespace
