// Host events that concern the whole game: a loaded saved game and the invitation count.
#include <gtest/gtest.h>

#include "app/GameHostEvents.h"
#include "platform/NativeEntryPoints.h"
#include "player/Player.h"
#include "scenes/shop/ShopScene.h"
#include "support/ManualMainThreadQueue.h"
#include "support/TemporaryStore.h"
#include "vorn/storage/Storage.h"

namespace {

// Sends events in through nativeReceiveEvent and runs the main-thread queue by hand before looking
// at the player or the shop's invitation count. Player, the listener and that count are shared by
// the whole process, so each test starts with a fresh player and a new listener, and the teardown
// takes both away and sets the count back to 0.
class GameHostEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Player::destroyInstance();
        GameHostEvents::listen();
    }
    void TearDown() override {
        GameHostEvents::stopListening();
        ShopScene::setMultiplayerInvitationCount(0);
        Player::destroyInstance();
    }

    TemporaryStore _store;
    ManualMainThreadQueue _queue;
};

TEST_F(GameHostEventsTest, LoadedSavedGameReplacesTheProfileInMemory) {
    Player::getInstance()->setNumCoins(5);
    // Taken while the balance is 5, so it is the older game; the 9 set next is what loading must
    // replace.
    const std::string savedGame = vorn::Storage::readRaw();
    Player::getInstance()->setNumCoins(9);

    nativeReceiveEvent("loadedSnapshot", savedGame, "", "");
    _queue.runPending();
    EXPECT_EQ(Player::getInstance()->getNumCoins(), 5);
    // A later change keeps the restored game instead of writing the old profile back.
    Player::getInstance()->setNumGems(3);
    EXPECT_EQ(_store.entriesOnDisk().at("num_coins").asInt(), 5);
}

TEST_F(GameHostEventsTest, InvitationCountIsReadAsALeadingDecimalNumber) {
    // Leading blanks and a plus sign are skipped and reading ends at the first non-digit, so "  12
    // open" gives 12. Text without a number gives 0, and a number too large for an int stops at
    // 2147483647.
    const std::pair<const char*, int> cases[] = {
        {"3", 3}, {"  12 open", 12}, {"+4", 4}, {"", 0}, {"none", 0}, {"99999999999999", 2147483647},
    };
    for (const auto& [text, count] : cases) {
        nativeReceiveEvent("mpInvited", text, "", "");
        _queue.runPending();
        EXPECT_EQ(ShopScene::getMultiplayerInvitationCount(), count) << '"' << text << '"';
    }
}

}  // namespace
