// The shop on the real engine headless: HUD layout, counters, battle and back, video rewards, popups.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ShopSceneTestSupport.h"
#include "battle/Battle.h"
#include "engine/EventDispatcher.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "multiplayer/MultiplayerMessage.h"
#include "scenes/common/MemoryHelper.h"
#include "scenes/shop/RotaryLayer.h"
#include "util/Base64.h"
#include "vorn/NodeHelpers.h"
#include "vorn/Text.h"
#include "vorn/storage/Storage.h"

using engine::Node;
using engine::Vec2;

namespace {

// S = min(7 U, 2.5 UI_U) on the 1024 x 768 test screen with U 10 and UI_U 32.
constexpr float S = 70.0f;
// Centre of the upper HUD row: 768 - 10 - 35 = 723, one U below the top edge.
constexpr float TOP_ROW_Y = 768.0f - 10.0f - S / 2.0f;

// The cast is unchecked, so the node passed in must be a vorn::Text.
std::string labelText(const Node* label) {
    return static_cast<const vorn::Text*>(label)->getText();
}

// Pieces flying off a counter: sprites on the scene showing the coin or gem frame.
int flyingPieces(const Node* scene, bool coins) {
    // Sprites are matched by comparing frame pointers, which works because the cache hands out the
    // same frame object for a name. Only direct children of the scene count, so icons inside the
    // counter buttons are left out.
    const engine::SpriteFrame* frame =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(coins ? "ui/coin" : "ui/gem");
    int n = 0;
    for (const Node* child : scene->getChildren()) {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(child);
        if (sprite && sprite->getSpriteFrame() == frame) ++n;
    }
    return n;
}

// Needs both the music flag and the id of the running music, so an effect that is still playing
// does not count, and the result turns false once the faded music has been dropped from the
// running sounds.
bool musicIsTracked() {
    const auto& sounds = SoundEngine::getRunningSounds();
    return std::any_of(sounds.begin(), sounds.end(), [](const SoundEngine::SoundData& sound) {
        return sound.isMusic && sound.id == SoundEngine::getRunningMusicId();
    });
}

bool audioCalled(const RecordingAudioEngine& audio, const std::string& call) {
    return std::find(audio.calls.begin(), audio.calls.end(), call) != audio.calls.end();
}

// Adds to the shop fixture the clean-up of multiplayer state, which lives in static members and
// would otherwise reach the next test.
class ShopSceneCase : public ShopSceneTest {
protected:
    void TearDown() override {
        PlatformBridge::MultiplayerClient::disconnect();
        Battle::setMultiplayerInitiated(false);
        ShopSceneTest::TearDown();
    }
    // Meant to be called before the shop is created, as its labels, wheel and online buttons
    // follow these values. With a shop open, changed coins or gems would start the counters
    // running.
    static void setUpPlayer(int level, int coins, int gems) {
        Player* player = Player::getInstance();
        player->setMaxLevel(level);
        player->setNumCoins(coins);
        player->setNumGems(gems);
    }
};

// --- Layout -------------------------------------------------------------------------------------

class ShopSceneLayoutTest : public ShopSceneCase, public ::testing::WithParamInterface<int> {};

// The scene is created but not entered, so the HUD parts stand at their final places and not at
// the raised start of the slide. The expected positions are chained: each one builds on the
// measured width of its neighbour.
TEST_P(ShopSceneLayoutTest, HudRowsFollowTheFormulasAndOnlineFeaturesWaitForLevelThree) {
    const int level = GetParam();
    setUpPlayer(level, 1234, 56);
    ShopScene* shop = ShopScene::create();
    ASSERT_NE(shop, nullptr);
    const bool online = level >= ShopScene::ONLINE_FEATURES_LEVEL;

    Node* levelNode = shop->getLevelNode();
    const Node* levelImage = levelNode->getChildren().at(0);
    // The width depends on the picture's proportions, so it is measured in world units, with
    // scaling included, instead of being written down.
    const float levelWidth = vorn::getNodeWorldWidth(levelImage);
    EXPECT_NEAR(vorn::getNodeWorldHeight(levelImage), 0.83f * S, 1e-3f);
    // The row begins 2 U, or 20, from the left edge, and a node is placed by its centre, hence
    // half the width on top.
    EXPECT_NEAR(levelNode->getPositionX(), 20.0f + levelWidth / 2.0f, 1e-3f);
    EXPECT_NEAR(levelNode->getPositionY(), TOP_ROW_Y, 1e-3f);
    EXPECT_EQ(labelText(levelNode->getChildren().at(1)), "Level " + std::to_string(level));

    // The battle and game-services buttons follow the level node, 2 U apart, a little lower.
    vorn::Button* battle = shop->getBattleButton();
    vorn::Button* services = shop->getGameServicesButton();
    const float battleWidth = battle->getContentSize().width;
    EXPECT_NEAR(battle->getContentSize().height, S, 1e-3f);
    EXPECT_NEAR(battle->getPositionX(), 20.0f + levelWidth + 20.0f + battleWidth / 2.0f, 1e-3f);
    // The button hangs 0.8 * 0.17 * 70 = 9.52 below the row's centre, at 713.48.
    EXPECT_NEAR(battle->getPositionY(), TOP_ROW_Y - 0.8f * 0.17f * S, 1e-3f);
    EXPECT_EQ(labelText(battle->getContent()->getChildren().at(1)), "Battle!");
    EXPECT_NEAR(services->getPositionX(),
                battle->getPositionX() + battleWidth / 2.0f + 20.0f + services->getContentSize().width / 2.0f,
                1e-3f);
    EXPECT_FLOAT_EQ(services->getPositionY(), battle->getPositionY());
    // Below the online level the button keeps its place in the row and is only hidden, so the
    // position checks above hold for each tested level.
    EXPECT_EQ(services->isVisible(), online);
    EXPECT_FALSE(shop->getInvitationBadge()->isVisible());

    // Gems at the right edge, coins left of them; each video button below its counter.
    vorn::Button* gems = shop->getGemsCounter();
    vorn::Button* coins = shop->getCoinsCounter();
    EXPECT_NEAR(gems->getContentSize().height, 0.83f * S, 1e-3f);
    // Built up from the right: the gems counter ends at 1004, and the coins counter ends 20 to the
    // left of where the gems counter begins.
    EXPECT_NEAR(gems->getPositionX(), 1024.0f - 20.0f - gems->getContentSize().width / 2.0f, 1e-3f);
    EXPECT_NEAR(coins->getPositionX(),
                gems->getPositionX() - gems->getContentSize().width / 2.0f - 20.0f -
                    coins->getContentSize().width / 2.0f,
                1e-3f);
    for (vorn::Button* counter : {gems, coins}) EXPECT_NEAR(counter->getPositionY(), TOP_ROW_Y, 1e-3f);
    EXPECT_EQ(shop->getCoinsLabel()->getText(), "1234");
    EXPECT_EQ(shop->getGemsLabel()->getText(), "56");
    const std::pair<vorn::Button*, vorn::Button*> videos[] = {{coins, shop->getCoinsVideoButton()},
                                                              {gems, shop->getGemsVideoButton()}};
    for (const auto& [counter, video] : videos) {
        EXPECT_FLOAT_EQ(video->getPositionX(), counter->getPositionX());
        // 768 - 10 - 105 = 653, exactly one S below the counter row at 723.
        EXPECT_NEAR(video->getPositionY(), 768.0f - 10.0f - 1.5f * S, 1e-3f);
        EXPECT_EQ(video->isVisible(), online);
    }

    vorn::Button* help = shop->getHelpButton();
    EXPECT_NEAR(help->getContentSize().height, S, 1e-3f);
    EXPECT_NEAR(help->getPositionX(), 20.0f + help->getContentSize().width / 2.0f, 1e-3f);
    EXPECT_NEAR(help->getPositionY(), 20.0f + S / 2.0f, 1e-3f);

    // At level 1 there is no wheel at all, so code that uses getRotaryLayer() has to expect null.
    EXPECT_EQ(shop->getRotaryLayer() != nullptr, level >= 2) << "the first page opens at level 2";
    for (bool coinsPopup : {true, false}) {
        const Node* popup = shop->getTooExpensivePopup(coinsPopup);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(popup->getOpacity(), 0);
        EXPECT_EQ(popup->getPosition(), Vec2(0.7f * 1024, 384));
    }
    const Node* rateMe = shop->getRateMePopup();
    EXPECT_FALSE(rateMe->isVisible());
    // The hidden popup waits at half size, with its two buttons locked so that they cannot react
    // while it is out of sight.
    EXPECT_FLOAT_EQ(rateMe->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(rateMe->getPositionX(), 512.0f);
    EXPECT_TRUE(shop->getRateMeYesButton()->isLocked());
    EXPECT_TRUE(shop->getRateMeCloseButton()->isLocked());
}

// Levels 1 and 2 lie on either side of the wheel's opening, 2 and 3 on either side of the online
// features; 12 adds a label with two digits.
INSTANTIATE_TEST_SUITE_P(Levels, ShopSceneLayoutTest, ::testing::Values(1, 2, 3, 12),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST_F(ShopSceneCase, BackgroundCoversTheScreenFromTheTopLeftAndHovers) {
    engine::Sprite* background = ShopScene::createAndPlaceBackground();
    ASSERT_NE(background, nullptr);
    ASSERT_GT(background->getContentSize().width, 0.0f) << "the picture was found";
    EXPECT_NEAR(background->getScale() * background->getContentSize().width, 1064.0f, 1e-2f) << "W + 4 U";
    EXPECT_EQ(background->getAnchorPoint(), Vec2(0, 1));
    // With the anchor at the top left, the picture sticks out 20 to the left and 15 above the 768
    // high screen. Its width of 1064 leaves another 20 over on the right.
    EXPECT_EQ(background->getPosition(), Vec2(-20, 783));
    EXPECT_EQ(background->getBlendFunc(), engine::BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(background->getNumberOfRunningActions(), 0u) << "the transition picture stands still";

    // Only the background of a shop that has been entered moves; the one from
    // createAndPlaceBackground above had no actions.
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);
    const Vec2 start = shop->getBackground()->getPosition();
    step(framesFor(1.0f));
    EXPECT_GT(shop->getBackground()->getPosition().distance(start), 0.1f) << "hovers";
}

// --- Entering and leaving -----------------------------------------------------------------------

TEST_F(ShopSceneCase, EnteringSlidesTheHudInAndLocksButtonsAndKeysForAMoment) {
    setUpPlayer(5, 100, 10);
    ShopScene* shop = enterShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(_host.callsOf("requestGameServicesLoginState").size(), 1u);
    EXPECT_EQ(SoundEngine::getRunningMusicFile(), "music_menu");
    EXPECT_EQ(_audio.music, "sfx/music_menu.ogg");

    // Every HUD part starts 2.15 S above its place and the help button 2 S below.
    EXPECT_NEAR(shop->getLevelNode()->getPositionY(), TOP_ROW_Y + 2.15f * S, 1e-3f);
    EXPECT_NEAR(shop->getGemsVideoButton()->getPositionY(), 768.0f - 10.0f - 1.5f * S + 2.15f * S, 1e-3f);
    EXPECT_NEAR(shop->getHelpButton()->getPositionY(), 20.0f + S / 2.0f - 2.0f * S, 1e-3f);
    ASSERT_NE(shop->getRotaryLayer(), nullptr);
    const float wheelY = shop->getRotaryLayer()->getPositionY();
    EXPECT_LT(wheelY, -700.0f) << "the wheel rises from below the screen";

    // Aims at the place where the battle button will come to rest, since the button itself is
    // still 150.5 higher. The x position is already final because the slide is vertical.
    tap(shop->getBattleButton()->getParent()->convertToWorldSpace(
        Vec2(shop->getBattleButton()->getPositionX(), TOP_ROW_Y - 0.8f * 0.17f * S)));
    releaseBackKey();
    EXPECT_FALSE(Util::isReplacingScene()) << "nothing reacts in the first 0.3 s";
    EXPECT_TRUE(shop->getBattleButton()->isLocked());

    // The same 0.3 s end both the slide and the lock, so the positions and the unlocked button are
    // checked together.
    step(framesFor(0.3f));
    EXPECT_NEAR(shop->getLevelNode()->getPositionY(), TOP_ROW_Y, 1e-2f);
    EXPECT_NEAR(shop->getGemsVideoButton()->getPositionY(), 768.0f - 10.0f - 1.5f * S, 1e-2f);
    EXPECT_NEAR(shop->getHelpButton()->getPositionY(), 20.0f + S / 2.0f, 1e-2f);
    EXPECT_NEAR(shop->getRotaryLayer()->getPositionY(), 0.0f, 1e-2f);
    EXPECT_FALSE(shop->getBattleButton()->isLocked());

    // The flag is raised by hand, and the shop must have cleared it within 0.55 s without any
    // other call from the test.
    MemoryHelper::setLowMemoryFlag();
    step(framesFor(0.55f));
    EXPECT_FALSE(MemoryHelper::readLowMemoryFlag()) << "the shop handled the report";
}

TEST_F(ShopSceneCase, BattleButtonFadesTheMusicAndGoesToTheBattle) {
    setUpPlayer(5, 100, 10);
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(musicIsTracked());
    tap(shop->getBattleButton());
    EXPECT_TRUE(Util::isReplacingScene());
    EXPECT_EQ(effectsPlayed(_audio, "button"), 1u);

    step(framesFor(0.4f));
    EXPECT_FALSE(musicIsTracked()) << "faded out in 0.3 s and stopped";
    // A margin of 1 below the full way out, 873.5, so the check does not depend on the exact last
    // frame of the slide.
    EXPECT_GT(shop->getLevelNode()->getPositionY(), TOP_ROW_Y + 2.15f * S - 1.0f) << "the HUD left upwards";
    EXPECT_LT(shop->getRotaryLayer()->getPositionY(), -760.0f) << "the wheel left downwards";
    // The scene change was only requested by the tap and happens after the way out, so the test
    // steps until another scene reports itself. Its record "atlases 5" carries the player's level.
    ASSERT_TRUE(stepUntil([] { return !enteredScenes().empty(); }));
    EXPECT_EQ(enteredScenes(), std::vector<std::string>{"atlases 5"});
}

// Three back keys in a row, each with another result: hide the popup, do nothing during the video,
// leave for the menu.
TEST_F(ShopSceneCase, BackKeyHidesPopupsFirstIsIgnoredDuringAVideoAndOtherwiseGoesToTheMenu) {
    setUpPlayer(5, 100, 10);
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);

    shop->displayTooExpensivePopup(true);
    step(framesFor(0.3f));
    releaseBackKey();
    // The shown state ends at once, while the node stays visible until its fade is over; that is
    // why visibility is checked only after another 0.25 s.
    EXPECT_FALSE(shop->isTooExpensivePopupShown(true));
    EXPECT_FALSE(Util::isReplacingScene()) << "the first back only hides the popup";
    step(framesFor(0.25f));
    EXPECT_FALSE(shop->getTooExpensivePopup(true)->isVisible());

    tap(shop->getCoinsVideoButton());
    ASSERT_TRUE(shop->isVideoAdRunning());
    releaseBackKey();
    EXPECT_FALSE(Util::isReplacingScene()) << "ignored while the video plays";
    // The event "ended" alone ends the video state here. No "completed" was sent, so leaving works
    // without a reward.
    sendEvent("videoAdEvent", "ended");
    releaseBackKey();
    EXPECT_TRUE(Util::isReplacingScene());
    ASSERT_TRUE(stepUntil([] { return !enteredScenes().empty(); }));
    EXPECT_EQ(enteredScenes(), std::vector<std::string>{"menu"});
}

TEST_F(ShopSceneCase, LeavingDropsHostEventsListenersAndTheTwoPlayerCallbacks) {
    setUpPlayer(5, 100, 10);
    ASSERT_NE(enterShopAndSettle(), nullptr);
    releaseBackKey();
    ASSERT_TRUE(stepUntil([] { return !enteredScenes().empty(); }));
    // Two more frames after the menu was entered, so that the old shop is gone before the
    // listeners are counted.
    step(2);
    EXPECT_EQ(engine::Director::getInstance()->getEventDispatcher()->getListenerCount(), 0u);
    // Events that a living shop would answer: the first would pay a reward and the second would
    // send a seed. Unchanged coins and no message prove that its handlers were removed.
    sendEvent("videoAdEvent", "completed");
    sendEvent("mpConnected", "success", "Rival");
    EXPECT_EQ(Player::getInstance()->getNumCoins(), 100);
    EXPECT_TRUE(_host.callsOf("sendMpMessageWithData").empty());
}

TEST_F(ShopSceneCase, LoadedSnapshotReturnsToTheMenuWithAMessage) {
    setUpPlayer(5, 100, 10);
    ASSERT_NE(enterShopAndSettle(), nullptr);
    // The current store's own text serves as the snapshot, which makes it valid without a prepared
    // file.
    sendEvent("loadedSnapshot", vorn::Storage::readRaw());
    EXPECT_EQ(_host.callsOf("showMessage"), (std::vector<HostCall>{{"showMessage", {"Saved game loaded"}}}));
    EXPECT_TRUE(Util::isReplacingScene());
    ASSERT_TRUE(stepUntil([] { return !enteredScenes().empty(); }));
    EXPECT_EQ(enteredScenes(), std::vector<std::string>{"menu"});
}

TEST_F(ShopSceneCase, HelpIsUpOnlyWhileTheFingerRestsOnTheHelpButton) {
    setUpPlayer(5, 100, 10);
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);
    const Vec2 help = worldPosition(shop->getHelpButton());
    // Press and release are sent separately, because a tap would do both and the time in between
    // is what matters here.
    touch(help, true);
    EXPECT_TRUE(shop->isHelpShown());
    step(framesFor(0.5f));
    EXPECT_TRUE(shop->isHelpShown()) << "still held";
    touch(help, false);
    EXPECT_FALSE(shop->isHelpShown());
    EXPECT_FALSE(Util::isReplacingScene());
}

// --- Counters -----------------------------------------------------------------------------------

class ShopSceneCounterTest : public ShopSceneCase, public ::testing::WithParamInterface<bool> {};

// Runs once for coins and once for gems, with the parameter true for coins. It spends 30, then
// earns 500, and watches the label, the flying pieces and the counter not touched.
TEST_P(ShopSceneCounterTest, SpendingRunsTheNumberDownWithFlyingPiecesEarningOnlyRunsItUp) {
    const bool coins = GetParam();
    setUpPlayer(5, 1000, 40);
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);
    Player* player = Player::getInstance();
    vorn::Text* label = coins ? shop->getCoinsLabel() : shop->getGemsLabel();
    auto set = [&](int value) { coins ? player->setNumCoins(value) : player->setNumGems(value); };
    const int start = coins ? 1000 : 40;
    // Leaves 970 coins or 10 gems. Spending 30 must release three pieces in both currencies.
    const int spent = start - 30;

