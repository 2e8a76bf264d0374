// An audio engine that plays nothing, for machines without sound and for tools.
#pragma once

#include "engine/AudioEngine.h"

namespace engine {

// Keeps the game's sound calls harmless when no device is wanted or available.
class NullAudioEngine : public AudioEngine {
public:
    void preloadEffect(const std::string&) override {}
    void unloadEffect(const std::string&) override {}
    int playEffect(const std::string&, bool, float, float, float) override { return 0; }
    void setEffectVolume(int, float) override {}
    float getEffectVolume(int) const override { return 0.0f; }
    bool isEffectPlaying(int) const override { return false; }
    void pauseEffect(int) override {}
    void resumeEffect(int) override {}
    void stopEffect(int) override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void stopAllEffects() override {}
    void playBackgroundMusic(const std::string&, bool) override {}
    void stopBackgroundMusic(bool) override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    bool isBackgroundMusicPlaying() const override { return false; }
    void setBackgroundMusicVolume(float) override {}
    float getBackgroundMusicVolume() const override { return 0.0f; }
    void end() override {}
};

}  // namespace engine
