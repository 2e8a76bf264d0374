// Labels and buttons drawn by the SDL renderer offscreen, written as PNGs and checked by pixels.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "TextTestFont.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/View.h"
#include "engine/sdl/RunOptions.h"
#include "engine/sdl/SdlWindow.h"
#include "support/FramePixels.h"
#include "support/OffscreenPicture.h"
#include "vorn/Button.h"
#include "vorn/Text.h"

using engine::Color3B;
using engine::Color4B;
using engine::Director;

namespace {

constexpr int WIDTH = 480;
constexpr int HEIGHT = 320;
const Color4B BACKGROUND(70, 100, 140, 255);
const Color3B OUTLINE(26, 36, 59);
const Color3B GREEN(26, 187, 91);
const Color3B RED(171, 30, 58);
const Color3B ORANGE(240, 150, 40);
// Centres of the two scale buttons; the content-change button sits between them at x = 240.
constexpr int LEFT_X = 100;
constexpr int RIGHT_X = 380;

// The design area equals the frame, so design point (x, y) is pixel (x, HEIGHT - 1 - y).
class TextAndButtonPicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // SDL picks its video driver when the subsystem starts, so the headless one has to be
        // chosen before SDL_InitSubSystem.
        engine::SdlWindow::useHeadlessDrivers();
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        IMG_Init(IMG_INIT_PNG);
        makeTestFont("picture", "large", 64,
                     "0123456789%.,!?-+:ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // A plain 160 x 56 plate: its edges and tint can be worked out in advance and compared
        // with single pixels.
        makeSolidFrames("picture_ui", {{"ui/test_button", {160, 56}}});
    }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    void SetUp() override {
        Director::purge();
        _picture = std::make_unique<OffscreenPicture>(WIDTH, HEIGHT);
        // A failed assertion leaves SetUp here, before the renderer is handed to the Director.
        ASSERT_TRUE(_picture->isReady());
        Director* director = Director::getInstance();
        director->setRenderer(&_picture->renderer());
        director->getView()->setFrameSize(WIDTH, HEIGHT);
        director->getView()->setDesignResolutionSize(WIDTH, HEIGHT, engine::ResolutionPolicy::SHOW_ALL);
        _scene = engine::Scene::create();
        // Added first, so it is drawn behind the labels and buttons that the tests add later.
        _scene->addChild(engine::LayerColor::create(BACKGROUND, WIDTH, HEIGHT));
        director->runWithScene(_scene);
    }
    void TearDown() override {
        // The Director lets go of the renderer before _picture, which owns it, is destroyed at the
        // end. In the reverse order it would hold a dangling pointer.
        Director::getInstance()->setRenderer(nullptr);
        Director::purge();
        _picture.reset();
    }

    // Advances the given number of frames and stores the result in _pixels. The checks read that
    // copy, so a change to the scene shows up in them only after another call.
    void frames(int count) { _pixels = _picture->draw(count, engine::RunOptions::HEADLESS_STEP); }
    void save(const std::string& name) const { EXPECT_TRUE(_pixels.save("vorn", name)); }
    // Pixels in the design box [x0, x1) x [y0, y1) close to the colour.
    int count(int x0, int x1, int y0, int y1, const Color3B& c, int tolerance = 12) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Color4B p = _pixels.atDesign(x, y);
                // The tolerance applies to each channel separately. Edge pixels blended between
                // two colours mostly miss it, so the counts cover the solid parts of the glyphs.
                if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                    std::abs(p.b - c.b) <= tolerance) {
                    ++n;
                }
            }
        }
        return n;
    }
    // Columns in the band [y0, y1) where something other than the background was drawn.
    std::pair<int, int> drawnColumns(int y0, int y1) const {
        // If nothing is drawn in the band, these start values come back as {480, -1}, with first
        // greater than last.
        int first = WIDTH;
        int last = -1;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                if (colourDistance(_pixels.atDesign(x, y), BACKGROUND) > 30) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return {first, last};
    }
    vorn::Text* label(const std::string& text, const Color3B& color, float x, float y) {
        vorn::Text* label = vorn::Text::create(text, "picture", 40.0f, color, 0.0f);
        label->setPosition(x, y);
        _scene->addChild(label);
        return label;
    }

    std::unique_ptr<OffscreenPicture> _picture;
    engine::Scene* _scene = nullptr;
    FramePixels _pixels;
};

