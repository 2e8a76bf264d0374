// A running battle drawn with the real art by the SDL renderer offscreen, written as a PNG and checked.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BattleSceneTestSupport.h"
#include "battle/Battle.h"
#include "engine/Director.h"
#include "engine/base/Rect.h"
#include "engine/sdl/RunOptions.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlWindow.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleScene.h"
#include "vorn/Button.h"

using battle_scene_test::BattleSceneFixture;
using engine::Director;

namespace {

// The design area equals the frame, so design point (x, y) is pixel (x, HEIGHT - 1 - y).
class BattleScenePictureTest : public BattleSceneFixture {
protected:
    void SetUp() override {
        BattleSceneFixture::SetUp();
        if (!_atlases) GTEST_SKIP() << "the build has not made the art";
        engine::SdlWindow::useHeadlessDrivers();
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        IMG_Init(IMG_INIT_PNG);
        engine::RunOptions options;
        options.headless = true;
        options.width = WIDTH;
        options.height = HEIGHT;
        _window = engine::SdlWindow::create(options, "battle");
        ASSERT_NE(_window, nullptr);
        _renderer = std::make_unique<engine::SdlRenderer>(_window->getRenderer());
    }
    void TearDown() override {
        Director::getInstance()->setRenderer(nullptr);
        BattleSceneFixture::TearDown();
        _renderer.reset();
        _window.reset();
        if (_atlases) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Draws one frame without moving anything and reads it back.
    std::vector<uint8_t> draw() {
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
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), WIDTH, HEIGHT, 32, WIDTH * 4,
                                                                  SDL_PIXELFORMAT_RGBA32);
        EXPECT_EQ(IMG_SavePNG(surface, (dir / name).string().c_str()), 0);
        SDL_FreeSurface(surface);
    }
    // Pixels of the design box that differ clearly between the two pictures.
    static int changedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                             const engine::Rect& box) {
        int n = 0;
        for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y) {
            for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x) {
                const size_t i = (static_cast<size_t>(HEIGHT - 1 - y) * WIDTH + static_cast<size_t>(x)) * 4;
                const int d =
                    std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
                if (d > 30) ++n;
            }
        }
        return n;
    }

    std::unique_ptr<engine::SdlWindow> _window;
    std::unique_ptr<engine::SdlRenderer> _renderer;
};

TEST_F(BattleScenePictureTest, RunningBattleWithHudElementsAndMonsters) {
    BattleScene* scene = startBattle(3);
    scene->onEnteringTransition();
    // A finger on the second pathway fires its element again and again while the wave walks in.
    const float y = static_cast<float>(scene->getPathwayPosition(1));
    touchDown(400.0f, y);
    advance(4.0f);
    std::vector<uint8_t> full = draw();
    touchUp(400.0f, y);
    save(full, "battle.png");

    std::set<uint32_t> colours;
    for (size_t i = 0; i < full.size(); i += 4 * 97) {
        colours.insert(static_cast<uint32_t>(full[i] << 16 | full[i + 1] << 8 | full[i + 2]));
    }
    EXPECT_GT(colours.size(), 200u) << "a drawn battlefield, not a flat fill";

    // Dragging a spell onto a pathway shows the area it will cover.
    const engine::Vec2 spell = scene->getHud()->getSpellButton(1).button->getPosition();
    touchDown(spell.x, spell.y);
    touchMove(600.0f, static_cast<float>(scene->getPathwayPosition(2)));
    advance(0.3f);
    std::vector<uint8_t> dragging = draw();
    save(dragging, "battle_spell_drag.png");
    const float marker = 2.0f * static_cast<float>(scene->getPathwayHeight());
    EXPECT_GT(changedPixels(full, dragging,
                            engine::Rect(600.0f - marker / 4.0f, scene->getPathwayPosition(2) - marker / 4.0f,
                                         marker / 2.0f, marker / 2.0f)),
              static_cast<int>(0.1f * marker * marker / 4.0f))
        << "the effect area marker under the finger";
    touchUp(600.0f, 740.0f);

    // The same frame without the HUD: only the HUD's boxes change.
    BattleHud* hud = scene->getHud();
    std::vector<engine::Node*> items = {hud->getPauseButton(), hud->getManaButton(), hud->getCooldownHolder(),
                                        hud->getCoinsBox(), hud->getGemsBox()};
    for (int i = 0; i < BattleHud::NUM_SPELLS; ++i) items.push_back(hud->getSpellButton(i).button);
    full = draw();  // the HUD as it is after the drag
    for (engine::Node* item : items) item->setVisible(false);
    std::vector<uint8_t> field = draw();
    save(field, "battle_without_hud.png");
    for (engine::Node* item : items) {
        const engine::Vec2 world = item->getParent()->convertToWorldSpace(item->getPosition());
        const engine::Size& size = item->getContentSize();
        // Centred items; the cooldown holder hangs to the right of its origin.
        const bool fromLeft = item == hud->getCooldownHolder();
        const float x0 = fromLeft ? world.x : world.x - size.width / 2.0f;
        const float y0 = world.y - size.height / 2.0f;
        EXPECT_GT(changedPixels(full, field, engine::Rect(x0, y0, size.width, size.height)),
                  static_cast<int>(0.2f * size.width * size.height))
            << "HUD item at " << world.x << ", " << world.y;
    }
}

}  // namespace
