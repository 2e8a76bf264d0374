// The audio engine on SDL2_mixer.
#include "engine/sdl/SdlAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/MissingLookups.h"

namespace engine {

namespace {

// Plays effects and music through SDL_mixer, and turns into quiet no-ops when no audio device
// opens. A play call looks the path up in the chunk cache, decodes it on a miss, takes an idle
// channel and hands back an id; later calls turn that id back into a channel. Levels pass through
// a bus gain and the player's bus volume before they become mixer steps, and a post-mix callback
// limits the sum. The constructor must have opened the device for anything to sound, and end()
// tears it down in an order that keeps the callback and the channels off freed data.
int _mixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Callers take an empty string as "no such file"; the miss is logged and counted here, so they
// need not do so again.
std::string _resolve(const std::string& path) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() || !FileUtils::getInstance()->isFileExist(full)) {
        log("audio: file not found: %s", path.c_str());
        MissingLookups::count(MissingLookups::Kind::SOUND);
        return {};
    }
    return full;
}

}  // namespace

// Each failure returns early with _open false and the channel vectors empty, which is the state
// the other methods test before they touch the mixer.
SdlAudioEngine::SdlAudioEngine() {
    // The subsystem is started only if nobody else did, and _ownsAudioSubsystem records that, so
    // end() does not shut down audio that belongs to other code.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log("audio: no audio subsystem (%s); playing silently", SDL_GetError());
            return;
        }
        _ownsAudioSubsystem = true;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: no audio device (%s); playing silently", Mix_GetError());
        return;
    }
    _open = true;
    int rate = MIX_DEFAULT_FREQUENCY, channelCount = 2;
    Uint16 format = MIX_DEFAULT_FORMAT;
    // The device may settle on another rate, format or channel count than was asked for, so the
    // limiter is built from what was really opened.
    Mix_QuerySpec(&rate, &format, &channelCount);
    // _limit reads the stream as native 16-bit samples; in another format that cast would garble
    // the sound.
    if (format == AUDIO_S16SYS) {
        _limiter = std::make_unique<PeakLimiter>(LIMITER_CEILING, LIMITER_RELEASE_SECONDS, rate);
        _limiterChannels = channelCount;
        // The limiter and its channel count are set before this call because the audio thread may
        // run the callback as soon as it is registered.
        Mix_SetPostMix(&SdlAudioEngine::_limit, this);
    } else {
        log("audio: the device takes format %#x; the mix goes without its limiter", format);
    }
    const int channels = Mix_AllocateChannels(INITIAL_CHANNELS);
    // Both vectors are indexed by mixer channel, so they take their size from the count the mixer
    // granted, not the one requested.
    _channelIds.assign(static_cast<size_t>(channels), 0);
    _channelVolumes.assign(static_cast<size_t>(channels), 1.0f);
}

SdlAudioEngine::~SdlAudioEngine() {
    end();
}

Mix_Chunk* SdlAudioEngine::_chunk(const std::string& path) {
    auto found = _chunks.find(path);
    if (found != _chunks.end()) return found->second;
    // A file that failed once stays null, so a missing sound is logged once, not at every play.
    Mix_Chunk*& chunk = _chunks[path];
    const std::string full = _resolve(path);
    if (full.empty()) return nullptr;
    // chunk refers to the map entry, so this assignment also fills the cache; a failed load leaves
    // the entry null.
    chunk = Mix_LoadWAV(full.c_str());
    if (!chunk) {
        log("audio: cannot load %s: %s", path.c_str(), Mix_GetError());
        MissingLookups::count(MissingLookups::Kind::SOUND);
    }
    return chunk;
}

// Only a failed look-up is stored, as null, which makes a later play return 0 without searching
// again. A file that exists leaves no entry, so the first play still decodes it.
void SdlAudioEngine::preloadEffect(const std::string& path) {
    // Decoding every effect up front took most of the start-up and kept all of them in memory;
    // an effect decodes in a few milliseconds, so it is decoded when first played. A missing file
    // is still found (and reported once) here.
    if (_open && !_chunks.count(path) && _resolve(path).empty()) _chunks[path] = nullptr;
}

size_t SdlAudioEngine::getDecodedEffectCount() const {
    return static_cast<size_t>(std::count_if(_chunks.begin(), _chunks.end(),
                                             [](const auto& entry) { return entry.second != nullptr; }));
}

