// The system-font label: its size follows the text, and its pixels stay inside its box.
#include <gtest/gtest.h>

#include "HeadlessScreen.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SystemFontLabel.h"

using namespace engine;

namespace {

// Checks a text label drawn with a system font, first by the size it reports and then by the
// pixels it leaves on a headless screen. The size test changes one label's text and font size and
// compares the results with its first measurement. The drawing test shows a red label in a scene,
// and coverage() sorts the bright samples by the label's bounding box into the counts held here.
struct Coverage {
    int inside = 0;   // bright pixels inside the label's box
    int outside = 0;  // bright pixels anywhere else
    bool onlyRed = true;
};

Coverage coverage(const HeadlessScreen& screen, const Rect& box) {
    Coverage result;
    // Samples sit at 0.25, 0.75, 1.25 and so on, two per design unit, which keeps them off whole
    // coordinates.
    for (float y = 0.25f; y < HeadlessScreen::DESIGN_HEIGHT; y += 0.5f) {
        for (float x = 0.25f; x < HeadlessScreen::DESIGN_WIDTH; x += 0.5f) {
            const Color4B c = screen.designPixel(x, y);
            // One channel at 128 is enough to count, so faint edge pixels are skipped and the
            // background has to be dark.
            if (c.r < 128 && c.g < 128 && c.b < 128) continue;
            (box.containsPoint(Vec2(x, y)) ? result.inside : result.outside)++;
            if (c.g > 40 || c.b > 40) result.onlyRed = false;
        }
    }
    return result;
}

}  // namespace

TEST(SystemFontLabelTest, SizeFollowsTheText) {
    Director::purge();
    SystemFontLabel* label = SystemFontLabel::create("Pyravel", "", 20.0f);
    ASSERT_NE(label, nullptr);
    const Size oneLine = label->getContentSize();
    EXPECT_GT(oneLine.width, 40.0f);
    EXPECT_GE(oneLine.height, 20.0f);
    EXPECT_LT(oneLine.height, 30.0f);

    label->setString("P");
    EXPECT_LT(label->getContentSize().width, oneLine.width / 3);
    label->setString("Py\nra");
    EXPECT_NEAR(label->getContentSize().height, 2 * oneLine.height, 4.0f);
    label->setFontSize(40.0f);
    // Two lines at twice the font size make 2 x 2 = 4 times the first height.
    EXPECT_NEAR(label->getContentSize().height, 4 * oneLine.height, 8.0f);
    label->setString("");
    EXPECT_EQ(label->getContentSize().width, 0.0f);

    SystemFontLabel* missingFont = SystemFontLabel::create("Pyravel", "/nonexistent/font.ttf", 20.0f);
    ASSERT_NE(missingFont, nullptr) << "an unknown font falls back to the default one";
    EXPECT_FLOAT_EQ(missingFont->getContentSize().width, oneLine.width);
    Director::purge();  // drains the labels' autorelease
}

TEST(SystemFontLabelTest, DrawsInsideItsBoxInItsColour) {
    HeadlessScreen screen;
    ASSERT_TRUE(screen.isReady());
    Scene* scene = Scene::create();
    SystemFontLabel* label = SystemFontLabel::create("Pyravel", "", 24.0f);
    ASSERT_NE(label, nullptr);
    label->setPosition(100, 75);
    label->setColor(Color3B(255, 0, 0));
    scene->addChild(label);
    screen.show(scene);
    const Coverage drawn = coverage(screen, label->getBoundingBox());
    // Without this, a label that draws nothing would pass the two checks below.
    EXPECT_GT(drawn.inside, 100);
    EXPECT_EQ(drawn.outside, 0);
    EXPECT_TRUE(drawn.onlyRed);
}
