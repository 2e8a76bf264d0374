// The game-services panel drawn with the real art by the SDL renderer offscreen, signed out and in.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "AchievementsPopupTestSupport.h"
#include "GameServicesPopupTestSupport.h"
#include "ShopPopupPictureFixture.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/base/Rect.h"
#include "multiplayer/BridgeMultiplayerLink.h"
#include "multiplayer/MultiplayerHandshake.h"
#include "player/Player.h"
#include "scenes/shop/GameServicesPopup.h"
#include "support/FramePixels.h"

using engine::Director;

namespace {

using achievements_test::HEIGHT;
using achievements_test::WIDTH;

// Draws the shop, then the panel signed out, then the panel signed in, and judges the panel by the
// pixels that differ between these pictures. _link stands before _handshake because members are
// built in declaration order and the handshake is built from the link.
class GameServicesPopupPictureTest : public ShopPopupPictureFixture {
protected:
    void setUpTexts() override { game_services_test::setUpLocale(); }

    // The design box of an entry's button on screen.
    static engine::Rect box(const GameServicesPopup* panel, const std::string& entry) {
        // The button's local origin counts as its centre, and its content size is used unscaled,
        // so the box is right once the panel has grown to full size.
        const engine::Node* button = panel->getEntryButton(entry);
        const engine::Vec2 centre = button->convertToWorldSpace(engine::Vec2::ZERO);
        const engine::Size size = button->getContentSize();
        return engine::Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
    }

    BridgeMultiplayerLink _link;
    MultiplayerHandshake _handshake{_link};
};

TEST_F(GameServicesPopupPictureTest, ShadedScreenWithEntriesGreyedUntilSignedIn) {
    engine::Scene* scene = engine::Scene::create();
    engine::Sprite* background = engine::Sprite::create("graphics/bg_shop.jpg");
    ASSERT_NE(background, nullptr);
    background->setScale(static_cast<float>(WIDTH) / background->getContentSize().width);
    background->setPosition(WIDTH / 2.0f, HEIGHT / 2.0f);
    scene->addChild(background);
    // There is no achievements popup here, and the invitation count is fixed at 3.
    GameServicesPopup* panel = GameServicesPopup::create(scene, nullptr, _handshake, [] { return 3; });
    scene->addChild(panel);
    Director::getInstance()->runWithScene(scene);
    _picture->advance(0.1f);
    // Taken before display() as the unshaded reference.
    const FramePixels shop = _picture->draw();
    panel->display();
    _picture->advance(0.6f);
    const FramePixels signedOut = _picture->draw();
    EXPECT_TRUE(signedOut.save("game", "game_services_popup_signed_out.png"));

    for (const auto& [x, y] :
         {std::pair{5, 5}, std::pair{WIDTH - 5, HEIGHT - 5}, std::pair{60, HEIGHT / 2}}) {
        // Shading halves the brightness outside the panel: a point of 100 in the shop picture may
        // lie between 38 and 62 here.
        EXPECT_NEAR(brightness(signedOut, x, y), brightness(shop, x, y) / 2, 12) << x << ", " << y;
    }

    panel->onReceivedGameServicesLoginState("success");
    // A whole wobble of the invitation icon has passed; it rests upright again.
    _picture->advance(0.8f);
    const FramePixels signedIn = _picture->draw();
    EXPECT_TRUE(signedIn.save("game", "game_services_popup_signed_in.png"));
    for (const char* entry : {"multiplayer", "leaderboards", "snapshots", "mp_invitations"}) {
        const engine::Rect area = box(panel, entry);
        // More than a fifth of the box must change; a 300 by 60 button would need over 3600
        // pixels.
        EXPECT_GT(changedPixels(signedOut, signedIn, area),
                  static_cast<int>(0.2f * area.size.width * area.size.height))
            << entry << " lost its grey look";
    }
    // These entries do not depend on the login, so a single changed pixel here would also reveal
    // that the panel had moved between the two pictures.
    EXPECT_EQ(changedPixels(signedOut, signedIn, box(panel, "achievements")), 0);
    EXPECT_EQ(changedPixels(signedOut, signedIn, box(panel, "ok")), 0);
    EXPECT_GT(changedPixels(signedOut, signedIn, box(panel, "login")), 0) << "it now offers signing out";
}

}  // namespace
