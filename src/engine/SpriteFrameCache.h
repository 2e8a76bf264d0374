// SpriteFrameCache: the named frames of every loaded atlas frame list.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Variant.h"

namespace engine {

class SpriteFrame;
class Texture2D;
class TextureCache;

// The game names pictures ("ui/button", "monsters/sukkubus_effect_0"), never atlas regions; the
// cache reads the frame lists that map names to regions and hands out the frames by name.
//
// Frame lists are property lists in the common atlas format, versions 0 to 3: "frames" maps each
// name to its geometry, "metadata" gives "format" and the texture ("realTextureFileName" or
// "textureFileName", relative to the list's folder; without either, the list's name with ".png").
// Textures come from the texture cache (set with setTextureCache; by default the Director's), so
// they get the default alpha pixel format in effect when the list is added. A frame name that is
// already cached keeps its first frame. The cache holds one reference to each frame. A list counts
// as loaded until one of its frames is removed.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // The texture cache used for atlases; nullptr means the Director's.
    void setTextureCache(TextureCache* cache) { _textureCache = cache; }

    // Loads a frame list (through FileUtils) unless it is loaded already. False (and a log line)
    // when the list or its texture cannot be read; malformed entries are skipped.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same, with the texture given (a file name for the texture cache, "" for the list's own;
    // or the texture itself).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Frames from a list already read (tests, generated atlases); not remembered as a file.
    void addSpriteFramesWithDictionary(const VariantMap& dictionary, Texture2D* texture);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // nullptr (and a log line) for an unknown name; aliases of format 3 lists are resolved.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // Quiet lookup for code that probes numbered frames up to the first missing one.
    bool hasSpriteFrame(const std::string& name) const;
    // Every cached frame with its name (the first in name order when a frame has several), for
    // telling which picture a sprite shows.
    std::unordered_map<const SpriteFrame*, std::string> getNamesByFrame() const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // Drops frames nobody but the cache holds (reference count 1).
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();

    TextureCache* _currentTextureCache() const;
    std::string _texturePathFor(const std::string& plistPath, const VariantMap& dictionary) const;
    bool _addFromFile(const std::string& plist, Texture2D* texture, const std::string& textureFileName);
    // Adds the frames of a list; returns the names it added.
    std::vector<std::string> _addFrames(const VariantMap& dictionary, Texture2D* texture);
    SpriteFrame* _find(const std::string& name) const;
    // By value: the name may live in one of the maps it is erased from.
    void _forgetName(std::string name);

    static SpriteFrameCache* _instance;

    TextureCache* _textureCache = nullptr;
    std::unordered_map<std::string, SpriteFrame*> _frames;
    std::unordered_map<std::string, std::string> _aliases;
    // Full path of each loaded list → the frame names it added.
    std::unordered_map<std::string, std::vector<std::string>> _loadedFiles;
};

}  // namespace engine
