// Loading frame lists into named frames, lookup and removal.
#include "engine/SpriteFrameCache.h"

#include <algorithm>
#include <filesystem>

#include "engine/AtlasFrameList.h"
#include "engine/Director.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/MissingLookups.h"

namespace engine {

// Turns atlas frame lists into named, reference-counted frames and keeps three maps in step:
// frames by name, aliases to frame names, and loaded list paths to the names each list added. The
// file loaders meet in _addFromFile, which finds the list, gets a texture and passes both to
// _addFrames. Lookups go through _find. Removing by name, file, texture or disuse ends in
// _forgetName, which updates the three maps together, while removeSpriteFrames empties them at
// once.
SpriteFrameCache* SpriteFrameCache::_instance = nullptr;

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!_instance) _instance = new SpriteFrameCache();
    return _instance;
}

void SpriteFrameCache::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() {
    removeSpriteFrames();
}

// Resolved at each call, so a cache set with setTextureCache applies from the next list loaded.
TextureCache* SpriteFrameCache::_currentTextureCache() const {
    return _textureCache ? _textureCache : Director::getInstance()->getTextureCache();
}

// For "/a/ui/main.plist", a list without a texture name gives "/a/ui/main.png", and the name
// "../tex/b.png" gives "/a/tex/b.png". Absolute names pass through unchanged.
std::string SpriteFrameCache::_texturePathFor(const std::string& plistPath,
                                              const VariantMap& dictionary) const {
    const std::filesystem::path plist(plistPath);
    const std::string name = AtlasFrameList::getTextureFileName(dictionary);
    if (name.empty()) return std::filesystem::path(plist).replace_extension(".png").string();
    if (FileUtils::isAbsolutePath(name)) return name;
    return (plist.parent_path() / name).lexically_normal().string();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return _addFromFile(plist, nullptr, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    return _addFromFile(plist, nullptr, textureFileName);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) return false;
    return _addFromFile(plist, texture, "");
}

bool SpriteFrameCache::_addFromFile(const std::string& plist, Texture2D* texture,
                                    const std::string& textureFileName) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty()) {
        log("SpriteFrameCache: cannot find \"%s\"", plist.c_str());
        return false;
    }
    // Keyed by full path, so different spellings that resolve to one file count as one list. A
    // loaded list returns here before the texture arguments are looked at, so they have no effect
    // then.
    if (_loadedFiles.count(fullPath)) return true;
    const VariantMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    if (dictionary.empty()) {
        log("SpriteFrameCache: \"%s\" is not a frame list", plist.c_str());
        return false;
    }
    if (!texture) {
        TextureCache* cache = _currentTextureCache();
        if (!cache) {
            log("SpriteFrameCache: no texture cache");
            return false;
        }
        texture = cache->addImage(textureFileName.empty() ? _texturePathFor(fullPath, dictionary)
                                                          : textureFileName);
        if (!texture) {
            log("SpriteFrameCache: no texture for \"%s\"", plist.c_str());
            return false;
        }
    }
    // Recorded only once a texture is there: after an earlier failure the list stays unknown and a
    // later call tries again.
    _loadedFiles[fullPath] = _addFrames(dictionary, texture);
    return true;
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const VariantMap& dictionary, Texture2D* texture) {
    if (texture) _addFrames(dictionary, texture);
}

std::vector<std::string> SpriteFrameCache::_addFrames(const VariantMap& dictionary, Texture2D* texture) {
    std::vector<std::string> added;
    for (const AtlasFrame& entry : AtlasFrameList::readFrames(dictionary)) {
        // A name already cached is left out of the result as well, so removing this list later
        // does not take away a frame that another list added. The aliases of the skipped entry are
        // not registered either.
        if (_frames.count(entry.name)) continue;
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, entry.rect, entry.rotated, entry.offset,
                                                            entry.originalSize);
        if (!frame) continue;
        // The frame arrives auto-released; the reference taken in addSpriteFrame is what keeps it
        // in the cache.
        addSpriteFrame(frame, entry.name);
        added.push_back(entry.name);
        for (const auto& alias : entry.aliases) {
            if (!_aliases.try_emplace(alias, entry.name).second) {
                log("SpriteFrameCache: alias \"%s\" is already in use", alias.c_str());
            }
        }
    }
    return added;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retaining comes first so that adding the same frame again under its name survives the
    // release below. When the name exists, try_emplace changes nothing and the old frame is
    // swapped out by hand.
    frame->retain();
    auto [it, inserted] = _frames.try_emplace(name, frame);
    if (!inserted) {
        it->second->release();
        it->second = frame;
    }
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    return !fullPath.empty() && _loadedFiles.count(fullPath) > 0;
}

