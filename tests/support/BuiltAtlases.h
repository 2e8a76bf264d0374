// BuiltAtlases: the "sd" atlases the asset pipeline made in the build folder, and plain frames standing in
// for them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Rect.h"

// Scene tests draw the real art when the build has made it and skip, or use stand-in frames, when
// it has not. The frame cache is shared by every suite of a process, and other suites bring frames
// of their own under some of the same names, so what a suite loads it unloads again.
class BuiltAtlases {
public:
    BuiltAtlases(std::initializer_list<const char*> names) : _names(names.begin(), names.end()) {}

    static std::string resourceRoot() { return PYRAVEL_BINARY_DIR "/Resources"; }
    static std::string frameList(const std::string& atlas) { return "graphics/sd/" + atlas + ".plist"; }

    // Whether the build has made every one of them.
    bool areBuilt() const {
        for (const std::string& atlas : _names) {
            if (!std::filesystem::exists(resourceRoot() + "/" + frameList(atlas))) return false;
        }
        return true;
    }
    // Points the resources at the build folder and loads the atlases' frames.
    void load() const {
        engine::FileUtils::getInstance()->setResourceRoot(resourceRoot());
        for (const std::string& atlas : _names)
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(frameList(atlas));
    }
    void unload() const {
        for (const std::string& atlas : _names)
            engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(frameList(atlas));
    }

private:
    std::vector<std::string> _names;
};

// A plain light grey frame under the name, so the behaviour still runs without the art.
inline void addStandInFrame(const std::string& name, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 200);
    auto* texture = new engine::Texture2D();
    texture->initWithRGBA(pixels.data(), width, height);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::createWithTexture(
            texture, engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height))),
        name);
    texture->release();
}
