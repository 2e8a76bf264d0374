// SoundEngine: the game's effects and music, with tracking, volumes, fades and the mute settings.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Variant.h"

namespace engine {
class Node;
}

// A static service class: every sound goes through it so that pausing, muting and fading can
// reach all of them, and only _soundBridge talks to the engine's audio engine.
class SoundEngine {
public:
    static constexpr int DEFAULT_MUSIC_ID = -1;

    // One tracked sound.
    struct SoundData {
        int id = 0;
        float volume = 1.0f;
        bool muted = false;
        bool isMusic = false;
        int startTime = 0;
        // Seconds from the tables; -1 for looping sounds, which never expire.
        int length = -1;
        engine::Node* fadeNode = nullptr;
    };

    SoundEngine() = delete;

    static void init();
    static void deinit();

    static int playSound(const std::string& name, bool loop, bool music, bool untracked);
    static void stopSound(int id);
    static void stopSounds(bool all);
    static void pauseSound(int id);
    static void resumeSound(int id);
    static void pauseSounds(bool all);
    static void resumeSounds(bool all);

    static void setSoundVolume(int id, float volume);
    static float getSoundVolume(int id);
    static void fadeSoundTo(int id, float targetVolume, float duration, bool stopAtEnd);

    static void muteSounds();
    static void unmuteSounds();
    static void muteMusic();
    static void unmuteMusic();
    static bool areSoundsMute();
    static bool isMusicMute();

    static int getRunningMusicId() { return _runningMusicId; }
    static const std::string& getRunningMusicFile() { return _runningMusicFile; }

    static const std::vector<SoundData>& getRunningSounds() { return _runningSounds; }
    static const std::map<std::string, int>& getSoundDurations() { return SOUND_DURATIONS; }
    static const std::map<std::string, int>& getMusicDurations() { return MUSIC_DURATIONS; }

    // Wall-clock seconds used to expire finished sounds; tests replace it, nullptr restores time().
    static void setClock(std::function<int()> clock);

private:
    static int _soundBridge(const std::string& command, const engine::Variant& a = {},
                            const engine::Variant& b = {}, const engine::Variant& c = {});
    static SoundData* _findRecord(int id);
    static void _purgeExpired(int now);
    static void _setMuted(bool music, bool muted);
    static void _stepFade(int id, float start, float target, float duration, float dt, engine::Node* node);
    static int _now();

    static const std::map<std::string, int> SOUND_DURATIONS;
    static const std::map<std::string, int> MUSIC_DURATIONS;
    static std::vector<SoundData> _runningSounds;
    static int _runningMusicId;
    static std::string _runningMusicFile;
    static std::function<int()> _clock;
};