// A frame's own name wins over an alias of the same spelling. An alias is followed one step, to a
// frame name and not to another alias.
SpriteFrame* SpriteFrameCache::_find(const std::string& name) const {
    auto it = _frames.find(name);
    if (it == _frames.end()) {
        auto alias = _aliases.find(name);
        if (alias != _aliases.end()) it = _frames.find(alias->second);
    }
    return it == _frames.end() ? nullptr : it->second;
}

std::unordered_map<const SpriteFrame*, std::string> SpriteFrameCache::getNamesByFrame() const {
    std::unordered_map<const SpriteFrame*, std::string> names;
    for (const auto& [name, frame] : _frames) {
        auto [it, added] = names.emplace(frame, name);
        // The map is walked in no particular order, so the smaller name is kept: a frame cached as
        // "b" and "a" reports "a" whichever comes first.
        if (!added && name < it->second) it->second = name;
    }
    return names;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    SpriteFrame* frame = _find(name);
    if (!frame) {
        log("SpriteFrameCache: frame \"%s\" not found", name.c_str());
        MissingLookups::count(MissingLookups::Kind::SPRITE_FRAME);
    }
    return frame;
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const {
    return _find(name) != nullptr;
}

// Takes the name out of the three maps, then releases the frame last, since that may destroy it.
// An unknown name changes nothing. Other frames of an affected list stay cached even though the
// list no longer counts as loaded.
void SpriteFrameCache::_forgetName(std::string name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) return;
    SpriteFrame* frame = it->second;
    _frames.erase(it);
    std::erase_if(_aliases, [&](const auto& alias) { return alias.second == name; });
    // A list with a missing frame counts as not loaded, so adding it again brings the frame back.
    std::erase_if(_loadedFiles, [&](const auto& file) {
        return std::find(file.second.begin(), file.second.end(), name) != file.second.end();
    });
    frame->release();
}

// Given an alias, removes the frame it points to, and with it that frame's other aliases.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto alias = _aliases.find(name);
    _forgetName(alias != _aliases.end() ? alias->second : name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = _loadedFiles.find(FileUtils::getInstance()->fullPathForFilename(plist));
    if (it == _loadedFiles.end()) return;
    // The names are moved out and the entry erased before the loop, because _forgetName erases
    // from _loadedFiles and could otherwise destroy the vector being walked.
    const std::vector<std::string> names = std::move(it->second);
    _loadedFiles.erase(it);
    for (const auto& name : names) _forgetName(name);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    // Names are collected first: _forgetName erases from _frames, which would invalidate the
    // iterator of a loop over that map.
    std::vector<std::string> names;
    for (const auto& [name, frame] : _frames) {
        if (frame->getTexture() == texture) names.push_back(name);
    }
    for (const auto& name : names) _forgetName(name);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> names;
    for (const auto& [name, frame] : _frames) {
        if (frame->getReferenceCount() == 1) names.push_back(name);
    }
    for (const auto& name : names) _forgetName(name);
}

void SpriteFrameCache::removeSpriteFrames() {
    // The frames move to a local map before the first release, so the members are already empty
    // while frames are being destroyed. The clear afterwards is needed because a moved-from map
    // has no guaranteed contents.
    auto frames = std::move(_frames);
    _frames.clear();
    _aliases.clear();
    _loadedFiles.clear();
    for (auto& [name, frame] : frames) frame->release();
}

}  // namespace engine