    set(spent);
    step();
    EXPECT_NE(label->getActionByTag(ShopScene::COUNTER_ACTION_TAG), nullptr);
    EXPECT_EQ(flyingPieces(shop, coins), 3);
    // The shown value jumps to the target at once; only the label's text passes through the
    // numbers in between, as the halfway check proves.
    EXPECT_EQ(coins ? shop->getShownCoins() : shop->getShownGems(), spent);
    step(framesFor(0.25f));
    // About half of the run has passed, so the number must lie strictly between both ends. The
    // exact value depends on the frames and is not fixed.
    const int halfway = std::stoi(label->getText());
    EXPECT_LT(halfway, start);
    EXPECT_GT(halfway, spent);
    step(framesFor(0.3f));
    EXPECT_EQ(label->getText(), std::to_string(spent));
    step(framesFor(0.4f));
    EXPECT_EQ(flyingPieces(shop, coins), 0) << "the pieces are gone after their flight";

    set(spent + 500);
    step();
    EXPECT_EQ(flyingPieces(shop, coins), 0) << "earning releases no pieces";
    step(framesFor(0.55f));
    // The label must end on the exact target, 1470 coins or 510 gems, not just near it.
    EXPECT_EQ(label->getText(), std::to_string(spent + 500));
    EXPECT_EQ((coins ? shop->getGemsLabel() : shop->getCoinsLabel())->getText(),
              std::to_string(coins ? 40 : 1000))
        << "the other counter stays";
}

