// vorn::TweenNode: a node whose position and scale the engine's tween-by-key action can drive.
#pragma once

#include <string>

#include "engine/ActionTween.h"
#include "engine/Node.h"

namespace vorn {

// The base of the toolkit's text labels and buttons: a plain node that answers the tween action's
// keys "x", "y", "scaleX" and "scaleY", so that one axis can be animated with its own easing.
// Derived classes add keys of their own.
class TweenNode : public engine::Node, public engine::ActionTweenDelegate {
public:
    static TweenNode* create();
    ~TweenNode() override = default;

    bool init() override;
    void updateTweenAction(float value, const std::string& key) override;
};

}  // namespace vorn
