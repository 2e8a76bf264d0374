// MemoryHelper: the scene groups' texture atlases and the host's low-memory flag.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}

// The battle and shop atlases are large, so they are loaded one per frame when their scene is
// entered and kept (with one extra reference each) until a scene unloads the other group after the
// host reported low memory, or the game shuts down. A static service class with no instances.
class MemoryHelper {
public:
    // progress: atlas number / (atlas count - 1); finished on the last atlas; newlyLoaded when that
    // atlas was not held for the group yet (so a fully cached group shows no progress).
    using ProgressCallback = std::function<void(float progress, bool finished, bool newlyLoaded)>;

    // Key of the per-frame loader on the running scene.
    static constexpr const char* LOAD_TEXTURES_KEY = "loadTextures";

    MemoryHelper() = delete;

    // Loads the group's atlases ("graphics/<quality>/<group>_<i>.png" and ".plist", i from 1 to the
    // count the scene directory has for the group), one per frame on the running scene, and calls
    // the callback after each. A group without atlases or a missing running scene is refused.
    static void loadSceneTextures(const std::string& group, ProgressCallback callback);
    // Drops the group's textures from the texture cache with their extra references, and the
    // group's sprite frames and frame lists with them, so the memory is really freed.
    static void unloadSceneTextures(const std::string& group);
    // Adds an atlas's frame list to the sprite-frame cache. Without it the atlas's pictures would
    // be blank, so a damaged or missing list ends the run (see engine::Application::failToRun).
    static void addFrameList(const std::string& plist);

    static void setLowMemoryFlag();
    // The flag, cleared by the same call: the first scene that polls it handles the report.
    static bool readLowMemoryFlag();
    // Subscribes setLowMemoryFlag to the host's "lowMemory" event, once per process.
    static void listenToHostLowMemoryEvent();

    // Textures held for the group, in load order (tests and diagnostics).
    static std::vector<engine::Texture2D*> getLoadedTextures(const std::string& group);

private:
    // "graphics/<quality>/<group>_<number>", without extension.
    static std::string _atlasName(const std::string& group, int number);
    static void _loadNextTexture(const std::string& group, int count, const ProgressCallback& callback);

    static std::map<std::string, std::vector<engine::Texture2D*>> _loadedTextures;
    static bool _lowMemoryFlag;
    static int _nextTextureNumber;
    static int _lowMemorySubscription;
};
