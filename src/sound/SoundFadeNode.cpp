// The fade carrier's exit notification.
#include "sound/SoundFadeNode.h"

#include <new>

SoundFadeNode* SoundFadeNode::create(std::function<void(SoundFadeNode*)> onExitCallback) {
    auto* node = new (std::nothrow) SoundFadeNode();
    if (node && node->init()) {
        node->_onExitCallback = std::move(onExitCallback);
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

void SoundFadeNode::onExit() {
    engine::Node::onExit();
    if (_onExitCallback) {
        // Moved out first: the callback may stop the sound, which must not run it a second time.
        auto callback = std::move(_onExitCallback);
        _onExitCallback = nullptr;
        callback(this);
    }
}
