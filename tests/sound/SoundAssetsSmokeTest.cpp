// Every effect and both music loops from the built assets, played through SDL's dummy audio driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/sdl/SdlAudioEngine.h"
#include "sound/SoundEngine.h"
#include "support/TemporaryStore.h"

namespace {

TEST(SoundAssetsSmokeTest, EverySoundOfTheTablesPlaysWithoutAnError) {
    const std::string resources = PYRAVEL_BINARY_DIR "/Resources";
    // The skip comes before any global is touched, and it leaves the test at once, so nothing has
    // to be undone.
    if (!engine::FileUtils::getInstance()->isDirectoryExist(resources + "/sfx")) {
        GTEST_SKIP() << "the content pipeline has not built " << resources;
    }
    // Set before the audio engine is constructed, because SDL picks its driver when audio is
    // opened; the 1 replaces a value already in the environment.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    TemporaryStore store;
    engine::FileUtils::getInstance()->setResourceRoot(resources);
    engine::SdlAudioEngine audio;
    ASSERT_TRUE(audio.isAvailable());
    engine::AudioEngine::setInstance(&audio);

    std::vector<std::string> problems;
    // The handler holds a reference to the local list, so it is taken out again below before the
    // list goes out of scope.
    engine::setLogHandler([&](const std::string& line) { problems.push_back(line); });
    SoundEngine::init();
    for (const auto& [name, length] : SoundEngine::getSoundDurations()) {
        EXPECT_GT(SoundEngine::playSound(name, false, false, false), 0) << name;
    }
    for (const auto& [name, length] : SoundEngine::getMusicDurations()) {
        SoundEngine::playSound(name, true, true, false);
        EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << name;
    }
    SoundEngine::deinit();
    engine::setLogHandler({});

    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    engine::AudioEngine::setInstance(nullptr);
    engine::FileUtils::destroyInstance();
    engine::Director::purge();
}

}  // namespace
