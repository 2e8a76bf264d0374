// The SDL2_mixer audio engine on the dummy driver: ids, loops, volumes, pause, music, failures.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestTempDir.h"
#include "engine/base/Log.h"
#include "engine/sdl/SdlAudioEngine.h"

using engine::SdlAudioEngine;

namespace {

// A mono 16-bit tone of the given length, written as a WAV file.
void writeTone(const std::filesystem::path& path, float seconds) {
    const uint32_t rate = 22050;
    // The cast drops any fraction: 0.05 s at 22050 Hz is 1102.5 and gives 1102 samples. Both size
    // fields and the loop use this one count, so the header agrees with the data.
    const auto samples = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    // Copies the integer as it lies in memory. WAV fields are little-endian, so the header comes
    // out right only on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: of the 44-byte header 36 remain, plus two
    // bytes per sample.
    u32(36 + samples * 2);
    out << "WAVEfmt ";
    // The format chunk holds 16 bytes: PCM (1), one channel, sample rate, bytes per second, bytes
    // per frame (2) and bits per sample (16). The order and the width of each field are fixed by
    // the format.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1))));
}

// Polls every 5 ms and gives up after three seconds, so a sound that never ends fails the test
// instead of hanging it. The condition is tested before the clock, so one that already holds
// returns true at once.
bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The tests share two generated sound files, while each builds its own engine, so ids and volumes
// do not carry over between them.
class SdlAudioEngineTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The 30 s tone cannot run out while a test
    // checks that it plays; the 0.05 s one ends well inside the limit of waitUntil.
    static void SetUpTestSuite() {
        _dir = testTempDir("pyravel-audio-test");
        writeTone(_dir / "short.wav", 0.05f);
        writeTone(_dir / "long.wav", 30.0f);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(_dir); }
    static std::string file(const char* name) { return (_dir / name).string(); }

    // Static because the suite-wide set-up and tear-down are static and run without a fixture
    // object.
    static std::filesystem::path _dir;
};
std::filesystem::path SdlAudioEngineTest::_dir;

}  // namespace

TEST_F(SdlAudioEngineTest, EffectsHaveTheirOwnIdsAndVolumes) {
    SdlAudioEngine audio;
    ASSERT_TRUE(audio.isAvailable()) << "dummy driver expected";
    // The last argument is the volume, read back below as 0.5; the second call leaves it at its
    // default.
    const int first = audio.playEffect(file("long.wav"), false, 1.0f, 0.0f, 0.5f);
    const int second = audio.playEffect(file("long.wav"));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);
    EXPECT_FLOAT_EQ(audio.getEffectVolume(first), 0.5f);
    audio.setEffectVolume(second, 0.25f);
    EXPECT_FLOAT_EQ(audio.getEffectVolume(second), 0.25f);
    EXPECT_FLOAT_EQ(audio.getEffectVolume(first), 0.5f);

    audio.pauseEffect(first);
    EXPECT_TRUE(audio.isEffectPlaying(first)) << "a paused effect keeps its id";
    audio.resumeEffect(first);
    audio.stopEffect(first);
    EXPECT_FALSE(audio.isEffectPlaying(first));
    EXPECT_TRUE(audio.isEffectPlaying(second));
    // An id that no longer plays reads as volume 0, not as the 0.5 it was started with.
    EXPECT_FLOAT_EQ(audio.getEffectVolume(first), 0.0f);

    // The freed channel is reused; the stale id must not reach the new sound.
    const int third = audio.playEffect(file("long.wav"));
    audio.stopEffect(first);
    audio.setEffectVolume(first, 0.0f);
    EXPECT_TRUE(audio.isEffectPlaying(third));
    // The new effect starts at volume 1, so a write of 0 through the stale id would show here.
    EXPECT_FLOAT_EQ(audio.getEffectVolume(third), 1.0f);

    audio.stopAllEffects();
    EXPECT_FALSE(audio.isEffectPlaying(second));
    EXPECT_FALSE(audio.isEffectPlaying(third));
}

TEST_F(SdlAudioEngineTest, ShortEffectsEndButLoopsKeepPlaying) {
    SdlAudioEngine audio;
    audio.preloadEffect(file("short.wav"));
    const int once = audio.playEffect(file("short.wav"));
    // Same file as the effect above; only the loop flag differs, so the file's length cannot
    // explain why one ends and the other goes on.
    const int looped = audio.playEffect(file("short.wav"), true);
    ASSERT_GT(once, 0);
    EXPECT_TRUE(waitUntil([&] { return !audio.isEffectPlaying(once); }));
    EXPECT_TRUE(audio.isEffectPlaying(looped));
    audio.stopEffect(looped);
    EXPECT_FALSE(audio.isEffectPlaying(looped));
}