void SdlAudioEngine::unloadEffect(const std::string& path) {
    auto found = _chunks.find(path);
    if (found == _chunks.end()) return;
    // A null entry records an earlier failure. Dropping it lets the next play or preload look for
    // the file afresh.
    if (!found->second) {
        _chunks.erase(found);
        return;
    }
    // A chunk must not be freed while a channel still plays it.
    for (size_t channel = 0; channel < _channelIds.size(); ++channel) {
        if (Mix_GetChunk(static_cast<int>(channel)) == found->second)
            Mix_HaltChannel(static_cast<int>(channel));
    }
    Mix_FreeChunk(found->second);
    _chunks.erase(found);
}

// Returns the lowest idle channel. When all are busy the pool doubles, 16 to 32 to 64 to 128, and
// the first new channel has the old count as its index: with 0 to 15 busy, the result is 16. It
// gives -1 at the limit or if the mixer grants no more.
int SdlAudioEngine::_freeChannel() {
    for (size_t channel = 0; channel < _channelIds.size(); ++channel) {
        if (!Mix_Playing(static_cast<int>(channel))) return static_cast<int>(channel);
    }
    const int count = static_cast<int>(_channelIds.size());
    if (count >= MAX_CHANNELS) return -1;
    const int grown = Mix_AllocateChannels(std::min(count * 2, MAX_CHANNELS));
    _channelIds.resize(static_cast<size_t>(grown), 0);
    _channelVolumes.resize(static_cast<size_t>(grown), 1.0f);
    return grown > count ? count : -1;
}

