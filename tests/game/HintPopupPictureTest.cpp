// The hint popup drawn with the real art by the SDL renderer offscreen, written as a PNG and checked.
#include <gtest/gtest.h>

#include <utility>

#include "HintPopupTestSupport.h"
#include "PopupPictureFixture.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/base/Color.h"
#include "support/FramePixels.h"
#include "tutorial/HintPopup.h"

using engine::Director;

namespace {

using hint_popup_test::HEIGHT;
using hint_popup_test::WIDTH;

class HintPopupPictureTest : public PopupPictureFixture {
protected:
    HintPopupPictureTest()
        : PopupPictureFixture({WIDTH, HEIGHT, hint_popup_test::ATLASES, hint_popup_test::loadFrames,
                               hint_popup_test::unloadFrames, hint_popup_test::setUpScreen,
                               hint_popup_test::resetScreen}) {}

    // Pixels in the square around the design point that are clearly bluer than they are red.
    static int bluePixelsAround(const FramePixels& pixels, int x, int designY, int radius) {
        int count = 0;
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const engine::Color4B p = pixels.atDesign(x + dx, designY + dy);
                if (p.b > p.r + 40) ++count;
            }
        }
        return count;
    }
};

TEST_F(HintPopupPictureTest, ShadedBattleWithTheSpikeShootingAtTheIce) {
    engine::Scene* scene = engine::Scene::create();
    engine::Sprite* background = engine::Sprite::create("graphics/bg_battle.jpg");
    ASSERT_NE(background, nullptr);
    background->setScale(static_cast<float>(WIDTH) / background->getContentSize().width);
    background->setPosition(WIDTH / 2.0f, HEIGHT / 2.0f);
    scene->addChild(background);
    Director::getInstance()->runWithScene(scene);
    _picture->advance(0.1f);
    const FramePixels battle = _picture->draw();

    HintPopup* popup = HintPopup::createAndDisplay(Hint::NEW_MONSTER, "spike", 10, [] {});
    ASSERT_NE(popup, nullptr);
    // The spike has stopped and its first spike is on the way.
    _picture->advance(0.7f * 2.25f + 0.15f);
    const FramePixels shown = _picture->draw();
    EXPECT_TRUE(shown.save("game", "hint_popup_spike.png"));

    // Half-black shade over the battle outside the popup.
    for (const auto& [x, y] :
         {std::pair{5, 5}, std::pair{WIDTH - 5, HEIGHT - 5}, std::pair{60, HEIGHT / 2}}) {
        EXPECT_NEAR(brightness(shown, x, y), brightness(battle, x, y) / 2, 12) << x << ", " << y;
    }
    // The ice element stands left of the middle, a tenth of the popup's height above it.
    const float width = popup->getContentSize().width;
    const float height = popup->getContentSize().height;
    const int iceX = static_cast<int>(WIDTH / 2 - 0.2f * width);
    const int demoY = static_cast<int>(HEIGHT / 2 + 0.1f * height);
    EXPECT_GT(bluePixelsAround(shown, iceX, demoY, 20), 200) << "the ice is blue";
    // The title in the popup's upper part is drawn in white with a dark outline.
    int light = 0;
    int dark = 0;
    const int titleY = static_cast<int>(HEIGHT / 2 + 0.3f * height);
    for (int x = WIDTH / 2 - 100; x < WIDTH / 2 + 100; ++x) {
        for (int y = titleY - 10; y <= titleY + 10; ++y) {
            const int b = brightness(shown, x, y);
            light += b > 700 ? 1 : 0;
            dark += b < 200 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 100);
    EXPECT_GT(dark, 100);
}

}  // namespace