INSTANTIATE_TEST_SUITE_P(Currencies, ShopSceneCounterTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "coins" : "gems"; });

// --- Rewarded video -----------------------------------------------------------------------------

class ShopSceneVideoTest : public ShopSceneCase, public ::testing::WithParamInterface<bool> {};

// The reward is paid at "completed", but the shop stays locked until "ended". The test follows
// this order of events and checks the locks, the music and the toast in between.
TEST_P(ShopSceneVideoTest, WatchedVideoPaysWithAToastWhileTheShopWaits) {
    const bool coins = GetParam();
    setUpPlayer(4, 100, 5);
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);
    tap(coins ? shop->getCoinsVideoButton() : shop->getGemsVideoButton());
    // The argument tells the host whether to play the video with sound; the muted test further
    // down expects "false" in its place.
    EXPECT_EQ(_host.callsOf("playVideoAd"), (std::vector<HostCall>{{"playVideoAd", {"true"}}}));
    EXPECT_TRUE(shop->isVideoAdRunning());
    for (vorn::Button* button : {shop->getBattleButton(), shop->getCoinsCounter(), shop->getGemsVideoButton(),
                                 shop->getCoinsVideoButton(), shop->getHelpButton()}) {
        EXPECT_TRUE(button->isLocked());
    }
    tap(shop->getBattleButton());
    EXPECT_FALSE(Util::isReplacingScene());

    sendEvent("videoAdEvent", "started");
    EXPECT_TRUE(audioCalled(_audio, "pauseBackgroundMusic"));
    // Counted just before the reward, so the one child added is the toast, and its removal later
    // shows as a return to this number.
    const size_t children = shop->getChildrenCount();
    sendEvent("videoAdEvent", "completed");
    // 100 + 250 = 350 coins or 5 + 2 = 7 gems; the other currency must keep its value.
    EXPECT_EQ(Player::getInstance()->getNumCoins(), coins ? 350 : 100);
    EXPECT_EQ(Player::getInstance()->getNumGems(), coins ? 5 : 7);
    ASSERT_EQ(shop->getChildrenCount(), children + 1);
    const Node* toast = shop->getChildren().back();
    EXPECT_EQ(toast->getLocalZOrder(), 100);
    // The text is the toast's third child, and the cast is unchecked, so a change in the toast's
    // build order breaks this line.
    const auto* text = static_cast<const vorn::Text*>(toast->getChildren().at(2));
    EXPECT_EQ(text->getText(), coins ? "You got 250 Coins!" : "You got 2 Gems!");

    sendEvent("videoAdEvent", "ended");
    EXPECT_FALSE(shop->isVideoAdRunning());
    EXPECT_FALSE(shop->getBattleButton()->isLocked());
    EXPECT_TRUE(audioCalled(_audio, "resumeBackgroundMusic"));
    step(framesFor(0.5f));
    EXPECT_EQ(effectsPlayed(_audio, "purchase_success"), 1u) << "0.2 s after the reward";
    // The last use of toast: the scene drops it during the next 3 s, and the pointer must not be
    // followed after that.
    EXPECT_EQ(toast->getOpacity(), 255);
    step(framesFor(3.0f));
    EXPECT_EQ(shop->getChildrenCount(), children) << "the toast removed itself";
}

