// SceneUtil: the scene helpers of the Util namespace (transitions between scenes, button locks).
#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
}

// Reopens Util in the scene toolkit, where these are defined: the calls keep their Util:: spelling,
// and the utilities below the scenes know nothing of them.
namespace Util {

// Name of the target scene's background while a transition shows it over the old scene.
inline constexpr const char* SCENE_TRANSITION_BACKGROUND_NAME = "sceneTransitionBackground";

// The one way between the full-screen scenes: drops every touch and keyboard listener, calls
// preparation, fades the registered scene's background in over the running scene, loads the
// scene's atlases one per frame behind a progress bar and then replaces the scene. An unknown
// scene name, or a call while another transition runs, is logged and changes nothing.
void replaceSceneWithTransition(const std::function<void()>& preparation, const std::string& sceneName);
// True while the running scene shows a transition background.
bool isReplacingScene();
// Locks (or unlocks) every vorn::Button in the subtree, the node itself included, under the id.
void setLockOnAllDescendantButtons(engine::Node* node, bool lock, int id);

}  // namespace Util