TEST_F(TextAndButtonPicturesTest, Labels) {
    label("Pyravel 123", Color3B::WHITE, 240, 285)->setOutline(1, OUTLINE, 255);
    vorn::Text* italic = label("Italic 42%", GREEN, 240, 225);
    italic->setItalic(true);
    italic->setOutline(1, OUTLINE, 255);
    vorn::Text* left = label("Left\naligned", Color3B::WHITE, 20, 140);
    // With alignment -1 the label's x is the left edge of its lines; with 1, as for the next
    // label, it is the right edge.
    left->setAlignment(-1);
    vorn::Text* right = label("Right\nside", RED, 460, 140);
    right->setAlignment(1);
    right->setOutline(1, Color3B::WHITE, 255);
    vorn::Text* thick = label("Thick", ORANGE, 240, 40);
    thick->setOutline(2, OUTLINE, 255);
    // Set after the outline on purpose: the recolouring has to reach the glyphs and leave the
    // outline dark.
    thick->setColor(Color3B::WHITE);  // the outline keeps its colour
    frames(2);
    save("labels.png");

    // One call for the background, one for every glyph and outline image of all five labels.
    EXPECT_EQ(_picture->renderer().getFrameStats().drawCalls, 2u);
    EXPECT_GT(count(100, 380, 265, 305, Color3B::WHITE), 300) << "white glyphs";
    EXPECT_GT(count(100, 380, 265, 305, OUTLINE), 300) << "dark outline";
    EXPECT_GT(count(100, 380, 205, 245, GREEN), 300) << "green italic glyphs";
    EXPECT_GT(count(100, 380, 20, 60, OUTLINE), 600) << "the wide outline";
    // The wider tolerance of 30 makes this stricter, because pixels merely close to orange would
    // count as well.
    EXPECT_EQ(count(100, 380, 20, 60, ORANGE, 30), 0) << "recoloured to white";
    // Alignment: two lines of 40 each, centred on y = 140 (100..180).
    const auto leftColumns = drawnColumns(100, 180);
    // Only the first column is used, since the band also holds the right-aligned label. The few
    // pixels of slack allow for empty space before the first glyph.
    EXPECT_GE(leftColumns.first, 20);
    EXPECT_LE(leftColumns.first, 26);
    EXPECT_GT(count(20, 200, 100, 180, Color3B::WHITE), 400);
    EXPECT_GT(count(300, 461, 100, 180, RED), 300);
    // Counts red alone because the white outline may reach one pixel past x = 460.
    EXPECT_EQ(count(461, WIDTH, 100, 180, RED), 0) << "right-aligned lines end at x = 460";
}

TEST_F(TextAndButtonPicturesTest, FadedLabelAndButtonsPressedAndReleased) {
    auto makeButton = [this](float x, const Color3B& color, const vorn::ButtonPressBehaviour& behaviour) {
        engine::Sprite* plate = engine::Sprite::createWithSpriteFrameName("ui/test_button");
        plate->setColor(color);
        vorn::Text* caption = vorn::Text::create("OK", "picture", 32.0f, Color3B::WHITE, 0.0f);
        caption->setOutline(1, OUTLINE, 255);
        plate->addChild(caption);
        caption->setPosition(80, 28);  // the plate's centre in its own space
        vorn::Button* button = vorn::Button::create([] {}, plate, behaviour, 1);
        button->setPosition(x, 200);
        _scene->addChild(button);
        return button;
    };
    makeButton(LEFT_X, RED, vorn::Button::createScalePressBehaviour(0.1f, 1.15f));
    makeButton(RIGHT_X, RED, vorn::Button::createScalePressBehaviour(0.1f, 1.15f));
    engine::Sprite* pressedPlate = engine::Sprite::createWithSpriteFrameName("ui/test_button");
    pressedPlate->setColor(GREEN);
    vorn::Button* changing =
        makeButton(240, RED, vorn::Button::createContentChangePressBehaviour(pressedPlate, 0.0f));
    // At half size the plate is 80 wide and covers x 200..280. At full size it would cover
    // 160..320 and overlap its neighbours, which end at 180 and begin at 300.
    changing->setScale(0.5f);
    // 96/255 is about 0.376, so white over the background's red channel gives 70 + 185 * 0.376 =
    // 140, the value looked for at the end.
    label("faded", Color3B::WHITE, 240, 60)->setOpacity(96);

    frames(1);
    engine::View* view = Director::getInstance()->getView();
    intptr_t ids[] = {1, 2};
    float xs[] = {LEFT_X, 240};
    float ys[] = {HEIGHT - 200.0f, HEIGHT - 200.0f};
    // Both fingers go in with one call and the array order ranks them: the left button gets the
    // first finger and the middle one the second.
    view->handleTouchesBegin(2, ids, xs, ys);  // the second finger lands on the half-size button
    frames(20);
    save("buttons_pressed.png");

    // The pressed plate is 1.15 x 160 = 184 wide and reaches 92 to the left; the released one 80.
    const auto pressed = drawnColumns(190, 210);
    // 100 - 92 = 8 for the pressed left plate, and 380 + 80 = 460 for the untouched right one.
    EXPECT_NEAR(pressed.first, LEFT_X - 92, 2);
    EXPECT_NEAR(pressed.second, RIGHT_X + 80, 2);
    // The strip x 9..17 lies between the pressed edge at 8 and the released edge at 20, so red can
    // appear there only while the plate is enlarged. It has 90 pixels, of which more than 50 must
    // match.
    EXPECT_GT(count(LEFT_X - 91, LEFT_X - 82, 195, 205, RED), 50)
        << "pressed plate beyond the released width";
    EXPECT_EQ(count(RIGHT_X + 82, RIGHT_X + 91, 195, 205, RED), 0)
        << "the released plate ends 80 to the right";
    // These columns are near the left edge of the half-size plate, clear of its caption, so they
    // show the plate's plain colour.
    EXPECT_GT(count(205, 215, 195, 205, RED), 50) << "a second finger without a check presses nothing";

    view->handleTouchesEnd(2, ids, xs, ys);
    // Both fingers were lifted first, so the same raw finger now comes down alone, counts as the
    // first and is accepted. The pointers to element 1 pass it as an array of one.
    view->handleTouchesBegin(1, &ids[1], &xs[1], &ys[1]);
    frames(20);
    save("buttons_released.png");
    EXPECT_GT(count(205, 215, 195, 205, GREEN), 50) << "the first finger shows the pressed content";
    EXPECT_NEAR(drawnColumns(190, 210).first, LEFT_X - 80, 2) << "the first button shrank back";
    // White at 96/255 over the background.
    EXPECT_GT(count(180, 300, 40, 80, Color3B(140, 158, 183)), 50);
    // No pixel may be pure white, so the opacity has to reach every part of the glyphs.
    EXPECT_EQ(count(180, 300, 40, 80, Color3B::WHITE), 0);
}

}  // namespace
