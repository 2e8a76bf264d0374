// Tutorial in the shop: the watched steps 4 and 5, and a step with a picture ended through the shop's back
// key.
#include <gtest/gtest.h>

#include <string>

#include "ShopSceneTestSupport.h"
#include "engine/Sprite.h"
#include "scenes/common/SceneUtil.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialSteps.h"

namespace {

constexpr const char* NOSCALE_FRAMES = "graphics/general_noscale_1.plist";

// The real shop, entered at level 4 (no tutorial of its own), hosting a tutorial for a player at
// the level under test.
class TutorialShopTest : public ShopSceneTest {
protected:
    void SetUp() override {
        ShopSceneTest::SetUp();
        if (!shop_test::haveRealArt()) GTEST_SKIP() << "the build has not made the art";
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(NOSCALE_FRAMES);
        LOCALE["menu_continue"] = "Continue";
        LOCALE["menu_ok"] = "OK";
        for (int i = 0; i < TutorialSteps::FINISHED; ++i)
            LOCALE["tutorial_" + std::to_string(i)] = "Shop step";
        Player::getInstance()->setMaxLevel(4);
        _shop = enterShopAndSettle();
        ASSERT_NE(_shop, nullptr);
    }
    void TearDown() override {
        if (shop_test::haveRealArt()) {
            engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(NOSCALE_FRAMES);
        }
        ShopSceneTest::TearDown();
    }

    Tutorial* addTutorial(int level) {
        Player::getInstance()->setMaxLevel(level);
        Tutorial* tutorial = Tutorial::create(TutorialHost::plain(TutorialHost::Kind::SHOP));
        _shop->addChild(tutorial, 4);
        return tutorial;
    }
    void show(Tutorial* tutorial, const engine::Vec2& point = {}) {
        tutorial->step([this] { ++_ended; }, point);
    }

    ShopScene* _shop = nullptr;
    int _ended = 0;
};

TEST_F(TutorialShopTest, WatchedStepsEndWhenTheCooldownIsBoughtAndWhenTheSceneChanges) {
    Tutorial* tutorial = addTutorial(2);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_EQ(tutorial->getStep(), 4);
    const engine::Vec2 point(300.0f, 200.0f);
    show(tutorial, point);
    ASSERT_EQ(tutorial->getChildrenCount(), 4u);
    const engine::Node* hand = tutorial->getChildren().back();
    EXPECT_EQ(hand->getPosition(), point);
    EXPECT_EQ(hand->getGlobalZOrder(), 1.0f);
    EXPECT_EQ(tutorial->getBubble()->getChildByTag(Tutorial::BUTTON_TAG), nullptr);
    EXPECT_FALSE(tutorial->handleBackKey()) << "a step without button leaves the key to the shop";

    Player::getInstance()->upgradeAttribute("elements_cooldown");
    step(framesFor(0.4f));
    EXPECT_EQ(tutorial->getStep(), 4) << "the watcher starts after half a second";
    step(framesFor(0.2f));
    EXPECT_EQ(tutorial->getStep(), 5);
    step(framesFor(0.6f));
    EXPECT_EQ(_ended, 1);

    show(tutorial, point);
    step(framesFor(1.0f));
    EXPECT_EQ(tutorial->getStep(), 5);
    Util::replaceSceneWithTransition(nullptr, "menu");
    step();
    EXPECT_EQ(tutorial->getStep(), 6);
    step(framesFor(0.55f));
    EXPECT_EQ(_ended, 2);
    EXPECT_EQ(_store.entriesOnDisk()["tutorial_progress"].asInt(), 6);
}

TEST_F(TutorialShopTest, PictureStepIsEndedThroughTheShopsBackKey) {
    Tutorial* tutorial = addTutorial(5);
    ASSERT_EQ(tutorial->getStep(), 9);
    show(tutorial);
    engine::Node* bubble = tutorial->getBubble();
    const auto* picture = dynamic_cast<engine::Sprite*>(bubble->getChildByTag(Tutorial::PICTURE_TAG));
    ASSERT_NE(picture, nullptr);
    const float unit = static_cast<float>(UI_U);
    EXPECT_FLOAT_EQ(picture->getContentSize().height * picture->getScale(), 2.75f * unit);
    const float text = bubble->getChildByTag(Tutorial::TEXT_TAG)->getContentSize().height;
    const float button = bubble->getChildByTag(Tutorial::BUTTON_TAG)->getContentSize().height;
    EXPECT_FLOAT_EQ(tutorial->getBubbleHolder()->getContentSize().height,
                    text + 3.25f * unit + button + 0.5f * unit);
    // The picture sits between the text and the button.
    EXPECT_LT(picture->getPositionY(), bubble->getChildByTag(Tutorial::TEXT_TAG)->getPositionY());
    EXPECT_GT(picture->getPositionY(), bubble->getChildByTag(Tutorial::BUTTON_TAG)->getPositionY());

    EXPECT_TRUE(tutorial->handleBackKey());
    EXPECT_EQ(tutorial->getStep(), 10);
    step(framesFor(0.6f));
    EXPECT_EQ(_ended, 1);
    EXPECT_EQ(bubble->getChildByTag(Tutorial::PICTURE_TAG), picture) << "kept until the next step";
    EXPECT_EQ(effectsPlayed(_audio, "button"), 0u);
}

}  // namespace
