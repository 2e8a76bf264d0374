// RecordingAudioEngine: an audio engine that plays nothing and remembers every call and volume.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/sdl/AudioEngine.h"

// Installed in place of the real engine, so tests of game code see exactly what would be heard.
class RecordingAudioEngine : public engine::AudioEngine {
public:
    // The engine is registered by plain pointer, so this object must outlive any game code that
    // plays sound through it. The destructor passes nullptr, not the engine that was installed
    // before.
    RecordingAudioEngine() { engine::AudioEngine::setInstance(this); }
    ~RecordingAudioEngine() override { engine::AudioEngine::setInstance(nullptr); }
    RecordingAudioEngine(const RecordingAudioEngine&) = delete;
    RecordingAudioEngine& operator=(const RecordingAudioEngine&) = delete;

    // "call argument", e.g. "stopEffect 3", in call order.
    std::vector<std::string> calls;
    // Kept apart from calls, so preloading doesn't disturb a comparison of the call list.
    std::vector<std::string> preloaded;
    // Entries stay after an effect stops, so its last volume can still be checked.
    std::map<int, float> effectVolumes;
    // Nothing really plays, so even an effect without loop stays here until stopEffect or
    // stopAllEffects removes it.
    std::map<int, std::string> playingEffects;
    std::string music;
    bool musicPlaying = false;
    float musicVolume = 1.0f;

    void preloadEffect(const std::string& path) override { preloaded.push_back(path); }
    void unloadEffect(const std::string& path) override { record("unloadEffect", path); }
    int playEffect(const std::string& path, bool loop, float, float, float) override {
        // Ids start at 1 and aren't reused. A first playEffect("a.ogg", true) returns 1 and
        // records "playEffect a.ogg loop".
        const int id = ++_lastId;
        playingEffects[id] = path;
        effectVolumes[id] = 1.0f;
        record("playEffect", path + (loop ? " loop" : ""));
        return id;
    }
    void setEffectVolume(int id, float volume) override {
        effectVolumes[id] = volume;
        // Only the id goes into the record; the volume itself is read from effectVolumes.
        record("setEffectVolume", std::to_string(id));
    }
    float getEffectVolume(int id) const override {
        const auto it = effectVolumes.find(id);
        return it == effectVolumes.end() ? 0.0f : it->second;
    }
    bool isEffectPlaying(int id) const override { return playingEffects.count(id) > 0; }
    // Pausing is only recorded: the effect stays in playingEffects, so isEffectPlaying still says
    // true.
    void pauseEffect(int id) override { record("pauseEffect", std::to_string(id)); }
    void resumeEffect(int id) override { record("resumeEffect", std::to_string(id)); }
    void stopEffect(int id) override {
        playingEffects.erase(id);
        record("stopEffect", std::to_string(id));
    }
    void pauseAllEffects() override { record("pauseAllEffects", ""); }
    void resumeAllEffects() override { record("resumeAllEffects", ""); }
    void stopAllEffects() override {
        playingEffects.clear();
        record("stopAllEffects", "");
    }
    void playBackgroundMusic(const std::string& path, bool loop) override {
        music = path;
        musicPlaying = true;
        record("playBackgroundMusic", path + (loop ? " loop" : ""));
    }
    void stopBackgroundMusic(bool releaseData) override {
        // The path in music is kept, so a test can still see what played last.
        musicPlaying = false;
        record("stopBackgroundMusic", releaseData ? "release" : "keep");
    }
    void pauseBackgroundMusic() override { record("pauseBackgroundMusic", ""); }
    void resumeBackgroundMusic() override { record("resumeBackgroundMusic", ""); }
    bool isBackgroundMusicPlaying() const override { return musicPlaying; }
    // Leaves no entry in calls; a test looks at musicVolume instead.
    void setBackgroundMusicVolume(float volume) override { musicVolume = volume; }
    float getBackgroundMusicVolume() const override { return musicVolume; }
    void end() override { record("end", ""); }
    void setBusVolumes(float music, float effects) override {
        // std::to_string writes six decimals, so 0.5 and 1 are recorded as "setBusVolumes 0.500000
        // 1.000000".
        record("setBusVolumes", std::to_string(music) + " " + std::to_string(effects));
    }

private:
    void record(const std::string& call, const std::string& argument) {
        // Without an argument the entry is the bare call name, with no trailing space.
        calls.push_back(argument.empty() ? call : call + " " + argument);
    }

    int _lastId = 0;
};
