// The shop drawn with the real art by the SDL renderer offscreen, written as PNG files and checked.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ShopSceneTestSupport.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/base/Rect.h"
#include "engine/sdl/RunOptions.h"
#include "player/Player.h"
#include "scenes/common/MemoryHelper.h"
#include "scenes/common/SceneDirectory.h"
#include "scenes/common/SceneUtil.h"
#include "scenes/shop/GameServicesPopup.h"
#include "scenes/shop/RotaryLayer.h"
#include "scenes/shop/ShopItems.h"
#include "scenes/shop/ShopScene.h"
#include "sound/SoundEngine.h"
#include "support/FramePixels.h"
#include "support/GameScreen.h"
#include "support/OffscreenPicture.h"
#include "support/RecordingAudioEngine.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"
#include "util/LocaleTable.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/Text.h"
#include "vorn/storage/Storage.h"

using engine::Director;
using engine::Node;

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;

// The design area equals the frame, so design point (x, y) is pixel (x, HEIGHT - 1 - y).
class ShopScenePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!shop_test::haveRealArt()) GTEST_SKIP() << "the build has not made the art";
        _picture = std::make_unique<OffscreenPicture>(WIDTH, HEIGHT);
        ASSERT_TRUE(_picture->isReady());
        Director::purge();
        setUpGameScreen(WIDTH, HEIGHT);
        shop_test::SHARED_ATLASES.load();
        std::vector<Util::CSVRow> rows;
        Util::importCSV("data/locale.csv", rows);
        LocaleTable::fill(rows, "en", LOCALE);
        Player::destroyInstance();
        SceneDirectory::clear();
        SceneDirectory::registerSceneClass<ShopScene>("shop");
    }
    void TearDown() override {
        if (!_picture) return;
        MemoryHelper::unloadSceneTextures("shop");
        shop_test::SHARED_ATLASES.unload();
        shop_test::SHOP_ATLASES.unload();
        SceneDirectory::clear();
        SoundEngine::deinit();
        Player::destroyInstance();
        Director::getInstance()->setRenderer(nullptr);
        Director::purge();
        _picture.reset();
        LOCALE.clear();
        clearGameScreenGlobals();
    }

    // Advances without drawing; the software renderer is only asked for the frames we look at.
    static void advance(float seconds) {
        for (float t = 0; t < seconds; t += engine::RunOptions::HEADLESS_STEP) {
            Director::getInstance()->mainLoop(engine::RunOptions::HEADLESS_STEP);
        }
    }
    // The node's box on screen: its content size about its world position.
    static engine::Rect screenBox(const Node* node) {
        const engine::Vec2 centre = node->getParent()->convertToWorldSpace(node->getPosition());
        const float w = vorn::getNodeWorldWidth(node);
        const float h = vorn::getNodeWorldHeight(node);
        return engine::Rect(centre.x - w / 2, centre.y - h / 2, w, h);
    }
    // Pixels of the node's box that differ clearly between the two frames, and the box's area.
    static int changedPixelsOf(const FramePixels& a, const FramePixels& b, const Node* node) {
        return changedPixels(a, b, screenBox(node));
    }
    static int areaOf(const Node* node) {
        return static_cast<int>(vorn::getNodeWorldWidth(node) * vorn::getNodeWorldHeight(node));
    }

    // Enters the shop through the transition and waits until everything has arrived.
    ShopScene* enterShop() {
        Director::getInstance()->runWithScene(engine::Scene::create());
        advance(0.1f);
        Util::replaceSceneWithTransition(nullptr, "shop");
        for (int i = 0; i < 120 && !dynamic_cast<ShopScene*>(Director::getInstance()->getRunningScene());
             ++i) {
            advance(engine::RunOptions::HEADLESS_STEP);
        }
        auto* shop = dynamic_cast<ShopScene*>(Director::getInstance()->getRunningScene());
        if (shop) advance(1.0f);
        return shop;
    }

    TemporaryStore _store;
    RecordingAudioEngine _audio;
    std::unique_ptr<OffscreenPicture> _picture;
};

