// The title screen drawn with the real art by the SDL renderer offscreen, written as a PNG and checked.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MenuSceneTestSupport.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/View.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Rect.h"
#include "engine/sdl/RunOptions.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlWindow.h"
#include "player/Player.h"
#include "scenes/menu/MenuScene.h"
#include "sound/SoundEngine.h"
#include "support/RecordingAudioEngine.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"
#include "util/Util.h"
#include "util/scene/SceneDirectory.h"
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
    // The headless drivers are chosen before the video subsystem starts, because SDL picks its
    // driver at that point. When the art is missing the test is skipped before a window exists.
    // The menu is registered by name because the test reaches it through a scene change that asks
    // for "menu".
    void SetUp() override {
        if (!menu_test::haveRealAtlases()) GTEST_SKIP() << "the build has not made the art";
        engine::SdlWindow::useHeadlessDrivers();
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        IMG_Init(IMG_INIT_PNG);
        menu_test::loadRealAtlases();
        Director::purge();
        menu_test::setUpScreen();
        engine::RunOptions options;
        options.headless = true;
        options.width = WIDTH;
        options.height = HEIGHT;
        _window = engine::SdlWindow::create(options, "menu");
        ASSERT_NE(_window, nullptr);
        _renderer = std::make_unique<engine::SdlRenderer>(_window->getRenderer());
        Player::destroyInstance();
        SceneDirectory::clear();
        SceneDirectory::registerSceneClass<MenuScene>("menu");
    }
    void TearDown() override {
        // After a skipped setup there is no window and nothing was loaded, so there is nothing to
        // undo.
        if (!_window) return;
        menu_test::unloadRealAtlases();
        SceneDirectory::clear();
        SoundEngine::deinit();
        Player::destroyInstance();
        // The director lets go of the renderer before it is destroyed. The renderer then goes
        // before the window whose SDL renderer it draws with, and the video subsystem is shut down
        // last.
        Director::getInstance()->setRenderer(nullptr);
        Director::purge();
        _renderer.reset();
        _window.reset();
        LOCALE.clear();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Advances without drawing; the software renderer is only asked for the frames we look at.
    static void advance(float seconds) {
        // Runs whole steps until the time is reached, so it may overshoot by part of a step but
        // does not stop short by one.
        for (float t = 0; t < seconds; t += engine::RunOptions::HEADLESS_STEP) {
            Director::getInstance()->mainLoop(engine::RunOptions::HEADLESS_STEP);
        }
    }
    // Draws one frame without moving anything and reads it back.
    std::vector<uint8_t> draw() {
        // The renderer is attached for this one pass only, and the pass has a time step of 0, so
        // two calls in a row show the same moment. The pixels come back as four bytes each, in
        // rows from the top down.
        Director::getInstance()->setRenderer(_renderer.get());
        _renderer->beginFrame();
        Director::getInstance()->mainLoop(0.0f);
        _renderer->endFrame();
        Director::getInstance()->setRenderer(nullptr);
        std::vector<uint8_t> pixels(static_cast<size_t>(WIDTH * HEIGHT * 4));
        SDL_RenderReadPixels(_window->getRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(),
                             WIDTH * 4);
        return pixels;
    }
    static void save(std::vector<uint8_t>& pixels, const std::string& name) {
        const auto dir = std::filesystem::path(PYRAVEL_BINARY_DIR) / "pictures" / "game";
        std::filesystem::create_directories(dir);
        // The surface borrows the vector's memory and does not copy it, so the pixels must outlive
        // it; freeing the surface leaves them alone.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), WIDTH, HEIGHT, 32, WIDTH * 4,
                                                                  SDL_PIXELFORMAT_RGBA32);
        EXPECT_EQ(IMG_SavePNG(surface, (dir / name).string().c_str()), 0);
        SDL_FreeSurface(surface);
    }
    static int difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x, int designY) {
        // Design y counts up from the bottom and rows count down from the top, so y = 0 is the
        // last row. The point must lie inside the picture, as no bounds are checked.
        const size_t i = (static_cast<size_t>(HEIGHT - 1 - designY) * WIDTH + static_cast<size_t>(x)) * 4;
        // Sums the red, green and blue differences, giving 0 to 765, and leaves alpha out.
        return std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
    }
    // Pixels of the design box that differ clearly between the two pictures.
    static int changedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                             const engine::Rect& box) {
        int n = 0;
        for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y) {
            for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x) {
                // A small shift in shade does not count: 10 in each channel makes 30, which is
                // still treated as equal.
                if (difference(a, b, x, y) > 30) ++n;
            }
        }
        return n;
    }

    TemporaryStore _store;
    RecordingAudioEngine _audio;
    std::unique_ptr<engine::SdlWindow> _window;
    std::unique_ptr<engine::SdlRenderer> _renderer;
};

