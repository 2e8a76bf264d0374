// SceneDirectory: registration and look-up of the full-screen scenes.
#include "scenes/common/SceneDirectory.h"

#include "engine/base/Log.h"

// Keeps the scene entries in one shared map, filled by registration and read by name, so a scene
// must be registered before it is looked up.
std::map<std::string, SceneDirectory::Entry> SceneDirectory::_entries;

void SceneDirectory::registerScene(const std::string& name, Entry entry) {
    if (!entry.create || !entry.createAndPlaceBackground || entry.numTextures < 0) {
        engine::log(
            "SceneDirectory: scene %s is incomplete (create, background, atlas count), not registered",
            name.c_str());
        return;
    }
    _entries[name] = std::move(entry);
}

const SceneDirectory::Entry* SceneDirectory::find(const std::string& name) {
    const auto it = _entries.find(name);
    // The pointer leads into the map: later registrations leave it valid, but clear does not.
    return it == _entries.end() ? nullptr : &it->second;
}

void SceneDirectory::clear() {
    _entries.clear();
}
