// The engine's simple audio interface: effects with ids and one background-music channel.
#pragma once

#include <string>

namespace engine {

// Game code plays sounds through this interface so that tests can record the calls and machines
// without a sound device run silently. Paths are resource paths ("sfx/button.ogg"), resolved
// through FileUtils. Volumes are 0..1. Effect ids are positive; 0 means nothing was started.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // pitch is accepted for the common call shape; effects always play at their recorded pitch.
    virtual int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                           float gain = 1.0f) = 0;
    virtual void setEffectVolume(int id, float volume) = 0;
    virtual float getEffectVolume(int id) const = 0;  // 0 for ids that are not playing
    virtual bool isEffectPlaying(int id) const = 0;   // true while playing or paused
    virtual void pauseEffect(int id) = 0;
    virtual void resumeEffect(int id) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;

    virtual void playBackgroundMusic(const std::string& path, bool loop = true) = 0;
    virtual void stopBackgroundMusic(bool releaseData = false) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;

    // Stops everything and releases the device; later calls do nothing.
    virtual void end() = 0;
    // The player's own levels for the music and for the effects (0 to 1), on top of the mix.
    virtual void setBusVolumes(float /*music*/, float /*effects*/) {}

    // The installed engine; a silent one until the host (or a test) installs another.
    static AudioEngine* getInstance();
    // The caller keeps the engine alive while installed; nullptr returns to the silent one.
    static void setInstance(AudioEngine* engine);
};

}  // namespace engine
