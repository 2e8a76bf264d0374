// SoundEngine against a recording audio engine, the real director and a real store file.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "sound/SoundEngine.h"
#include "support/RecordingAudioEngine.h"
#include "support/TemporaryStore.h"
#include "vorn/storage/Storage.h"

namespace {

// A running scene and a hand-set clock drive fades and purges frame by frame.
class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::purge();
        // The clock captures the fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        SoundEngine::setClock([this] { return _now; });
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        frame(0.0f);
    }
    // Runs while _store and _audio still exist, since members are destroyed only after TearDown;
    // deinit can therefore still reach both.
    void TearDown() override {
        SoundEngine::deinit();
        SoundEngine::setClock(nullptr);
        engine::Director::purge();
    }

    void frame(float dt) { engine::Director::getInstance()->mainLoop(dt); }
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) frame(dt);
    }
    bool isTracked(int id) const {
        const auto& sounds = SoundEngine::getRunningSounds();
        return std::any_of(sounds.begin(), sounds.end(), [id](const auto& s) { return s.id == id; });
    }
    // Fades run as child nodes of the running scene, so this count tells the tests how many fades
    // are alive.
    size_t sceneChildren() const {
        return engine::Director::getInstance()->getRunningScene()->getChildrenCount();
    }

    TemporaryStore _store;
    RecordingAudioEngine _audio;
    // Moves only when a test assigns it; frame() advances the director but not this clock, so
    // fades and sound lengths are timed independently.
    int _now = 100;
};

TEST_F(SoundEngineTest, InitPreloadsEveryEffectButNoMusic) {
    SoundEngine::init();
    EXPECT_EQ(_audio.preloaded.size(), 46u);
    EXPECT_EQ(std::count(_audio.preloaded.begin(), _audio.preloaded.end(), "sfx/level_win.ogg"), 1);
    EXPECT_EQ(std::count(_audio.preloaded.begin(), _audio.preloaded.end(), "sfx/music_menu.ogg"), 0);
}

TEST_F(SoundEngineTest, MutedStartPlaysSilentlyAndUnmuteRestoresTheVolume) {
    // Written before the first SoundEngine call of the test, so the setting is found as if an
    // earlier run had left it.
    vorn::Storage::write("sounds_mute", true);
    const int id = SoundEngine::playSound("button", false, false, false);
    EXPECT_EQ(_audio.effectVolumes.at(id), 0.0f);
    EXPECT_TRUE(SoundEngine::getRunningSounds().front().muted);

    // The new volume goes into the sound's record while the audio engine stays at 0; unmuting then
    // hands over the recorded 0.4.
    SoundEngine::setSoundVolume(id, 0.4f);
    EXPECT_EQ(_audio.effectVolumes.at(id), 0.0f) << "a volume set while muted waits for unmuting";

    SoundEngine::unmuteSounds();
    EXPECT_FLOAT_EQ(_audio.effectVolumes.at(id), 0.4f);
    EXPECT_FALSE(SoundEngine::areSoundsMute());
    // Reads the file itself, which shows that unmuting also reaches the disk and not just the
    // value in memory.
    EXPECT_FALSE(_store.entriesOnDisk().at("sounds_mute").asBool());
}

TEST_F(SoundEngineTest, MusicMuteLeavesEffectsAlone) {
    const int effect = SoundEngine::playSound("effect_frost", true, false, false);
    const int music = SoundEngine::playSound("music_menu", true, true, false);
    // Music is given one fixed id, unlike effects, whose ids come from the play call.
    EXPECT_EQ(music, SoundEngine::DEFAULT_MUSIC_ID);
    EXPECT_EQ(SoundEngine::getRunningMusicFile(), "music_menu");
    SoundEngine::muteMusic();
    EXPECT_EQ(_audio.musicVolume, 0.0f);
    EXPECT_EQ(_audio.effectVolumes.at(effect), 1.0f);
    EXPECT_TRUE(SoundEngine::isMusicMute());
    SoundEngine::unmuteMusic();
    EXPECT_EQ(_audio.musicVolume, 1.0f);
}

TEST_F(SoundEngineTest, SecondFadeReplacesTheFirstAndContinuesFromTheCurrentVolume) {
    const int id = SoundEngine::playSound("effect_healing", true, false, false);
    SoundEngine::fadeSoundTo(id, 0.0f, 1.0f, false);
    // Half of the one-second fade from 1 to 0 has passed, which gives 0.5; the tolerance absorbs
    // the rounding of five 0.1 steps.
    frames(5, 0.1f);
    EXPECT_NEAR(SoundEngine::getSoundVolume(id), 0.5f, 1e-4f);

    // Starts at the 0.5 reached so far. After 0.25 of its 0.5 seconds it is halfway to 1, so 0.5 +
    // 0.5 * 0.5 = 0.75; a start from 0 would give 0.5 there and a start from 1 would give 1.
    SoundEngine::fadeSoundTo(id, 1.0f, 0.5f, false);
    // Checked before another frame runs, so the old node must go within the fadeSoundTo call
    // itself; two live fades would both write the volume.
    EXPECT_EQ(sceneChildren(), 1u) << "the earlier fade node is gone";
    frames(2, 0.125f);
    EXPECT_NEAR(SoundEngine::getSoundVolume(id), 0.75f, 1e-4f);
    // Brings the total to 0.625 seconds, past the 0.5 second end, so this also checks that the
    // volume stops at the target and does not overshoot.
    frames(3, 0.125f);
    EXPECT_FLOAT_EQ(SoundEngine::getSoundVolume(id), 1.0f);
    EXPECT_FLOAT_EQ(_audio.effectVolumes.at(id), 1.0f);
    // The ended node is counted after one more frame of zero length. The sound keeps its record
    // because the fade was started without stopping at its end.
    frame(0.0f);
    EXPECT_EQ(sceneChildren(), 0u);
    EXPECT_TRUE(isTracked(id));
}

