// The achievements popup drawn with the real art by the SDL renderer offscreen, written as a PNG and checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "AchievementsPopupTestSupport.h"
#include "ShopPopupPictureFixture.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "player/Player.h"
#include "scenes/shop/AchievementsPopup.h"
#include "support/FramePixels.h"

using engine::Director;

namespace {

using achievements_test::HEIGHT;
using achievements_test::WIDTH;

class AchievementsPopupPictureTest : public ShopPopupPictureFixture {
protected:
    static bool differs(const FramePixels& a, const FramePixels& b, int x, int designY) {
        return colourDistance(a.atDesign(x, designY), b.atDesign(x, designY)) > 30;
    }
};

TEST_F(AchievementsPopupPictureTest, ShadedScreenWithClippedRows) {
    Player* player = Player::getInstance();
    player->setAchievementStep("leggie", 1200);
    player->setAchievementStep("pinkie", 300);
    player->setAchievementStep("bomb", 12);
    player->setNumWonMultiplayerBattles(3);

    engine::Scene* scene = engine::Scene::create();
    engine::Sprite* background = engine::Sprite::create("graphics/bg_shop.jpg");
    ASSERT_NE(background, nullptr);
    background->setScale(static_cast<float>(WIDTH) / background->getContentSize().width);
    background->setPosition(WIDTH / 2.0f, HEIGHT / 2.0f);
    scene->addChild(background);
    AchievementsPopup* popup = AchievementsPopup::create(scene);
    scene->addChild(popup);
    Director::getInstance()->runWithScene(scene);
    _picture->advance(0.1f);
    const FramePixels shop = _picture->draw();
    popup->display();
    _picture->advance(0.6f);
    const FramePixels top = _picture->draw();
    EXPECT_TRUE(top.save("game", "achievements_popup.png"));

    // Half-black shade over the whole screen outside the popup.
    for (const auto& [x, y] :
         {std::pair{5, 5}, std::pair{WIDTH - 5, HEIGHT - 5}, std::pair{60, HEIGHT / 2}}) {
        EXPECT_NEAR(brightness(top, x, y), brightness(shop, x, y) / 2, 12) << x << ", " << y;
    }

    // Scrolled, the rows move only inside the window of the middle 65 %; the rest stays as it was
    // (apart from the scrollbar on the right, which reaches the window's edge and is not clipped).
    popup->getScrollLayer()->setPositionY(100);
    const FramePixels scrolled = _picture->draw();
    EXPECT_TRUE(scrolled.save("game", "achievements_popup_scrolled.png"));
    const float windowHalf = 0.325f * popup->getContentSize().height;
    const int left = static_cast<int>(WIDTH / 2 - popup->getContentSize().width / 2);
    const int right = static_cast<int>(WIDTH / 2 + 0.4f * popup->getContentSize().width);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        const bool inWindow = std::abs(static_cast<float>(y - HEIGHT / 2)) < windowHalf + 3;
        for (int x = left; x < right; ++x) {
            if (differs(top, scrolled, x, y)) ++(inWindow ? inside : outside);
        }
    }
    EXPECT_GT(inside, 5000) << "the rows moved";
    EXPECT_EQ(outside, 0) << "nothing of the list shows above or below its window";
}

}  // namespace
