// SceneDirectory: the full-screen scenes by name, as the scene transition creates them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace engine {
class Node;
class Scene;
}  // namespace engine

// The transition and the atlas loader only know scene names ("menu", "shop", "battle"); each scene
// class is registered once at launch with what they need of it, so the utilities never include
// the scenes and a scene that is not registered cannot be entered by accident.
class SceneDirectory {
public:
    struct Entry {
        // A new auto-released scene.
        std::function<engine::Scene*()> create;
        // The scene's background without motion, shown over the old scene while the new one loads.
        std::function<engine::Node*()> createAndPlaceBackground;
        // Called on the new scene right after the engine was told to show it (its entry animation).
        std::function<void(engine::Scene*)> onEnteringTransition;
        // Atlases of the scene's own texture group ("graphics/<quality>/<name>_<i>"); 0 for none.
        int numTextures = 0;
    };

    SceneDirectory() = delete;

    // Registers a scene class with static create and createAndPlaceBackground, the member
    // onEnteringTransition and, when it has atlases of its own, the constant NUM_TEXTURES.
    template <class SceneClass>
    static void registerSceneClass(const std::string& name) {
        Entry entry;
        entry.create = [] { return SceneClass::create(); };
        entry.createAndPlaceBackground = [] { return SceneClass::createAndPlaceBackground(); };
        entry.onEnteringTransition = [](engine::Scene* scene) {
            static_cast<SceneClass*>(scene)->onEnteringTransition();
        };
        if constexpr (requires { SceneClass::NUM_TEXTURES; }) entry.numTextures = SceneClass::NUM_TEXTURES;
        registerScene(name, std::move(entry));
    }

    // Replaces an earlier entry of the same name. An entry without create or background is refused.
    static void registerScene(const std::string& name, Entry entry);
    // nullptr for a name nobody registered.
    static const Entry* find(const std::string& name);
    // Forgets every scene (tests register their own).
    static void clear();

private:
    static std::map<std::string, Entry> _entries;
};