TEST_F(SoundEngineTest, FadeToTheCurrentVolumeEndsInTheFirstFrame) {
    const int id = SoundEngine::playSound("effect_tornado", true, false, false);
    // Start and target are both 1, so the two seconds are not waited out: a single frame of a
    // sixtieth of a second ends the fade.
    SoundEngine::fadeSoundTo(id, 1.0f, 2.0f, false);
    frame(1.0f / 60.0f);
    EXPECT_EQ(sceneChildren(), 0u);
    EXPECT_FLOAT_EQ(SoundEngine::getSoundVolume(id), 1.0f);
}

TEST_F(SoundEngineTest, StopAtEndFadeStopsTheSoundAtTheEndOrWithTheScene) {
    const int music = SoundEngine::playSound("music_battle", true, true, false);
    SoundEngine::fadeSoundTo(music, 0.0f, 0.3f, true);
    // Four steps make 0.4 seconds for a 0.3 second fade, so rounding in the summed steps cannot
    // leave it just short of its end.
    frames(4, 0.1f);
    EXPECT_FALSE(isTracked(music));
    EXPECT_FALSE(_audio.musicPlaying);

    const int loop = SoundEngine::playSound("effect_frost", true, false, false);
    // Only 0.1 of the 5 seconds pass before the scene is replaced, so the stop seen below cannot
    // come from the fade running out.
    SoundEngine::fadeSoundTo(loop, 0.0f, 5.0f, true);
    frame(0.1f);
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    // Lets the director carry out the scene change before the sound is checked.
    frame(0.1f);
    EXPECT_FALSE(isTracked(loop)) << "the scene change ends the fade and stops its sound";
    EXPECT_EQ(_audio.playingEffects.count(loop), 0u);
}

TEST_F(SoundEngineTest, StopSoundsKeepsOrStopsTheMusic) {
    SoundEngine::playSound("music_menu", true, true, false);
    const int a = SoundEngine::playSound("button", false, false, false);
    const int b = SoundEngine::playSound("effect_frost", true, false, false);
    // With false both the one-shot and the looping effect go, while the music plays on; the later
    // call with true takes the music as well.
    SoundEngine::stopSounds(false);
    EXPECT_FALSE(isTracked(a));
    EXPECT_FALSE(isTracked(b));
    EXPECT_TRUE(_audio.musicPlaying);
    SoundEngine::stopSounds(true);
    EXPECT_TRUE(SoundEngine::getRunningSounds().empty());
    EXPECT_FALSE(_audio.musicPlaying);
}

TEST_F(SoundEngineTest, FinishedSoundsArePurgedAfterTheirLengthAndLoopsAreKept) {
    const int lose = SoundEngine::playSound("level_lose", false, false, false);
    const int loop = SoundEngine::playSound("effect_frost", true, false, false);
    SoundEngine::playSound("button", false, false, true);
    EXPECT_EQ(SoundEngine::getRunningSounds().size(), 2u) << "untracked sounds get no record";

    // No frame runs in this test, so purging must not depend on the director's loop. The losing
    // sound started at 100: after 7 units of the clock it is still kept, after 8 it is gone. The
    // extra untracked plays add no record that could disturb the checks.
    _now = 107;
    SoundEngine::playSound("button", false, false, true);
    EXPECT_TRUE(isTracked(lose));
    _now = 108;
    SoundEngine::playSound("button", false, false, true);
    EXPECT_FALSE(isTracked(lose));
    // Far beyond the length of the loop's file, which shows that a looping record never expires by
    // age.
    _now = 100000;
    SoundEngine::playSound("button", false, false, true);
    EXPECT_TRUE(isTracked(loop));
}

TEST_F(SoundEngineTest, PauseAndResumeReachOnlyTrackedSounds) {
    SoundEngine::playSound("music_menu", true, true, false);
    const int effect = SoundEngine::playSound("effect_frost", true, false, false);
    // Drops the entries of the two play calls, so the list compared below holds only what follows.
    _audio.calls.clear();
    // False leaves the music out, so only the effect is paused; resuming with true reaches the
    // music too, although it was never paused. The three calls with the unknown id must add
    // nothing, since the whole list is compared, order included.
    SoundEngine::pauseSounds(false);
    SoundEngine::resumeSounds(true);
    SoundEngine::pauseSound(12345);
    SoundEngine::stopSound(12345);
    SoundEngine::setSoundVolume(12345, 0.5f);
    const std::string id = std::to_string(effect);
    EXPECT_EQ(_audio.calls,
              (std::vector<std::string>{"pauseEffect " + id, "resumeBackgroundMusic", "resumeEffect " + id}));
    // An unknown id reads as volume 0 and does not fail.
    EXPECT_EQ(SoundEngine::getSoundVolume(12345), 0.0f);
}

}  // namespace
