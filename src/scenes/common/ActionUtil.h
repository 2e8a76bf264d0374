// ActionUtil: the game's recurring animations built from engine actions.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Variant.h"
#include "engine/base/Vec2.h"

namespace engine {
class Action;
class Animation;
class FiniteTimeAction;
class Node;
class Sprite;
}  // namespace engine

namespace vorn {
class Text;
class TweenNode;
}  // namespace vorn

// A static service class: idle motions for decoration, popup show and hide, reward particles, the
// counting number on a label, HUD slides of scene transitions and numbered frame animations. Every
// scene builds these the same way, so they live here once. Lengths are in the layout unit U.
class ActionUtil {
public:
    ActionUtil() = delete;

    // A soft squash and stretch: the two axes between 1 and scale in opposite phase, period duration.
    static engine::Action* bindWobbleAnimation(vorn::TweenNode* node, float duration, float scale);
    // Swings between -angle/2 and +angle/2 degrees, duration each way.
    static engine::Action* bindRotateAnimation(engine::Node* node, float duration, float angle);
    // Swings the popup about its vertical axis; the listed nodes are turned back every frame (key
    // "correctSwing") so that they keep facing the viewer. They must not outlive the popup (the
    // game passes the popup's own descendants).
    static void bindPopupSwingAnimation(engine::Node* popup,
                                        const std::vector<engine::Node*>& counterRotatedNodes, float duration,
                                        float angle);
    // Stops the node's action with the tag, then runs the new one under it.
    static engine::Action* replaceAction(engine::Node* node, int tag, engine::Action* action);
    // count pieces ("ui/coin" or "ui/gem") of the given height fly off position, 0.1 s apart, each
    // removed 0.5 s after its start.
    static void runCoinsOrGemsParticleAnimation(engine::Node* parent, const engine::Vec2& position,
                                                float size, bool flyDown, bool coins, int count);
    // Not run: the caller runs it on the popup.
    static engine::FiniteTimeAction* createPopupShowAnimation(bool show);
    // Counts the label from the number it shows to target (an integer Variant counts in integers,
    // anything else with two decimals), optionally popping its scale; not run.
    static engine::FiniteTimeAction* createDigitRunAction(vorn::Text* label, const engine::Variant& target,
                                                          const std::string& suffix, bool pop,
                                                          float duration);
    // Slides a HUD part offset higher (entering: from there back into place) so that parts started
    // together with their own delay fraction all arrive at 0.3 s.
    static void runSceneTransitionHudComponentAction(engine::Node* node, float offset, float delayFraction,
                                                     bool entering);
    // A slow closed loop around the image's current position, amplitude in U.
    static void runBackgroundHoveringAnimation(engine::Node* image, float amplitude);
    // Frames name_0, name_1, ... up to the first missing one, played once at fps.
    static engine::Animation* loadFrameAnimation(const std::string& name, float fps);
    // One animation per name from the frames prefix_name_0, prefix_name_1, ...
    static std::map<std::string, engine::Animation*> loadFrameAnimations(
        const std::vector<std::string>& names, const std::string& prefix, float fps);

private:
    static engine::Animation* _animationFromFrames(const std::string& framePrefix, float fps);
};