// Returns a positive id, or 0 when nothing was started; the other calls ignore an id of 0.
int SdlAudioEngine::playEffect(const std::string& path, bool loop, float, float pan, float gain) {
    if (!_open) return 0;
    Mix_Chunk* chunk = _chunk(path);
    if (!chunk) return 0;
    const int channel = _freeChannel();
    if (channel < 0) {
        log("audio: all %d channels busy, %s not played", MAX_CHANNELS, path.c_str());
        return 0;
    }
    Mix_Volume(channel, _effectMixVolume(gain));
    const float side = std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the far side: pan 0.5 gives left 127 and right 255, and pan 0 leaves
    // both at 255.
    Mix_SetPanning(channel, static_cast<Uint8>(255 * std::min(1.0f, 1.0f - side)),
                   static_cast<Uint8>(255 * std::min(1.0f, 1.0f + side)));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        log("audio: cannot play %s: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    const int id = _nextId++;
    _channelIds[static_cast<size_t>(channel)] = id;
    _channelVolumes[static_cast<size_t>(channel)] = std::clamp(gain, 0.0f, 1.0f);
    return id;
}

// An effect that has ended gives -1 even while its id is still in the slot. A paused one still
// counts as playing for the mixer, so it can be resumed. Ids of 0 or less are refused first, since
// 0 marks unused slots.
int SdlAudioEngine::_channelOf(int id) const {
    if (!_open || id <= 0) return -1;
    for (size_t channel = 0; channel < _channelIds.size(); ++channel) {
        if (_channelIds[channel] == id)
            return Mix_Playing(static_cast<int>(channel)) ? static_cast<int>(channel) : -1;
    }
    return -1;
}

void SdlAudioEngine::setEffectVolume(int id, float volume) {
    const int channel = _channelOf(id);
    if (channel < 0) return;
    // The level is stored without bus gains, so getEffectVolume returns what was set and
    // setBusVolumes can work from it again.
    _channelVolumes[static_cast<size_t>(channel)] = std::clamp(volume, 0.0f, 1.0f);
    Mix_Volume(channel, _effectMixVolume(volume));
}

float SdlAudioEngine::getEffectVolume(int id) const {
    const int channel = _channelOf(id);
    return channel < 0 ? 0.0f : _channelVolumes[static_cast<size_t>(channel)];
}

bool SdlAudioEngine::isEffectPlaying(int id) const {
    return _channelOf(id) >= 0;
}

void SdlAudioEngine::pauseEffect(int id) {
    const int channel = _channelOf(id);
    if (channel >= 0) Mix_Pause(channel);
}

void SdlAudioEngine::resumeEffect(int id) {
    const int channel = _channelOf(id);
    if (channel >= 0) Mix_Resume(channel);
}

void SdlAudioEngine::stopEffect(int id) {
    const int channel = _channelOf(id);
    if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlAudioEngine::pauseAllEffects() {
    // Channel -1 addresses all channels at once in SDL_mixer.
    if (_open) Mix_Pause(-1);
}

void SdlAudioEngine::resumeAllEffects() {
    if (_open) Mix_Resume(-1);
}

void SdlAudioEngine::stopAllEffects() {
    if (_open) Mix_HaltChannel(-1);
}

void SdlAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    if (!_open) return;
    // The same path skips the load and just starts again. For another path the old music is
    // released first, so a file that fails to load leaves silence, and the next call tries it
    // again.
    if (!_music || path != _musicPath) {
        stopBackgroundMusic(true);
        const std::string full = _resolve(path);
        if (full.empty()) return;
        _music = Mix_LoadMUS(full.c_str());
        if (!_music) {
            log("audio: cannot load music %s: %s", path.c_str(), Mix_GetError());
            MissingLookups::count(MissingLookups::Kind::SOUND);
            return;
        }
        _musicPath = path;
    }
    Mix_VolumeMusic(_musicMixVolume(_musicVolume));
    // Mix_PlayMusic counts plays, so 1 means once, while Mix_PlayChannel counts repeats and takes
    // 0 for that.
    if (Mix_PlayMusic(_music, loop ? -1 : 1) != 0)
        log("audio: cannot play music %s: %s", path.c_str(), Mix_GetError());
}

// Without releaseData the loaded music stays, and playing the same path again needs no load.
void SdlAudioEngine::stopBackgroundMusic(bool releaseData) {
    if (!_open) return;
    Mix_HaltMusic();
    if (releaseData && _music) {
        Mix_FreeMusic(_music);
        _music = nullptr;
        _musicPath.clear();
    }
}

void SdlAudioEngine::pauseBackgroundMusic() {
    if (_open) Mix_PauseMusic();
}

void SdlAudioEngine::resumeBackgroundMusic() {
    if (_open) Mix_ResumeMusic();
}

bool SdlAudioEngine::isBackgroundMusicPlaying() const {
    // The mixer reports paused music as playing, hence the second test.
    return _open && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudioEngine::setBackgroundMusicVolume(float volume) {
    // Kept even without a device; the getter returns this level, without the bus gains.
    _musicVolume = std::clamp(volume, 0.0f, 1.0f);
    if (_open) Mix_VolumeMusic(_musicMixVolume(_musicVolume));
}

float SdlAudioEngine::getBackgroundMusicVolume() const {
    return _musicVolume;
}

// At full level and full bus, 0.25 * 128 gives mixer step 32; the music's 0.7 gives 89.6, rounded
// to 90.
int SdlAudioEngine::_effectMixVolume(float volume) const {
    return _mixVolume(std::clamp(volume, 0.0f, 1.0f) * EFFECT_BUS_GAIN * _effectBusVolume);
}

int SdlAudioEngine::_musicMixVolume(float volume) const {
    return _mixVolume(std::clamp(volume, 0.0f, 1.0f) * MUSIC_BUS_GAIN * _musicBusVolume);
}

// Recomputes from the stored levels rather than from the mixer's current ones, so repeated changes
// do not compound.
void SdlAudioEngine::setBusVolumes(float music, float effects) {
    _musicBusVolume = std::clamp(music, 0.0f, 1.0f);
    _effectBusVolume = std::clamp(effects, 0.0f, 1.0f);
    if (!_open) return;
    Mix_VolumeMusic(_musicMixVolume(_musicVolume));
    for (size_t channel = 0; channel < _channelVolumes.size(); ++channel)
        Mix_Volume(static_cast<int>(channel), _effectMixVolume(_channelVolumes[channel]));
}

// Called by the mixer on its audio thread with the finished mix. A frame is one sample per
// channel, so 4096 bytes of stereo are 1024 frames.
void SdlAudioEngine::_limit(void* engine, uint8_t* stream, int bytes) {
    auto* self = static_cast<SdlAudioEngine*>(engine);
    const size_t frames =
        static_cast<size_t>(bytes) / (sizeof(int16_t) * static_cast<size_t>(self->_limiterChannels));
    self->_limiter->process(reinterpret_cast<int16_t*>(stream), frames, self->_limiterChannels);
}

void SdlAudioEngine::end() {
    if (_open) {
        // The callback goes first because it uses this object; then the channels are halted, so
        // that no chunk is freed while it plays.
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        stopBackgroundMusic(true);
        for (auto& [path, chunk] : _chunks) Mix_FreeChunk(chunk);
        _chunks.clear();
        _channelIds.clear();
        _channelVolumes.clear();
        Mix_CloseAudio();
        Mix_Quit();
        _open = false;
    }
    // Tested apart from _open, since the subsystem may have started although the device failed to
    // open. Both flags are cleared, so the destructor can call end() again after an explicit call.
    if (_ownsAudioSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _ownsAudioSubsystem = false;
    }
}

}  // namespace engine