INSTANTIATE_TEST_SUITE_P(Rewards, ShopSceneVideoTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "coins" : "gems"; });

// The host answers "unavailable" in place of "started", and this alone must unlock the shop,
// without "ended" and without a reward.
TEST_F(ShopSceneCase, UnavailableVideoUnlocksTheShopWithAMessageAndMutedSoundsPlayItSilent) {
    setUpPlayer(4, 100, 5);
    SoundEngine::muteSounds();
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);
    tap(shop->getGemsVideoButton());
    EXPECT_EQ(_host.callsOf("playVideoAd"), (std::vector<HostCall>{{"playVideoAd", {"false"}}}));
    sendEvent("videoAdEvent", "unavailable");
    EXPECT_FALSE(shop->isVideoAdRunning());
    EXPECT_FALSE(shop->getBattleButton()->isLocked());
    EXPECT_EQ(_host.callsOf("showMessage"), (std::vector<HostCall>{{"showMessage", {"No video right now"}}}));
    EXPECT_EQ(Player::getInstance()->getNumGems(), 5);
    // The mute is set through static calls and does not belong to this shop, so the test takes it
    // back itself.
    SoundEngine::unmuteSounds();
}

// --- Popups -------------------------------------------------------------------------------------

TEST_F(ShopSceneCase, TooExpensivePopupSwingsInWithItsSoundAndAnyHudTapHidesIt) {
    setUpPlayer(5, 100, 10);
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);
    shop->displayTooExpensivePopup(false);
    Node* popup = shop->getTooExpensivePopup(false);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(shop->isTooExpensivePopupShown(false));
    EXPECT_FALSE(shop->getTooExpensivePopup(true)->isVisible());
    EXPECT_EQ(effectsPlayed(_audio, "not_enough_coins"), 1u);
    step(framesFor(0.75f));
    EXPECT_EQ(popup->getOpacity(), 255);
    // The swing may still be fading out after 0.75 s, hence the wide tolerance of 0.02.
    EXPECT_NEAR(popup->getScale(), 1.0f, 0.02f);

    tap(shop->getGemsCounter());
    EXPECT_FALSE(shop->isTooExpensivePopupShown(false));
    step(framesFor(0.25f));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->getOpacity(), 0);
}

