// Tracking, volumes, mute settings and fades of the game's sounds.
#include "sound/SoundEngine.h"

#include <algorithm>
#include <ctime>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/sdl/AudioEngine.h"
#include "sound/SoundFadeNode.h"
#include "vorn/storage/Storage.h"

namespace {

// Starts sounds through the audio engine and keeps a record of each tracked one, which the later
// calls find by id. Calls with an id that has no record do nothing. The volume asked for stays in
// the record while the mute settings live in storage, so unmuting can restore it. A fade is a node
// on the running scene that changes the volume step by step and reports back when it leaves the
// scene. Both directions of that link go through the record list, so code that removes a fade node
// must expect the list to change.
const char* const SOUNDS_MUTE_KEY = "sounds_mute";
const char* const MUSIC_MUTE_KEY = "music_mute";
const char* const FADE_KEY = "soundFadeTo";

std::string soundPath(const std::string& name) {
    return "sfx/" + name + ".ogg";
}

}  // namespace

// Pointers from _findRecord point into this vector, so adding or erasing a record makes them
// invalid.
std::vector<SoundEngine::SoundData> SoundEngine::_runningSounds;
int SoundEngine::_runningMusicId = SoundEngine::DEFAULT_MUSIC_ID;
std::string SoundEngine::_runningMusicFile;
std::function<int()> SoundEngine::_clock;

void SoundEngine::init() {
    _soundBridge("init");
}

void SoundEngine::deinit() {
    _runningSounds.clear();
    _soundBridge("deinit");
}

int SoundEngine::playSound(const std::string& name, bool loop, bool music, bool untracked) {
    const int now = _now();
    // Finished sounds are dropped only here, when the next sound is played.
    _purgeExpired(now);

    const int id = _soundBridge("play", name, music, loop);
    const bool muted = music ? isMusicMute() : areSoundsMute();
    if (muted) {
        // A muted sound is still started, only silently, so a tracked one can be heard from its
        // current position once unmuted.
        _soundBridge("setVolume", id, 0.0f);
    }
    if (!untracked) {
        int length = -1;
        if (!loop) {
            const auto& table = music ? MUSIC_DURATIONS : SOUND_DURATIONS;
            const auto it = table.find(name);
            // A name without a table entry gets length 0, so its record goes at the first purge
            // that sees a later second.
            length = it == table.end() ? 0 : it->second;
        }
        _runningSounds.push_back(SoundData{id, 1.0f, muted, music, now, length, nullptr});
    }
    if (music) {
        _runningMusicId = id;
        _runningMusicFile = name;
    }
    return id;
}

void SoundEngine::stopSound(int id) {
    SoundData* record = _findRecord(id);
    if (!record) {
        return;
    }
    _soundBridge("stop", id);
    if (engine::Node* fadeNode = record->fadeNode) {
        // Cleared before the removal, because removing the node runs its exit callback, which
        // compares this pointer with itself.
        record->fadeNode = nullptr;
        fadeNode->removeFromParent();
    }
    // Looked up again: removing the fade node may have changed the list.
    _runningSounds.erase(std::remove_if(_runningSounds.begin(), _runningSounds.end(),
                                        [id](const SoundData& data) { return data.id == id; }),
                         _runningSounds.end());
}

