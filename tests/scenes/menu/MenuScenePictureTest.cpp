// The title screen drawn with the real art by the SDL renderer offscreen, written as a PNG and checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "MenuSceneTestSupport.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/base/Rect.h"
#include "player/Player.h"
#include "scenes/common/SceneDirectory.h"
#include "scenes/common/SceneUtil.h"
#include "scenes/menu/MenuScene.h"
#include "sound/SoundEngine.h"
#include "support/FramePixels.h"
#include "support/OffscreenPicture.h"
#include "support/RecordingAudioEngine.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/Text.h"

using engine::Director;

namespace {

using menu_test::HEIGHT;
using menu_test::WIDTH;

// The design area equals the frame, so design point (x, y) is pixel (x, HEIGHT - 1 - y).
class MenuScenePictureTest : public ::testing::Test {
protected:
    // The skip comes before _picture is made, so a null _picture tells TearDown that nothing was
    // set up and nothing has to be undone. Once the picture exists, TearDown runs in full, even if
    // the readiness check fails.
    void SetUp() override {
        if (!menu_test::ATLASES.areBuilt()) GTEST_SKIP() << "the build has not made the art";
        _picture = std::make_unique<OffscreenPicture>(WIDTH, HEIGHT);
        ASSERT_TRUE(_picture->isReady());
        menu_test::ATLASES.load();
        Director::purge();
        menu_test::setUpScreen();
        Player::destroyInstance();
        SceneDirectory::clear();
        SceneDirectory::registerSceneClass<MenuScene>("menu");
    }
    void TearDown() override {
        if (!_picture) return;
        menu_test::ATLASES.unload();
        SceneDirectory::clear();
        SoundEngine::deinit();
        Player::destroyInstance();
        // The director lets go of the renderer while _picture still exists; resetting the picture
        // first would leave the director pointing at a destroyed one.
        Director::getInstance()->setRenderer(nullptr);
        Director::purge();
        _picture.reset();
        // LOCALE is global and was filled by setUpScreen, so it is emptied to keep the menu's
        // texts out of later tests.
        LOCALE.clear();
    }

    TemporaryStore _store;
    RecordingAudioEngine _audio;
    std::unique_ptr<OffscreenPicture> _picture;
};

TEST_F(MenuScenePictureTest, LandscapeWithLogoInvitationAndLinks) {
    // An empty scene runs first so that the transition has a scene to replace.
    Director::getInstance()->runWithScene(engine::Scene::create());
    _picture->advance(0.1f);
    Util::replaceSceneWithTransition(nullptr, "menu");
    // Long enough for the transition to end; until then the running scene need not be the menu
    // itself and the cast below would give null.
    _picture->advance(0.9f);
    auto* menu = dynamic_cast<MenuScene*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(menu, nullptr);
    _picture->advance(2.6f);  // everything has faded in; the invitation is bright
    const FramePixels full = _picture->draw();
    EXPECT_TRUE(full.save("game", "menu.png"));

    std::set<uint32_t> colours;
    const std::vector<uint8_t>& bytes = full.rgba();
    // Four bytes make a pixel, so this looks at every 97th one, about 8,100 of the 786,432. As 97
    // does not divide 1024, the samples fall in different columns from row to row.
    for (size_t i = 0; i < bytes.size(); i += 4 * 97) {
        colours.insert(static_cast<uint32_t>(bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2]));
    }
    EXPECT_GT(colours.size(), 200u) << "a drawn landscape, not a flat fill";

    // The same frame without the logo, the invitation and the links: only their boxes change.
    menu->getLogoHolder()->setVisible(false);
    menu->getStartLabel()->setVisible(false);
    for (const auto& [name, link] : menu->getLinks()) link->setVisible(false);
    // No time is advanced between the two draws, so animations stand still and hidden nodes are
    // the only difference. That is what allows the exact zeros checked at the end.
    const FramePixels landscape = _picture->draw();
    EXPECT_TRUE(landscape.save("game", "menu_landscape.png"));

    // The logo's box from its placement: centred at (0.6 ww, H - 0.7 wh); its inner part is checked.
    const engine::Node* logo = menu->getLogoHolder()->getChildren().at(0)->getChildren().at(0);
    const float logoWidth = vorn::getNodeWorldWidth(logo);
    const float logoHeight = vorn::getNodeWorldHeight(logo);
    // The box spans 0.3 to 0.9 of the logo's width, centred on 0.6, and 0.4 of its height around H
    // - 0.7 wh. That is 0.24 of the logo's area, of which about a fifth must change.
    EXPECT_GT(changedPixels(full, landscape,
                            engine::Rect(0.3f * logoWidth, HEIGHT - 0.9f * logoHeight, 0.6f * logoWidth,
                                         0.4f * logoHeight)),
              static_cast<int>(0.05f * logoWidth * logoHeight))
        << "logo in the top left";
    EXPECT_GT(changedPixels(full, landscape, engine::Rect(412, 368, 200, 32)), 500)
        << "invitation in the middle";
    // Each link has a third of the width, about 341 pixels, and the box is centred in it: 120 to
    // 220, 461 to 561 and 802 to 902.
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_GT(changedPixels(full, landscape, engine::Rect(slot * 341.0f + 120, 20, 100, 24)), 100)
            << "link " << slot;
    }
    EXPECT_EQ(changedPixels(full, landscape, engine::Rect(700, 450, 300, 250)), 0) << "nothing top right";
    EXPECT_EQ(changedPixels(full, landscape, engine::Rect(0, 80, WIDTH, 200)), 0)
        << "nothing above the links";
}

}  // namespace