// One visit to the shop. An empty storedCount means the counter is not in the store beforehand,
// and an empty countAfter means the visit must not create it.
struct RateMeCase {
    const char* name;
    int level;
    bool showRateMe;
    std::optional<int> storedCount;
    bool wonLastLevel;
    bool shown;
    std::optional<int> countAfter;
};

// googletest finds this overload through the namespace of the type and prints the case's name
// instead of its raw bytes.
void PrintTo(const RateMeCase& c, std::ostream* out) {
    *out << c.name;
}

class ShopSceneRateMeTest : public ShopSceneCase, public ::testing::WithParamInterface<RateMeCase> {};

TEST_P(ShopSceneRateMeTest, RequestFollowsLevelSettingCounterAndLastBattle) {
    const RateMeCase& c = GetParam();
    setUpPlayer(c.level, 100, 10);
    Player::getInstance()->setWonLastLevel(c.wonLastLevel);
    // Setting and counter are written before the shop is entered, because the decision is made on
    // the way in.
    vorn::Storage::write(ShopScene::SHOW_RATE_ME_KEY, engine::Variant(c.showRateMe));
    if (c.storedCount)
        vorn::Storage::write(ShopScene::COUNT_TILL_RATE_ME_KEY, engine::Variant(*c.storedCount));
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->isRateMePopupShown(), c.shown);
    EXPECT_EQ(shop->getRateMePopup()->isVisible(), c.shown);
    // A null default tells a missing counter from a stored 0, which the first visit at level 12
    // leaves behind.
    const engine::Variant count = vorn::Storage::read(ShopScene::COUNT_TILL_RATE_ME_KEY, engine::Variant());
    if (c.countAfter) {
        EXPECT_EQ(count.asInt(), *c.countAfter);
    } else {
        EXPECT_TRUE(count.isNull());
    }
}

