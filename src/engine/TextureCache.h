// TextureCache: every texture loaded from a file, once, under its full path.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/Texture2D.h"

namespace engine {

// Atlases are loaded by several scenes and the sprite-frame cache; the cache makes sure each file
// is decoded once and lets the game drop the big ones when memory runs low. The Director owns one
// (Director::getInstance()->getTextureCache()); tests may create their own. The cache holds one
// reference to each texture.
class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The cached texture for the file, or a new one in the default alpha pixel format. The path is
    // resolved through FileUtils; the key is the full path. nullptr (and a log line) when the file
    // is missing or not a picture.
    Texture2D* addImage(const std::string& path);
    // The same, but a new texture is decoded only when first drawn or read (the file's header
    // gives its size now): for pictures that may not be shown soon, such as another scene's
    // background. The default alpha pixel format applies as for addImage.
    Texture2D* addImageOnFirstUse(const std::string& path);
    // Puts a texture made elsewhere under a key (replacing what was there).
    void addTexture(Texture2D* texture, const std::string& key);
    // By full path, or by a relative path that resolves to a cached full path.
    Texture2D* getTextureForKey(const std::string& key) const;
    // The texture's key, or "".
    std::string getKeyForTexture(const Texture2D* texture) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops the textures nobody but the cache holds (reference count 1).
    void removeUnusedTextures();
    void removeAllTextures();

    size_t getTextureCount() const { return _textures.size(); }
    // Bytes of all cached textures in their pixel formats.
    size_t getTotalMemorySize() const;
    // One line per texture ("path" rc=N WxH FORMAT bytes) sorted by key, and a total line.
    std::string getCachedTextureInfo() const;

private:
    std::string _resolveKey(const std::string& key) const;
    Texture2D* _addImage(const std::string& path, bool onFirstUse);

    std::unordered_map<std::string, Texture2D*> _textures;
};

}  // namespace engine
