// The installed audio engine, silent until the host installs a real one.
#include "engine/AudioEngine.h"

#include "engine/NullAudioEngine.h"

namespace engine {

namespace {
AudioEngine* _installed = nullptr;
}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static NullAudioEngine silent;
    return _installed ? _installed : &silent;
}

void AudioEngine::setInstance(AudioEngine* engine) {
    _installed = engine;
}

}  // namespace engine