// At level 11 nothing is counted. A first visit at 12 writes 0 and asks only after a win. A stored
// 9 becomes 10 without a popup; a stored 10 shows it after a win and restarts at 1, but after a
// loss goes on to 11. Once the setting is off, the counter stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Visits, ShopSceneRateMeTest,
    ::testing::Values(RateMeCase{"level11", 11, true, std::nullopt, true, false, std::nullopt},
                      RateMeCase{"firstVisitWon", 12, true, std::nullopt, true, true, 0},
                      RateMeCase{"firstVisitLost", 12, true, std::nullopt, false, false, 0},
                      RateMeCase{"ninthVisit", 12, true, 9, true, false, 10},
                      RateMeCase{"tenthVisitWon", 30, true, 10, true, true, 1},
                      RateMeCase{"tenthVisitLost", 30, true, 10, false, false, 11},
                      RateMeCase{"alreadyRated", 30, false, 10, true, false, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the locks through the popup's life: the shop is locked from showing until hiding has
// ended, and the popup's own buttons are free only between 0.25 s after it appears and the start
// of hiding.
TEST_F(ShopSceneCase, RateMePopupLocksTheShopAndYesOpensTheStoreOnce) {
    setUpPlayer(12, 100, 10);
    Player::getInstance()->setWonLastLevel(true);
    ShopScene* shop = enterShop();
    ASSERT_NE(shop, nullptr);
    // One frame more than the input delay, early enough to catch the popup's own buttons still
    // locked.
    step(framesFor(ShopScene::INPUT_DELAY) + 1);
    ASSERT_TRUE(shop->isRateMePopupShown());
    EXPECT_TRUE(shop->isModalPopupShown());
    EXPECT_TRUE(shop->getBattleButton()->isLocked());
    EXPECT_TRUE(shop->getRateMeYesButton()->isLocked()) << "its own buttons wait 0.25 s";
    step(framesFor(0.3f));
    EXPECT_FALSE(shop->getRateMeYesButton()->isLocked());
    EXPECT_FALSE(shop->getRateMeCloseButton()->isLocked());
    EXPECT_TRUE(shop->getBattleButton()->isLocked());
    step(framesFor(0.3f));

    tap(shop->getRateMeYesButton());
    EXPECT_EQ(_host.callsOf("openStorePage").size(), 1u);
    // The default is true, so false can only come from a value that the yes button has stored.
    EXPECT_FALSE(vorn::Storage::read(ShopScene::SHOW_RATE_ME_KEY, engine::Variant(true)).asBool());
    EXPECT_FALSE(shop->isRateMePopupShown());
    EXPECT_TRUE(shop->getRateMeYesButton()->isLocked()) << "locked again from the start of hiding";
    EXPECT_TRUE(shop->getBattleButton()->isLocked()) << "until hiding has ended";
    step(framesFor(0.55f));
    EXPECT_FALSE(shop->getRateMePopup()->isVisible());
    EXPECT_FALSE(shop->getBattleButton()->isLocked());
}

// Closing with the back key is not an answer: no store page opens and the setting stays on, so the
// request can come back on a later visit.
TEST_F(ShopSceneCase, BackKeyClosesTheRateMePopupBeforeLeaving) {
    setUpPlayer(12, 100, 10);
    Player::getInstance()->setWonLastLevel(true);
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->isRateMePopupShown());
    releaseBackKey();
    EXPECT_FALSE(shop->isRateMePopupShown());
    EXPECT_FALSE(Util::isReplacingScene());
    EXPECT_TRUE(_host.callsOf("openStorePage").empty());
    EXPECT_TRUE(vorn::Storage::read(ShopScene::SHOW_RATE_ME_KEY, engine::Variant(true)).asBool());
}

// --- Host state ---------------------------------------------------------------------------------

TEST_F(ShopSceneCase, LoginStateNamesTheGameServicesButtonAndUploadsTheScoreOnSignIn) {
    setUpPlayer(7, 100, 10);
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getGameServicesLabel()->getText(), "");
    EXPECT_TRUE(shop->areGameServicesUnavailable()) << "until the host answers";

    sendEvent("receivedGameServicesLoginState", "unavailable");
    EXPECT_EQ(shop->getGameServicesLabel()->getText(), "Achievements");
    EXPECT_TRUE(shop->areGameServicesUnavailable());
    // The world width includes the label's scale, so the check holds for the text as drawn and not
    // for its natural size.
    EXPECT_LE(vorn::getNodeWorldWidth(shop->getGameServicesLabel()),
              shop->getGameServicesButton()->getContentSize().width + 1e-3f)
        << "scaled to fit the button";

    // Sent twice on purpose: only the change to logged in uploads, so the repeated state must not
    // send the score again. The uploaded "7" is the player's level.
    sendEvent("receivedGameServicesLoginState", "success");
    sendEvent("receivedGameServicesLoginState", "success");
    EXPECT_EQ(shop->getGameServicesLabel()->getText(), "Online");
    EXPECT_TRUE(shop->isLoggedIn());
    EXPECT_FALSE(shop->areGameServicesUnavailable());
    EXPECT_EQ(_host.callsOf("uploadScore"), (std::vector<HostCall>{{"uploadScore", {"7"}}}))
        << "only when signing in";

    // Signing out ends the login but leaves the services available, so the label keeps "Online"
    // and does not go back to "Achievements".
    sendEvent("receivedGameServicesLoginState", "signedOut");
    EXPECT_FALSE(shop->isLoggedIn());
    EXPECT_EQ(shop->getGameServicesLabel()->getText(), "Online");
}