TEST_F(ShopScenePictureTest, HudPagesAndPopupsOverTheShopPicture) {
    Player* player = Player::getInstance();
    player->setMaxLevel(8);
    player->setNumCoins(12500);
    player->setNumGems(42);
    ShopScene* shop = enterShop();
    ASSERT_NE(shop, nullptr);
    // No host here: the answer the desktop host gives names the game-services button.
    shop->onReceivedGameServicesLoginState("success");
    const FramePixels full = _picture->draw();
    EXPECT_TRUE(full.save("game", "shop.png"));

    std::set<uint32_t> colours;
    for (int y = 0; y < HEIGHT; y += 7) {
        for (int x = 0; x < WIDTH; x += 13) {
            const engine::Color4B c = full.at(x, y);
            colours.insert(static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b));
        }
    }
    EXPECT_GT(colours.size(), 200u) << "a drawn picture, not a flat fill";

    // The same frame without the HUD: each HUD part's box changes (the level node by its picture).
    const std::vector<Node*> hud = {shop->getLevelNode(),          shop->getBattleButton(),
                                    shop->getGameServicesButton(), shop->getCoinsCounter(),
                                    shop->getCoinsVideoButton(),   shop->getGemsCounter(),
                                    shop->getGemsVideoButton(),    shop->getHelpButton()};
    for (Node* node : hud) node->setVisible(false);
    const FramePixels bare = _picture->draw();
    EXPECT_TRUE(bare.save("game", "shop_without_hud.png"));
    for (size_t i = 0; i < hud.size(); ++i) {
        const Node* node = i == 0 ? hud[i]->getChildren().at(0) : hud[i];
        EXPECT_GT(changedPixelsOf(full, bare, node), areaOf(node) / 5) << "HUD part " << i;
    }
    for (Node* node : hud) node->setVisible(true);

    shop->displayTooExpensivePopup(true);
    advance(0.8f);
    const FramePixels popup = _picture->draw();
    EXPECT_TRUE(popup.save("game", "shop_too_expensive.png"));
    const Node* tooExpensive = shop->getTooExpensivePopup(true);
    EXPECT_GT(changedPixelsOf(full, popup, tooExpensive), areaOf(tooExpensive) / 3);

    // A watched video: the toast at the top centre, over the HUD.
    shop->hideTooExpensivePopups();
    advance(0.3f);
    const FramePixels before = _picture->draw();
    shop->getCoinsVideoButton()->trigger();
    shop->onReceivedVideoAdEvent("completed");
    shop->onReceivedVideoAdEvent("ended");
    const Node* toast = shop->getChildren().back();
    advance(0.7f);
    const Node* text = toast->getChildren().at(2);
    EXPECT_LE(text->getPositionX() + vorn::getNodeWorldWidth(text), 0.5f * toast->getContentSize().width)
        << "the left-aligned text ends inside the toast";
    const FramePixels rewarded = _picture->draw();
    EXPECT_TRUE(rewarded.save("game", "shop_video_reward.png"));
    EXPECT_GT(changedPixelsOf(before, rewarded, toast), areaOf(toast) / 3);
}

TEST_F(ShopScenePictureTest, RateMeRequestDarkensTheShop) {
    Player* player = Player::getInstance();
    player->setMaxLevel(12);
    player->setWonLastLevel(true);
    ShopScene* shop = enterShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->isRateMePopupShown());
    shop->onReceivedGameServicesLoginState("success");
    const FramePixels asked = _picture->draw();
    EXPECT_TRUE(asked.save("game", "shop_rate_me.png"));

    // Outside the popup the screen is darker than without it; the yes button is drawn.
    shop->getRateMePopup()->setVisible(false);
    const FramePixels plain = _picture->draw();
    const engine::Color4B dark = asked.atDesign(20, 700);
    const engine::Color4B light = plain.atDesign(20, 700);
    EXPECT_LT(dark.r, light.r);
    EXPECT_LT(dark.g, light.g);
    EXPECT_LT(dark.b, light.b);
    shop->getRateMePopup()->setVisible(true);
    const Node* yes = shop->getRateMeYesButton();
    EXPECT_GT(changedPixelsOf(asked, plain, yes), areaOf(yes) / 3);
}

