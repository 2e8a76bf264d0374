// The application's life cycle as a battle sees it: the background and the focus pause a battle of
// one player, never a match of two.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/GameApplication.h"
#include "battle/Battle.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "platform/PlatformBridge.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/battle/BattleSceneTestSupport.h"

using battle_scene_test::BattleSceneFixture;

namespace {

class GameApplicationBattleTest : public BattleSceneFixture {
protected:
    // Host events reach the game through the main-thread queue, at the start of the next frame.
    void SetUp() override {
        BattleSceneFixture::SetUp();
        PlatformBridge::setMainThreadQueue([](std::function<void()> function) {
            engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(function));
        });
    }
    void TearDown() override {
        PlatformBridge::MultiplayerClient::disconnect();
        PlatformBridge::setMainThreadQueue(nullptr);
        BattleSceneFixture::TearDown();
    }

    // A two-player battle over a connected bridge, entered and past its opening.
    BattleScene* startMatch() {
        _host.sendEvent("mpConnected", "success", "Rival");
        step();
        Battle::setMultiplayerRandomSeed(4242);
        Battle::setMultiplayerOpponentName("Rival");
        Battle::setMultiplayerInitiated(true);
        return startBattle(5);
    }
    size_t sentUpdates() {
        size_t count = 0;
        for (const HostCall& call : _host.callsOf("sendMpMessageWithData"))
            count += call.args[0] == "battleUpdate";
        return count;
    }
};

}  // namespace

TEST_F(GameApplicationBattleTest, ReturningFromTheBackgroundPausesARunningBattle) {
    BattleScene* scene = startBattle(3);
    ASSERT_FALSE(scene->isPaused());
    GameApplication application;
    application.applicationDidEnterBackground();
    application.applicationWillEnterForeground();
    EXPECT_TRUE(scene->isPaused());
}

TEST_F(GameApplicationBattleTest, LosingTheFocusPausesARunningBattleThatGoesOnBeingDrawn) {
    BattleScene* scene = startBattle(3);
    GameApplication application;
    application.applicationDidLoseFocus();
    EXPECT_TRUE(scene->isPaused());
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating()) << "a window without focus is still seen";
    application.applicationDidGainFocus();
    EXPECT_TRUE(scene->isPaused()) << "the player resumes when ready";
}

TEST_F(GameApplicationBattleTest, NeitherFocusNorHidingTheWindowStopsAMatch) {
    BattleScene* scene = startMatch();
    _host.sendEvent("mpReceiveMessage", "readyToStartBattle", "");
    step();
    ASSERT_TRUE(scene->getBattle()->hasStarted());
    GameApplication application;
    application.applicationDidLoseFocus();
    application.applicationDidEnterBackground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating()) << "the other player is still playing";
    const float before = scene->getBattle()->getElapsedTime();
    const size_t updates = sentUpdates();
    advance(1.0f);
    EXPECT_GT(scene->getBattle()->getElapsedTime(), before + 0.9f);
    EXPECT_GT(sentUpdates(), updates);
    application.applicationWillEnterForeground();
    application.applicationDidGainFocus();
    EXPECT_FALSE(scene->isPaused());
}