// The same button is tried in both host states, and after each one the back key must close what
// was opened while the shop keeps running.
TEST_F(ShopSceneCase, GameServicesButtonOpensThePanelOrWithoutServicesTheAchievements) {
    setUpPlayer(7, 100, 10);
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);

    sendEvent("receivedGameServicesLoginState", "unavailable");
    shop->getGameServicesButton()->trigger();
    step(framesFor(0.5f));
    EXPECT_TRUE(shop->getAchievementsPopup()->isShown());
    EXPECT_FALSE(shop->getGameServicesPopup()->isShown());
    EXPECT_TRUE(shop->isModalPopupShown());
    releaseBackKey();
    step(framesFor(0.5f));
    EXPECT_FALSE(shop->getAchievementsPopup()->isShown());
    EXPECT_FALSE(shop->getGameServicesPopup()->isShown()) << "no panel without game services";

    sendEvent("receivedGameServicesLoginState", "success");
    shop->getGameServicesButton()->trigger();
    step(framesFor(0.5f));
    EXPECT_TRUE(shop->getGameServicesPopup()->isShown());
    releaseBackKey();
    step(framesFor(0.5f));
    EXPECT_FALSE(shop->getGameServicesPopup()->isShown());
    // The pointer must still be the shop entered at the start, so a second shop put in its place
    // would fail as well.
    EXPECT_EQ(runningShop(), shop) << "the back key closed the panel, not the shop";
}