void SoundEngine::stopSounds(bool all) {
    // Runs backwards so that erasing a record does not shift those still to be visited.
    for (size_t i = _runningSounds.size(); i-- > 0;) {
        if (all || !_runningSounds[i].isMusic) {
            _soundBridge("stop", _runningSounds[i].id);
            _runningSounds.erase(_runningSounds.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void SoundEngine::pauseSound(int id) {
    if (_findRecord(id)) {
        _soundBridge("pause", id);
    }
}

void SoundEngine::resumeSound(int id) {
    if (_findRecord(id)) {
        _soundBridge("resume", id);
    }
}

void SoundEngine::pauseSounds(bool all) {
    for (const SoundData& data : _runningSounds) {
        if (all || !data.isMusic) {
            _soundBridge("pause", data.id);
        }
    }
}

void SoundEngine::resumeSounds(bool all) {
    for (const SoundData& data : _runningSounds) {
        if (all || !data.isMusic) {
            _soundBridge("resume", data.id);
        }
    }
}

void SoundEngine::setSoundVolume(int id, float volume) {
    SoundData* record = _findRecord(id);
    if (!record) {
        return;
    }
    record->volume = volume;
    // A volume set while muted takes effect when the sound is unmuted.
    const bool muted = record->isMusic ? isMusicMute() : areSoundsMute();
    if (!muted) {
        _soundBridge("setVolume", id, volume);
    }
}

float SoundEngine::getSoundVolume(int id) {
    const SoundData* record = _findRecord(id);
    // An unknown id gives 0, the same as a silent sound.
    return record ? record->volume : 0.0f;
}

void SoundEngine::fadeSoundTo(int id, float targetVolume, float duration, bool stopAtEnd) {
    SoundData* record = _findRecord(id);
    if (!record) {
        return;
    }
    if (engine::Node* earlier = record->fadeNode) {
        record->fadeNode = nullptr;
        earlier->removeFromParent();
        // The removal ran the earlier node's exit callback, so the old pointer can no longer be
        // relied on.
        record = _findRecord(id);
        if (!record) {
            return;
        }
    }
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        return;
    }

    SoundFadeNode* node = SoundFadeNode::create([id, stopAtEnd](SoundFadeNode* exiting) {
        if (stopAtEnd) {
            // Runs at the end of the fade and also when the scene goes first, so the sound does
            // not play on after an interrupted fade-out.
            stopSound(id);
        } else if (SoundData* data = _findRecord(id); data && data->fadeNode == exiting) {
            // Only the node still named in the record clears it; a node already replaced must not
            // wipe its successor's entry.
            data->fadeNode = nullptr;
        }
    });
    scene->addChild(node);
    const float start = record->volume;
    node->schedule([id, start, targetVolume, duration,
                    node](float dt) { _stepFade(id, start, targetVolume, duration, dt, node); },
                   0.0f, FADE_KEY);
    if (!stopAtEnd) {
        // A fade that stops the sound is not recorded: its exit callback calls stopSound, which
        // would otherwise remove the node that is just leaving.
        record->fadeNode = node;
    }
}

// Each step adds its share of the whole change to the current volume. From 1 to 0 in 2 seconds, a
// dt of 0.5 takes off 0.25, so the fade arrives at the fourth such step.
void SoundEngine::_stepFade(int id, float start, float target, float duration, float dt, engine::Node* node) {
    // A zero duration would divide by zero; such a fade simply arrives at once.
    const float v = duration > 0.0f ? getSoundVolume(id) + (target - start) * dt / duration : target;
    // The direction decides which side counts as arrived; equal start and target fall under the
    // second case and finish at the first step.
    const bool arrived = (start < target && v >= target) || (start >= target && v <= target);
    if (!arrived) {
        setSoundVolume(id, v);
        return;
    }
    // The last step may overshoot, so the exact target is set.
    setSoundVolume(id, target);
    if (SoundData* record = _findRecord(id); record && record->fadeNode == node) {
        record->fadeNode = nullptr;
    }
    // Kept alive until the end of the frame: this runs inside the node's own scheduled callback.
    node->retain();
    // Leaving the scene triggers the exit callback, which stops the sound if the fade was asked
    // to.
    node->removeFromParent();
    node->autorelease();
}

void SoundEngine::muteSounds() {
    _setMuted(false, true);
}
void SoundEngine::unmuteSounds() {
    _setMuted(false, false);
}
void SoundEngine::muteMusic() {
    _setMuted(true, true);
}
void SoundEngine::unmuteMusic() {
    _setMuted(true, false);
}

bool SoundEngine::areSoundsMute() {
    return vorn::Storage::read(SOUNDS_MUTE_KEY, false).asBool();
}
bool SoundEngine::isMusicMute() {
    return vorn::Storage::read(MUSIC_MUTE_KEY, false).asBool();
}

void SoundEngine::setClock(std::function<int()> clock) {
    _clock = std::move(clock);
}

void SoundEngine::_setMuted(bool music, bool muted) {
    for (SoundData& data : _runningSounds) {
        if (data.isMusic == music) {
            data.muted = muted;
            // Goes straight to the bridge, as setSoundVolume would overwrite the stored volume. A
            // sound at 0.4 is muted to 0 and returns to 0.4.
            _soundBridge("setVolume", data.id, muted ? 0.0f : data.volume);
        }
    }
    // Written even when no sound is running, since playSound reads the setting for new ones.
    vorn::Storage::write(music ? MUSIC_MUTE_KEY : SOUNDS_MUTE_KEY, muted);
}

SoundEngine::SoundData* SoundEngine::_findRecord(int id) {
    const auto it = std::find_if(_runningSounds.begin(), _runningSounds.end(),
                                 [id](const SoundData& data) { return data.id == id; });
    return it == _runningSounds.end() ? nullptr : &*it;
}

void SoundEngine::_purgeExpired(int now) {
    for (size_t i = _runningSounds.size(); i-- > 0;) {
        const SoundData& data = _runningSounds[i];
        // A sound of length 3 started at second 100 is kept through 103 and dropped at 104. Only
        // the record goes; nothing is stopped.
        if (data.length != -1 && data.length < now - data.startTime) {
            _runningSounds.erase(_runningSounds.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

int SoundEngine::_now() {
    return _clock ? _clock() : static_cast<int>(std::time(nullptr));
}

// The arguments depend on the command: "play" takes name, music and loop, the others an id and,
// for "setVolume", the volume. "play" returns the new sound's id, the other known commands 0 and
// an unknown one 1.
int SoundEngine::_soundBridge(const std::string& command, const engine::Variant& a, const engine::Variant& b,
                              const engine::Variant& c) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    if (command == "init") {
        for (const auto& [name, length] : SOUND_DURATIONS) {
            audio->preloadEffect(soundPath(name));
        }
        return 0;
    }
    if (command == "deinit") {
        audio->stopAllEffects();
        audio->stopBackgroundMusic(true);
        audio->end();
        return 0;
    }
    if (command == "play") {
        if (b.asBool()) {
            audio->playBackgroundMusic(soundPath(a.asString()), c.asBool());
            // The music volume belongs to the player, not to a track, so a level left by a mute or
            // fade is reset. playSound silences it again afterwards if music is muted.
            audio->setBackgroundMusicVolume(1.0f);
            return DEFAULT_MUSIC_ID;
        }
        return audio->playEffect(soundPath(a.asString()), c.asBool(), 1.0f, 0.0f, 1.0f);
    }
    const int id = a.asInt();
    // Music is told from effects by its fixed id alone, without looking at the records.
    const bool isMusic = id == DEFAULT_MUSIC_ID;
    if (command == "pause") {
        isMusic ? audio->pauseBackgroundMusic() : audio->pauseEffect(id);
        return 0;
    }
    if (command == "resume") {
        isMusic ? audio->resumeBackgroundMusic() : audio->resumeEffect(id);
        return 0;
    }
    if (command == "stop") {
        isMusic ? audio->stopBackgroundMusic(false) : audio->stopEffect(id);
        return 0;
    }
    if (command == "setVolume") {
        isMusic ? audio->setBackgroundMusicVolume(b.asFloat()) : audio->setEffectVolume(id, b.asFloat());
        return 0;
    }
    return 1;
}
