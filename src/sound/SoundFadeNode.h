// SoundFadeNode: the plain node that carries a sound fade on the running scene.
#pragma once

#include <functional>

#include "engine/Node.h"

// A fade lives on the running scene so that it ends with the scene; the exit callback tells the
// sound engine when the node leaves it, at the end of the fade or with the scene.
class SoundFadeNode : public engine::Node {
public:
    static SoundFadeNode* create(std::function<void(SoundFadeNode*)> onExitCallback);

    void onExit() override;

private:
    std::function<void(SoundFadeNode*)> _onExitCallback;
};