TEST_F(SdlAudioEngineTest, PreloadingDecodesNothingUntilTheEffectFirstPlays) {
    SdlAudioEngine audio;
    std::vector<std::string> lines;
    // The handler keeps a reference to the local vector, so it has to be replaced before the
    // vector goes out of scope. Searching backwards from position 0 makes rfind a test for the
    // prefix.
    engine::setLogHandler([&](const std::string& line) {
        if (line.rfind("audio:", 0) == 0) lines.push_back(line);
    });
    audio.preloadEffect(file("short.wav"));
    audio.preloadEffect(file("long.wav"));
    audio.preloadEffect(file("missing.wav"));
    EXPECT_EQ(audio.getDecodedEffectCount(), 0u);
    EXPECT_EQ(lines.size(), 1u) << "a missing file is found at preload";
    EXPECT_GT(audio.playEffect(file("short.wav")), 0);
    EXPECT_GT(audio.playEffect(file("short.wav")), 0);
    EXPECT_EQ(audio.getDecodedEffectCount(), 1u) << "decoded once, on its first play";
    // A failed play returns 0, which is why the ids of started effects are checked to be above 0.
    EXPECT_EQ(audio.playEffect(file("missing.wav")), 0);
    engine::setLogHandler({});
    EXPECT_EQ(lines.size(), 1u) << "and reported only then";
    audio.unloadEffect(file("short.wav"));
    EXPECT_EQ(audio.getDecodedEffectCount(), 0u);
}

TEST_F(SdlAudioEngineTest, ManyEffectsAtOnceGrowTheChannels) {
    SdlAudioEngine audio;
    std::vector<int> ids;
    // Three times the initial channel count, all with the long tone, so none ends and frees a
    // channel during the loop.
    for (int i = 0; i < SdlAudioEngine::INITIAL_CHANNELS * 3; ++i)
        ids.push_back(audio.playEffect(file("long.wav")));
    // Checked only after the last start, so an effect cut off to make room for a later one would
    // be found.
    for (int id : ids) EXPECT_TRUE(audio.isEffectPlaying(id)) << id;
}

TEST_F(SdlAudioEngineTest, BackgroundMusicChannel) {
    SdlAudioEngine audio;
    // Set before any music plays: the volume has to last into the music started next.
    audio.setBackgroundMusicVolume(0.4f);
    audio.playBackgroundMusic(file("long.wav"), true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.4f);
    audio.pauseBackgroundMusic();
    // Paused music counts as not playing, unlike a paused effect, which still does.
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic(file("long.wav"), false);  // kept data plays again
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

TEST_F(SdlAudioEngineTest, MissingFilesAndDevicesStaySilent) {
    {
        // The inner scope destroys this engine before the driver is changed for the next one.
        SdlAudioEngine audio;
        std::vector<std::string> lines;
        // Only the audio engine's own lines count; the file lookup may log its miss too.
        engine::setLogHandler([&](const std::string& line) {
            if (line.rfind("audio:", 0) == 0) lines.push_back(line);
        });
        EXPECT_EQ(audio.playEffect(file("missing.wav")), 0);
        EXPECT_EQ(audio.playEffect(file("missing.wav")), 0);
        // Taken off before the music call below, so a message about the missing music is not
        // counted.
        engine::setLogHandler({});
        EXPECT_EQ(lines.size(), 1u) << "a missing sound is reported once";
        audio.playBackgroundMusic(file("missing.ogg"));
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        // 0 is what a failed play returns, so a caller may well pass it on.
        audio.pauseEffect(0);
        audio.end();
        EXPECT_EQ(audio.playEffect(file("long.wav")), 0) << "nothing plays after shutdown";
    }
    // SDL reads the variable when its audio starts, so it must be set before the next engine is
    // built. The 1 overwrites the present value.
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        SdlAudioEngine audio;
        EXPECT_FALSE(audio.isAvailable());
        EXPECT_EQ(audio.playEffect(file("long.wav")), 0);
        audio.setBackgroundMusicVolume(0.5f);
        audio.playBackgroundMusic(file("long.wav"));
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    }
    // Later tests in this process need the dummy driver again. The checks above are all EXPECT,
    // which do not leave the test on failure, so this line is still reached.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}
