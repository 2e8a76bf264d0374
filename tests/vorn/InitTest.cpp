// vorn::init on the real director and a real store file: units, design resolution, second call.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/View.h"
#include "support/TemporaryStore.h"
#include "vorn/Init.h"
#include "vorn/ScreenUnits.h"
#include "vorn/storage/Storage.h"

namespace {

// The screen globals are process-wide; each test starts them at zero with a fresh Director.
class InitTest : public ::testing::Test {
protected:
    // init keeps a screen size that is already set, so without the zeros a test would inherit the
    // size fixed by the one before it.
    void SetUp() override {
        engine::Director::purge();
        SCREEN_WIDTH = SCREEN_HEIGHT = U = UI_U = 0;
    }
    void TearDown() override {
        SCREEN_WIDTH = SCREEN_HEIGHT = U = UI_U = 0;
        engine::Director::purge();
    }

    // Frame size and density go to the view first, because init derives the units from them.
    void launchWith(float frameWidth, float frameHeight, float dpi) {
        engine::View* view = engine::Director::getInstance()->getView();
        view->setFrameSize(frameWidth, frameHeight);
        view->setDensity(dpi);
        vorn::init(TemporaryStore::PACKAGE_NAME, "Pyravel", false, engine::Size(1024, 768));
    }

    // As a fixture member it is built before SetUp and destroyed after TearDown, so it exists
    // during every init call.
    TemporaryStore _store;
};

TEST_F(InitTest, FixesScreenGlobalsAndShowAllDesignResolution) {
    // 2560 x 1080 is wider than 16:9, so the width is cut to 1080 * 16 / 9 = 1920 and the height
    // stays.
    launchWith(2560, 1080, 100);
    EXPECT_EQ(SCREEN_WIDTH, 1920);
    EXPECT_EQ(SCREEN_HEIGHT, 1080);
    EXPECT_EQ(U, 19);
    EXPECT_EQ(UI_U, 30);
    const engine::View* view = engine::Director::getInstance()->getView();
    EXPECT_EQ(view->getDesignResolutionSize().width, 1920);
    EXPECT_EQ(view->getDesignResolutionSize().height, 1080);
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::SHOW_ALL);
    EXPECT_FALSE(vorn::Storage::isCorrupted());
}

TEST_F(InitTest, SecondCallKeepsScreenSizeButRecomputesUiUnit) {
    launchWith(800, 480, 300);
    EXPECT_EQ(UI_U, 26);
    // The new frame is ignored: 800 x 480 and U = 8 stay. The density is read again, and with the
    // same U the UI unit drops from 26 at 300 dpi to 18 at 60 dpi.
    launchWith(2048, 1536, 60);
    EXPECT_EQ(SCREEN_WIDTH, 800);
    EXPECT_EQ(SCREEN_HEIGHT, 480);
    EXPECT_EQ(U, 8);
    EXPECT_EQ(UI_U, 18);
}

}  // namespace