// peerOffset is added to the shop's own seed to get the peer's, which makes one case larger and
// the other smaller whatever seed was drawn.
struct SeedCase {
    const char* name;
    int peerOffset;
};

void PrintTo(const SeedCase& c, std::ostream* out) {
    *out << c.name;
}

class ShopSceneSeedTest : public ShopSceneCase, public ::testing::WithParamInterface<SeedCase> {};

// Plays the peer by hand: connect, read the shop's own seed, answer with a neighbouring one. Both
// sides choose the larger number, so they agree without any further message.
TEST_P(ShopSceneSeedTest, BothPeersKeepTheLargerSeedAndStartTheBattleOnce) {
    setUpPlayer(5, 100, 10);
    // Fixes the sequence of the drand48 family, so a seed drawn from it is the same in each run.
    srand48(77);
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);
    sendEvent("mpConnected", "success", "Rival");
    ASSERT_TRUE(Battle::isMultiplayerInitiated());
    EXPECT_EQ(Battle::getMultiplayerOpponentName(), "Rival");
    const int32_t own = shop->getMultiplayerHandshake().getSeed();
    const auto ownBytes = MultiplayerMessage::encodeSeed(own);
    // Built from the iterators because the encoded bytes may contain zeros; Base64 then makes them
    // fit for a text message.
    const std::string ownPayload = Base64::encode(std::string(ownBytes.begin(), ownBytes.end()));
    EXPECT_EQ(_host.callsOf("sendMpMessageWithData"),
              (std::vector<HostCall>{{"sendMpMessageWithData", {"battleInit", ownPayload}}}));
    // 0.4 s is longer than one interval of 0.33 s and shorter than two, so exactly one repeat is
    // due and the count becomes 2.
    step(framesFor(0.4f));
    EXPECT_EQ(_host.callsOf("sendMpMessageWithData").size(), 2u) << "repeated every 0.33 s";

    const int32_t peer = own + GetParam().peerOffset;
    const auto peerBytes = MultiplayerMessage::encodeSeed(peer);
    sendEvent("mpReceiveMessage", "battleInit",
              Base64::encode(std::string(peerBytes.begin(), peerBytes.end())));
    // With own + 1 from the peer the result is the peer's seed, with own - 1 it stays the shop's
    // own.
    EXPECT_EQ(Battle::getMultiplayerRandomSeed(), std::max(own, peer));
    EXPECT_TRUE(Util::isReplacingScene());

    // This seed is 5 above the agreed one, so it would win if the comparison were made again; an
    // unchanged result shows that the agreement is closed.
    const auto laterBytes = MultiplayerMessage::encodeSeed(std::max(own, peer) + 5);
    sendEvent("mpReceiveMessage", "battleInit",
              Base64::encode(std::string(laterBytes.begin(), laterBytes.end())));
    EXPECT_EQ(Battle::getMultiplayerRandomSeed(), std::max(own, peer)) << "later proposals are ignored";
    step(framesFor(0.4f));
    EXPECT_FALSE(musicIsTracked());
    // The count is still 2 after another 0.4 s, in which a repeat would have fallen due.
    EXPECT_EQ(_host.callsOf("sendMpMessageWithData").size(), 2u) << "no more repeats";
    ASSERT_TRUE(stepUntil([] { return !enteredScenes().empty(); }));
    EXPECT_EQ(enteredScenes(), std::vector<std::string>{"atlases 5"});
}

INSTANTIATE_TEST_SUITE_P(Peers, ShopSceneSeedTest,
                         ::testing::Values(SeedCase{"peerLarger", 1}, SeedCase{"peerSmaller", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The connection ends after the first proposal was sent but before the peer has answered, so no
// battle may start and the shop goes on.
TEST_F(ShopSceneCase, LostConnectionDuringTheSeedAgreementStaysInTheShop) {
    setUpPlayer(5, 100, 10);
    ShopScene* shop = enterShopAndSettle();
    ASSERT_NE(shop, nullptr);
    sendEvent("mpConnected", "success", "Rival");
    sendEvent("mpConnected", "failure", "");
    EXPECT_FALSE(Battle::isMultiplayerInitiated());
    EXPECT_EQ(_host.callsOf("showMessage"), (std::vector<HostCall>{{"showMessage", {"Connection lost"}}}));
    // A full second would hold three repeats at 0.33 s each, so a count still at 1 proves that the
    // repeating was stopped.
    step(framesFor(1.0f));
    EXPECT_EQ(_host.callsOf("sendMpMessageWithData").size(), 1u) << "no repeats after the loss";
    EXPECT_FALSE(Util::isReplacingScene());
}

}  // namespace
