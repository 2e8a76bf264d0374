// The hint popup drawn with the real art by the SDL renderer offscreen, written as a PNG and checked.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "HintPopupTestSupport.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/base/Color.h"
#include "support/FramePixels.h"
#include "support/PopupPictureFixture.h"
#include "tutorial/HintPopup.h"
#include "util/LocaleTable.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/Text.h"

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

// The boxes the popup's texts take in the popup's own space (text labels are centred on their
// position), and the OK button's.
engine::Rect textBox(const vorn::Text* text) {
    const float width = text->getContentSize().width * text->getScaleX();
    const float height = text->getContentSize().height * text->getScaleY();
    return {text->getPositionX() - width / 2.0f, text->getPositionY() - height / 2.0f, width, height};
}

engine::Rect buttonBox(const vorn::Button* button) {
    const engine::Size& size = button->getContentSize();
    return {button->getPositionX() - size.width / 2.0f, button->getPositionY() - size.height / 2.0f,
            size.width, size.height};
}

struct HintScreenCase {
    const char* name;
    int width;
    int height;
    // The interface unit at its largest for the width (3.25 layout units): the texts at their
    // largest next to the popup.
    int uiUnit;
    const char* language;
};

void PrintTo(const HintScreenCase& c, std::ostream* out) {
    *out << c.name;
}

// Every kind's popup in the game's own texts, at both ends of the shapes the game takes on.
class HintPopupLayoutTest : public PopupPictureFixture, public ::testing::WithParamInterface<HintScreenCase> {
protected:
    HintPopupLayoutTest()
        : PopupPictureFixture({GetParam().width, GetParam().height, hint_popup_test::ATLASES,
                               hint_popup_test::loadFrames, hint_popup_test::unloadFrames, nullptr,
                               hint_popup_test::resetScreen}) {}

    void setUpTexts() override {
        const HintScreenCase& c = GetParam();
        setUpGameScreen(c.width, c.height);
        UI_U = c.uiUnit;
        std::vector<Util::CSVRow> rows;
        Util::importCSV("data/locale.csv", rows);
        LocaleTable::fill(rows, c.language, LOCALE);
    }
};

TEST_P(HintPopupLayoutTest, AbilityTextKeepsClearOfTheLabelAndTheButton) {
    const HintScreenCase& c = GetParam();
    for (const std::string& kind : hint_popup_test::KINDS) {
        SCOPED_TRACE(kind);
        engine::Scene* scene = engine::Scene::create();
        Director::getInstance()->replaceScene(scene);
        _picture->advance(0.05f);
        HintPopup* popup = HintPopup::createAndDisplay(Hint::NEW_MONSTER, kind, 10, [] {});
        ASSERT_NE(popup, nullptr);
        _picture->advance(1.0f);
        EXPECT_TRUE(_picture->draw().save("game", std::string("hint_popup_") + c.name + "_" + kind + ".png"));

        const engine::Rect text = textBox(popup->getAbilityText());
        const engine::Rect label = textBox(popup->getAbilityLabel());
        const engine::Rect button = buttonBox(popup->getOkButton());
        ASSERT_GT(text.size.height, 0.0f) << "the kind has its text";
        EXPECT_GT(text.getMinY(), button.getMaxY()) << "the text touches the OK button";
        EXPECT_LE(text.getMaxY(), label.getMinY() + 0.5f) << "the text runs into its caption";
        EXPECT_GE(button.getMinY(), -popup->getContentSize().height / 2.0f) << "the button leaves the popup";
        EXPECT_LE(text.size.width, popup->getContentSize().width);
    }
}

const HintScreenCase HINT_SCREENS[] = {
    {"en_4_3", 1024, 768, 32, "en"},
    {"de_4_3", 1024, 768, 32, "de"},
    {"en_16_9", 1280, 720, 39, "en"},
    {"de_16_9", 1280, 720, 39, "de"},
};

INSTANTIATE_TEST_SUITE_P(Screens, HintPopupLayoutTest, ::testing::ValuesIn(HINT_SCREENS),
                         [](const ::testing::TestParamInfo<HintScreenCase>& info) {
                             return info.param.name;
                         });

}  // namespace
