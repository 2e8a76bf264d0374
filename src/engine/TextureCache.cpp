// Loading, lookup, removal and the memory report of cached textures.
#include "engine/TextureCache.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/MissingLookups.h"

namespace engine {

// Maps keys to textures and holds one reference per entry: _addImage keeps the one the texture was
// created with, addTexture retains its own, and the removal functions give it back. Lookup and
// removal by key share _resolveKey, so the name passed to addImage works as well as the full path.
// Returned textures are borrowed; a caller that keeps one must retain it.
TextureCache::~TextureCache() {
    removeAllTextures();
}

std::string TextureCache::_resolveKey(const std::string& key) const {
    // An exact match comes first, so keys given to addTexture need not name a file. An unresolved
    // name may give "", which matches nothing because neither way of adding accepts an empty key.
    if (_textures.count(key)) return key;
    return FileUtils::getInstance()->fullPathForFilename(key);
}

Texture2D* TextureCache::addImage(const std::string& path) {
    return _addImage(path, false);
}

Texture2D* TextureCache::addImageOnFirstUse(const std::string& path) {
    return _addImage(path, true);
}

Texture2D* TextureCache::_addImage(const std::string& path, bool onFirstUse) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        log("TextureCache: cannot find \"%s\"", path.c_str());
        MissingLookups::count(MissingLookups::Kind::TEXTURE);
        return nullptr;
    }
    // A hit is returned as it is: onFirstUse and the current default pixel format matter only for
    // a new entry.
    if (auto it = _textures.find(fullPath); it != _textures.end()) return it->second;

    auto* texture = new (std::nothrow) Texture2D();
    const bool made =
        texture && texture->initWithImageFile(fullPath, Texture2D::getDefaultAlphaPixelFormat(), onFirstUse);
    if (!made) {
        MissingLookups::count(MissingLookups::Kind::TEXTURE);
        delete texture;
        return nullptr;
    }
    texture->setPath(fullPath);
    // No retain here, as the creation reference becomes the cache's.
    _textures[fullPath] = texture;
    return texture;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture || key.empty()) return;
    // Retained before the old entry is released: re-adding a texture under its own key with a
    // count of 1 goes to 2 and back to 1 instead of destroying it.
    texture->retain();
    auto [it, inserted] = _textures.try_emplace(key, texture);
    if (!inserted) {
        it->second->release();
        it->second = texture;
    }
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(_resolveKey(key));
    return it == _textures.end() ? nullptr : it->second;
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    for (const auto& [key, cached] : _textures) {
        // A texture cached under several keys gives the first one met.
        if (cached == texture) return key;
    }
    return {};
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // The search goes on after a match, since addTexture can store one texture under several
        // keys, each with its own reference.
        if (it->second == texture) {
            Texture2D* removed = it->second;
            it = _textures.erase(it);
            removed->release();
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(_resolveKey(key));
    if (it == _textures.end()) return;
    Texture2D* removed = it->second;
    _textures.erase(it);
    removed->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // Only the cache's reference is left. A texture under two keys has at least 2 and
        // therefore stays.
        if (it->second->getReferenceCount() == 1) {
            Texture2D* removed = it->second;
            it = _textures.erase(it);
            removed->release();
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    // Moved out first: a texture's destruction may reach back into the cache.
    auto textures = std::move(_textures);
    // A moved-from map has unspecified contents, so it is emptied explicitly.
    _textures.clear();
    for (auto& [key, texture] : textures) texture->release();
}

size_t TextureCache::getTotalMemorySize() const {
    size_t total = 0;
    // A texture under two keys is counted twice, unlike in getLiveTextureMemorySize.
    for (const auto& [key, texture] : _textures) total += texture->getMemorySize();
    return total;
}

std::string TextureCache::getCachedTextureInfo() const {
    std::vector<std::string> keys;
    keys.reserve(_textures.size());
    for (const auto& [key, texture] : _textures) keys.push_back(key);
    // Sorted so that two reports can be compared line by line.
    std::sort(keys.begin(), keys.end());

    std::string info;
    char line[128];
    for (const auto& key : keys) {
        const Texture2D* texture = _textures.at(key);
        // Starts with the key's closing quote. The key is joined on separately, so a long path is
        // not cut at the buffer's 128 bytes. A 64x32 RGB565 texture reports 4096 bytes.
        std::snprintf(line, sizeof line, "\" rc=%u %dx%d %s %zu bytes\n", texture->getReferenceCount(),
                      texture->getPixelsWide(), texture->getPixelsHigh(),
                      Texture2D::getPixelFormatName(texture->getPixelFormat()), texture->getMemorySize());
        info += "\"" + key + line;
    }
    std::snprintf(line, sizeof line, "%zu textures, %zu bytes (%.2f MB)\n", _textures.size(),
                  getTotalMemorySize(), static_cast<double>(getTotalMemorySize()) / (1024.0 * 1024.0));
    return info + line;
}

}  // namespace engine