// What a node adds to the picture: pixels of the box that change when the node is hidden, both
// frames drawn at the same moment.
int inkOf(OffscreenPicture& picture, Node* node, const engine::Rect& box) {
    const FramePixels shown = picture.draw();
    node->setVisible(false);
    const FramePixels hidden = picture.draw();
    node->setVisible(true);
    return changedPixels(shown, hidden, box);
}

TEST_F(ShopScenePictureTest, LongAmountsABadgeAndTheEnglishEntriesStayInTheirPlaces) {
    Player* player = Player::getInstance();
    player->setMaxLevel(8);
    player->setNumCoins(999999);
    player->setNumGems(999999);
    while (player->getAttribute("elements_cooldown")->isUpgradable())
        player->upgradeAttribute("elements_cooldown");
    // The wheel opens on the first page, with the cooldown at its highest level.
    vorn::Storage::write(RotaryLayer::SHOP_PAGE_KEY, engine::Variant(0));
    ShopScene* shop = enterShop();
    ASSERT_NE(shop, nullptr);
    shop->onReceivedGameServicesLoginState("success");
    EXPECT_TRUE(_picture->draw().save("game", "shop_long_amounts.png"));

    // The amount keeps off the coin and the gem: the right third of the counter's picture.
    for (bool coins : {true, false}) {
        const engine::Rect counter = screenBox(coins ? shop->getCoinsCounter() : shop->getGemsCounter());
        const engine::Rect icon(counter.getMaxX() - counter.size.width / 3.0f, counter.getMinY(),
                                counter.size.width / 3.0f, counter.size.height);
        EXPECT_EQ(inkOf(*_picture, coins ? shop->getCoinsLabel() : shop->getGemsLabel(), icon), 0)
            << (coins ? "coins" : "gems");
    }

    // The badge of the complete item leaves its value readable.
    ShopItems::ItemParts* cooldown = shop->getItems().getItemParts("elements_cooldown");
    ASSERT_NE(cooldown, nullptr);
    Node* badge = cooldown->at("container")->getChildByName("completeIcon");
    ASSERT_NE(badge, nullptr);
    const Node* value = cooldown->at("currentValueLabel");
    const engine::Rect valueBox = screenBox(value);
    EXPECT_LT(inkOf(*_picture, badge, valueBox),
              static_cast<int>(valueBox.size.width * valueBox.size.height) / 50);

    // Every entry of the panel keeps its label on its button, "ACHIEVEMENTS" the longest.
    GameServicesPopup* panel = shop->getGameServicesPopup();
    panel->display();
    advance(0.6f);
    EXPECT_TRUE(_picture->draw(1, 0.0f).save("game", "shop_services_panel_en.png"));
    for (const char* entry :
         {GameServicesPopup::LOGIN, GameServicesPopup::MULTIPLAYER, GameServicesPopup::LEADERBOARDS,
          GameServicesPopup::SNAPSHOTS, GameServicesPopup::ACHIEVEMENTS}) {
        const engine::Rect button = screenBox(panel->getEntryButton(entry));
        const engine::Rect beyond(button.getMaxX() - 0.02f * button.size.width, button.getMinY(),
                                  0.2f * button.size.width, button.size.height);
        EXPECT_EQ(inkOf(*_picture, panel->getEntryPart(entry, GameServicesPopup::LABEL_PART), beyond), 0)
            << entry;
    }
}

}  // namespace
