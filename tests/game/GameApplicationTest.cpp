// The launch sequence on the real director: locale table, units, graphics folder, life-cycle hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/GameApplication.h"
#include "app/PreloadScene.h"
#include "engine/Director.h"
#include "engine/View.h"
#include "engine/base/FileUtils.h"
#include "platform/PlatformBridge.h"
#include "scenes/common/GameSettings.h"
#include "scenes/common/MemoryHelper.h"
#include "scenes/common/SceneDirectory.h"
#include "sound/SoundEngine.h"
#include "support/RecordingAudioEngine.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"
#include "vorn/ScreenUnits.h"

namespace {

// Runs the application's launch against a temporary resource folder and a recording audio engine,
// then checks what it leaves in the globals, the director and the scene directory. The fixture
// empties the globals and writes a small locale table, and launch() sets up the view before
// starting the application, since size and language are inputs of the launch. Tests that need a
// settings file or large pictures must write them before calling launch(). The director is purged
// before and after each test, so no scene carries over.
class GameApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::purge();
        // Sounds tracked by an earlier test of this process would show up in the recorded calls.
        SoundEngine::deinit();
        resetGlobals();
        // The folders must exist first, because opening an output stream doesn't create them.
        std::filesystem::create_directories(_store.directory() / "resources/data");
        std::ofstream(_store.directory() / "resources/data/locale.csv")
            << "#;en;de\nmenu_ok;Ok;Gut\nsystem_retry;Retry;Nochmal\n";
        engine::FileUtils::getInstance()->setResourceRoot((_store.directory() / "resources").string());
    }
    void TearDown() override {
        resetGlobals();
        // The file utilities still point into this test's temporary folder, so the instance is
        // dropped before a later test can use it.
        engine::FileUtils::destroyInstance();
        engine::Director::purge();
    }
    // With zero sizes and empty strings, any value found after a launch must come from that
    // launch.
    static void resetGlobals() {
        SCREEN_WIDTH = SCREEN_HEIGHT = U = UI_U = 0;
        LOCALE.clear();
        GFX_QUALITY.clear();
    }
    // The ASSERT ends just this helper when the launch fails; the calling test records the failure
    // but runs on.
    static void launch(GameApplication& application, float width, float height, const std::string& language) {
        engine::View* view = engine::Director::getInstance()->getView();
        view->setFrameSize(width, height);
        view->setDensity(160);
        view->setLanguageCode(language);
        ASSERT_TRUE(application.applicationDidFinishLaunching());
    }

    TemporaryStore _store;
    RecordingAudioEngine _audio;
};

TEST_F(GameApplicationTest, LaunchFillsTheLocaleInThePlayersLanguage) {
    GameApplication application;
    launch(application, 1024, 768, "de-AT");
    // The region is ignored, so de-AT picks the de column. The table's "Gut" arrives in capitals
    // under menu_ok, while "Nochmal" under system_retry keeps its spelling: the change depends on
    // the key.
    EXPECT_EQ(LOCALE.at("menu_ok"), "GUT");
    EXPECT_EQ(LOCALE.at("system_retry"), "Nochmal");
    // A frame of zero length lets the director take up the launched scene without any time
    // passing.
    engine::Director::getInstance()->mainLoop(0.0f);
    EXPECT_NE(engine::Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->isDisplayStats());
}

TEST_F(GameApplicationTest, TheSettingsChosenLanguageAndVolumesWinOverTheSystem) {
    // Written before the launch, which has to find the file in the writable path to let it
    // override the system's language.
    engine::FileUtils::getInstance()->writeValueMapToFile(
        {{"language", "de"}, {"music_volume", 0.3f}, {"sound_volume", 0.7f}},
        engine::FileUtils::getInstance()->getWritablePath() + GameSettings::FILE_NAME);
    GameApplication application;
    launch(application, 1024, 768, "en-GB");
    EXPECT_EQ(LOCALE.at("menu_ok"), "GUT") << "the player chose German on an English system";
    // The recorded text has to match exactly, with music before sound and six decimals. It is
    // searched for in the list because the launch may make other audio calls.
    EXPECT_NE(std::find(_audio.calls.begin(), _audio.calls.end(), "setBusVolumes 0.300000 0.700000"),
              _audio.calls.end());
}

TEST_F(GameApplicationTest, WithoutSettingsTheGameFollowsTheSystemsLanguage) {
    GameApplication application;
    launch(application, 1024, 768, "en-GB");
    // The table holds "Ok", so the capitals show that the English column went through the same
    // conversion as the German one.
    EXPECT_EQ(LOCALE.at("menu_ok"), "OK");
}

TEST_F(GameApplicationTest, LaunchRegistersTheMenuStartsThePreloadSceneAndHearsLowMemory) {
    // Emptied first so that finding "menu" afterwards proves that the launch registered it.
    SceneDirectory::clear();
    GameApplication application;
    launch(application, 1024, 768, "en");
    engine::Director::getInstance()->mainLoop(0.0f);
    EXPECT_NE(dynamic_cast<PreloadScene*>(engine::Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_NE(SceneDirectory::find("menu"), nullptr);

    PlatformBridge::receiveEvent("lowMemory", "", "", "");
    // A frame runs between the event and the check, so the flag may be set during the main loop
    // and need not be set at once.
    engine::Director::getInstance()->mainLoop(0.0f);
    EXPECT_TRUE(MemoryHelper::readLowMemoryFlag());
}

TEST_F(GameApplicationTest, GraphicsFolderFollowsTheDesignArea) {
    const std::filesystem::path hd = _store.directory() / "resources/graphics/hd";
    std::filesystem::create_directories(hd);
    // The content is no real image; the file's presence is enough to make the hd folder eligible.
    std::ofstream(hd / "general_1.png") << "picture";
    // The first two cases differ by one pixel in width and enclose the limit: 1331 x 998 = 1328338
    // stays sd, 1332 x 998 = 1329336 becomes hd. The last one shows that a wide, low screen can
    // qualify too.
    const struct {
        float width, height;
        const char* quality;
    } cases[] = {
        {1331, 998, "sd"}, {1332, 998, "hd"}, {800, 480, "sd"}, {2048, 1536, "hd"}, {2560, 1080, "hd"}};
    for (const auto& c : cases) {
        // Clears the previous case's quality, which could otherwise pass for this one's result.
        resetGlobals();
        GameApplication application;
        launch(application, c.width, c.height, "en");
        EXPECT_EQ(GFX_QUALITY, c.quality) << c.width << "x" << c.height;
    }
}

// A browser's first visit starts before the large pictures have arrived: a large screen makes do
// with the small ones rather than show none.
TEST_F(GameApplicationTest, LargeScreenWithoutTheLargePicturesUsesTheSmallOnes) {
    GameApplication application;
    // The same size gives hd in the test above; the one difference is that no hd picture has been
    // written here.
    launch(application, 2048, 1536, "en");
    EXPECT_EQ(GFX_QUALITY, "sd");
}

TEST_F(GameApplicationTest, BackgroundStopsTheFrameLoopAndPausesEverySound) {
    GameApplication application;
    launch(application, 1024, 768, "en");
    SoundEngine::playSound("music_menu", true, true, false);
    // Drops the calls made by the launch and by starting the music, since the final check compares
    // the complete list: one pause, then one resume, and nothing else.
    _audio.calls.clear();

    application.applicationDidEnterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    application.applicationWillEnterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(_audio.calls, (std::vector<std::string>{"pauseBackgroundMusic", "resumeBackgroundMusic"}));
}

}  // namespace