TEST_F(MenuScenePictureTest, LandscapeWithLogoInvitationAndLinks) {
    Director::getInstance()->runWithScene(engine::Scene::create());
    advance(0.1f);
    Util::replaceSceneWithTransition(nullptr, "menu");
    // The transition has to be over by now, because the running scene must be the menu itself for
    // the cast to succeed.
    advance(0.9f);
    auto* menu = dynamic_cast<MenuScene*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(menu, nullptr);
    advance(2.6f);  // everything has faded in; the invitation is bright
    std::vector<uint8_t> full = draw();
    save(full, "menu.png");

    std::set<uint32_t> colours;
    // Looks at every 97th pixel, which is enough to count colours without going through the whole
    // picture.
    for (size_t i = 0; i < full.size(); i += 4 * 97) {
        colours.insert(static_cast<uint32_t>(full[i] << 16 | full[i + 1] << 8 | full[i + 2]));
    }
    EXPECT_GT(colours.size(), 200u) << "a drawn landscape, not a flat fill";

    // The same frame without the logo, the invitation and the links: only their boxes change.
    menu->getLogoHolder()->setVisible(false);
    menu->getStartLabel()->setVisible(false);
    for (const auto& [name, link] : menu->getLinks()) link->setVisible(false);
    // No time passes between the two pictures, so any difference comes from the nodes just hidden
    // and not from animation.
    std::vector<uint8_t> landscape = draw();
    save(landscape, "menu_landscape.png");

    // The logo's box from its placement: centred at (0.6 ww, H - 0.7 wh); its inner part is checked.
    const engine::Node* logo = menu->getLogoHolder()->getChildren().at(0)->getChildren().at(0);
    const float logoWidth = vorn::getNodeWorldWidth(logo);
    const float logoHeight = vorn::getNodeWorldHeight(logo);
    // The box runs from 0.3 to 0.9 of the logo's width and from 0.5 to 0.9 of its height below the
    // top edge. That is 0.24 of the logo's area, so the limit of 0.05 asks for about a fifth of
    // the box to change.
    EXPECT_GT(changedPixels(full, landscape,
                            engine::Rect(0.3f * logoWidth, HEIGHT - 0.9f * logoHeight, 0.6f * logoWidth,
                                         0.4f * logoHeight)),
              static_cast<int>(0.05f * logoWidth * logoHeight))
        << "logo in the top left";
    EXPECT_GT(changedPixels(full, landscape, engine::Rect(412, 368, 200, 32)), 500)
        << "invitation in the middle";
    for (int slot = 0; slot < 3; ++slot) {
        // The boxes start at x = 120, 461 and 802, one in each third of the width, so a missing
        // link fails under its own slot number.
        EXPECT_GT(changedPixels(full, landscape, engine::Rect(slot * 341.0f + 120, 20, 100, 24)), 100)
            << "link " << slot;
    }
    // An exact 0 also guards the method itself: if the background had moved between the two
    // pictures, the counts above could pass without the logo or links being there.
    EXPECT_EQ(changedPixels(full, landscape, engine::Rect(700, 450, 300, 250)), 0) << "nothing top right";
    EXPECT_EQ(changedPixels(full, landscape, engine::Rect(0, 80, WIDTH, 200)), 0)
        << "nothing above the links";
}

}  // namespace
