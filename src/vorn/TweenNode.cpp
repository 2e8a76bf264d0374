// vorn::TweenNode: creation and the tween keys for position and scale.
#include "vorn/TweenNode.h"

#include <new>

namespace vorn {

TweenNode* TweenNode::create() {
    auto* node = new (std::nothrow) TweenNode();
    if (node != nullptr && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool TweenNode::init() {
    return Node::init();
}

// Keys must match exactly and others are ignored without a message. Text relies on this: it passes
// each key here first and then handles its own "digits" keys.
void TweenNode::updateTweenAction(float value, const std::string& key) {
    if (key == "x") {
        setPositionX(value);
    } else if (key == "y") {
        setPositionY(value);
    } else if (key == "scaleX") {
        setScaleX(value);
    } else if (key == "scaleY") {
        setScaleY(value);
    }
}

}  // namespace vorn
