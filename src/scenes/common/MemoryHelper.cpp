// MemoryHelper: one atlas per frame into the texture cache, unloading by group, the low-memory flag.
#include "scenes/common/MemoryHelper.h"

#include <algorithm>
#include <utility>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/base/Log.h"
#include "platform/PlatformBridge.h"
#include "scenes/common/SceneDirectory.h"
#include "util/Globals.h"

// Loads a group's atlases through a timer on the running scene, one per tick, and records each
// texture here with one extra reference. Unloading walks the same atlas names and this list to
// undo both the cached frames and the references. The loader's position is a single shared
// counter, so one load runs at a time. The low-memory flag is independent of this: the host event
// sets it and a reader takes it.
std::map<std::string, std::vector<engine::Texture2D*>> MemoryHelper::_loadedTextures;
bool MemoryHelper::_lowMemoryFlag = false;
int MemoryHelper::_nextTextureNumber = 1;
// Zero means not subscribed yet.
int MemoryHelper::_lowMemorySubscription = 0;

void MemoryHelper::loadSceneTextures(const std::string& group, ProgressCallback callback) {
    const SceneDirectory::Entry* entry = SceneDirectory::find(group);
    const int count = entry ? entry->numTextures : 0;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (count <= 0 || !scene) {
        engine::log("MemoryHelper: no atlases to load for %s", group.c_str());
        return;
    }
    _nextTextureNumber = 1;
    // A load that is still running for another group gives way to this one.
    scene->unschedule(LOAD_TEXTURES_KEY);
    // The scene, group, count and callback are captured by value, since the loading goes on after
    // this call returns.
    scene->schedule(
        [scene, group, count, callback](float) {
            // The timer is removed before the last atlas is handled, so a callback that starts
            // another load does not lose its new timer afterwards.
            if (_nextTextureNumber == count) scene->unschedule(LOAD_TEXTURES_KEY);
            _loadNextTexture(group, count, callback);
        },
        LOAD_TEXTURES_KEY);
}

void MemoryHelper::_loadNextTexture(const std::string& group, int count, const ProgressCallback& callback) {
    std::vector<engine::Texture2D*>& textures = _loadedTextures[group];
    const int number = _nextTextureNumber;
    const std::string name = _atlasName(group, number);

    engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(name + ".png");
    bool newlyLoaded = false;
    // A texture already listed is not retained again, so one release per entry is enough when
    // unloading. A texture that failed to load is not listed, but the frame list and the callback
    // still follow.
    if (texture && std::find(textures.begin(), textures.end(), texture) == textures.end()) {
        texture->retain();
        textures.push_back(texture);
        newlyLoaded = true;
    }
    addFrameList(name + ".plist");

    // With 5 atlases the values are 0.25, 0.5, 0.75, 1 and 1.25. A single atlas reports 1
    // directly, as the divisor would be zero.
    const float progress = count > 1 ? static_cast<float>(number) / static_cast<float>(count - 1) : 1.0f;
    const bool finished = number == count;
    // The counter moves on before the callback, so a load started from there keeps its fresh start
    // at 1.
    if (!finished) ++_nextTextureNumber;
    callback(progress, finished, newlyLoaded);
}

void MemoryHelper::addFrameList(const std::string& plist) {
    if (engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist)) return;
    if (engine::Application* application = engine::Application::getInstance())
        application->failToRun("the game's frame list " + plist + " is damaged or missing");
}

void MemoryHelper::unloadSceneTextures(const std::string& group) {
    const auto it = _loadedTextures.find(group);
    if (it == _loadedTextures.end()) return;
    // The frames hold their textures: while they stay cached the memory is not freed, and the next
    // load would decode a second copy of every atlas beside the first.
    const SceneDirectory::Entry* entry = SceneDirectory::find(group);
    // Without a directory entry no frames are removed, but the textures below are still released.
    for (int number = 1; entry && number <= entry->numTextures; ++number) {
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(_atlasName(group, number) +
                                                                            ".plist");
    }
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    for (engine::Texture2D* texture : it->second) {
        // The extra reference keeps the texture alive during its removal from the cache, so it is
        // given up last.
        cache->removeTexture(texture);
        texture->release();
    }
    it->second.clear();
}

std::string MemoryHelper::_atlasName(const std::string& group, int number) {
    // The quality is read on each call, so it must be the same when unloading as it was when
    // loading for the names to match.
    return "graphics/" + GFX_QUALITY + "/" + group + "_" + std::to_string(number);
}

void MemoryHelper::setLowMemoryFlag() {
    _lowMemoryFlag = true;
}

bool MemoryHelper::readLowMemoryFlag() {
    return std::exchange(_lowMemoryFlag, false);
}

void MemoryHelper::listenToHostLowMemoryEvent() {
    if (_lowMemorySubscription != 0) return;
    _lowMemorySubscription = PlatformBridge::addEventHandler(
        "lowMemory", [](const std::string&, const std::string&, const std::string&) { setLowMemoryFlag(); });
}

std::vector<engine::Texture2D*> MemoryHelper::getLoadedTextures(const std::string& group) {
    // A plain look-up, unlike operator[], adds no empty group. The result is a copy whose pointers
    // carry no extra reference.
    const auto it = _loadedTextures.find(group);
    return it == _loadedTextures.end() ? std::vector<engine::Texture2D*>{} : it->second;
}
