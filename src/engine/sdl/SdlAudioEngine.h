// The audio engine on SDL2_mixer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdl/AudioEngine.h"
#include "engine/sdl/PeakLimiter.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// Effects are mixer chunks on mixer channels; an effect id stays bound to its channel until the
// channel is reused, so stale ids never touch a newer sound. A missing device or file is logged
// once and the calls become silent. Effects are decoded when first played and kept until unloaded.
//
// The mix: every sound file is levelled near full scale (the music loops by their whole length, an
// effect by its loudest moment), so played as they are, a few at once clip. Music and effects each
// go through a bus with headroom, the effects a little under the music, and a limiter on the sum
// catches what is left just under full scale.
class SdlAudioEngine : public AudioEngine {
public:
    static constexpr int INITIAL_CHANNELS = 16;
    static constexpr int MAX_CHANNELS = 128;
    static constexpr float MUSIC_BUS_GAIN = 0.7f;    // -3 dB
    static constexpr float EFFECT_BUS_GAIN = 0.25f;  // -12 dB
    static constexpr float LIMITER_CEILING = 0.89f;  // -1 dBFS
    static constexpr float LIMITER_RELEASE_SECONDS = 0.25f;

    SdlAudioEngine();
    ~SdlAudioEngine() override;
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    bool isAvailable() const { return _open; }
    // Effects decoded and held: the ones played so far (preloading only checks that the file is there).
    size_t getDecodedEffectCount() const;

    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f) override;
    void setEffectVolume(int id, float volume) override;
    float getEffectVolume(int id) const override;
    bool isEffectPlaying(int id) const override;
    void pauseEffect(int id) override;
    void resumeEffect(int id) override;
    void stopEffect(int id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;

    void playBackgroundMusic(const std::string& path, bool loop = true) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override;

    void end() override;
    // The player's own levels for the music and for the effects (0 to 1), on top of the mix.
    void setBusVolumes(float music, float effects) override;

private:
    Mix_Chunk* _chunk(const std::string& path);
    int _channelOf(int id) const;
    int _freeChannel();
    // Mixer volume of an effect channel and of the music, with the buses' gains.
    int _effectMixVolume(float volume) const;
    int _musicMixVolume(float volume) const;
    static void _limit(void* engine, uint8_t* stream, int bytes);

    std::unique_ptr<PeakLimiter> _limiter;
    float _musicBusVolume = 1.0f;
    float _effectBusVolume = 1.0f;
    int _limiterChannels = 2;
    bool _open = false;
    bool _ownsAudioSubsystem = false;
    int _nextId = 1;
    std::map<std::string, Mix_Chunk*> _chunks;
    std::vector<int> _channelIds;  // effect id per mixer channel, 0 when unused
    std::vector<float> _channelVolumes;
    Mix_Music* _music = nullptr;
    std::string _musicPath;
    float _musicVolume = 1.0f;
};

}  // namespace engine
