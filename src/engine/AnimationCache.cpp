// Named storage of animations.
#include "engine/AnimationCache.h"

#include "engine/Animation.h"

namespace engine {

// Keeps named animations alive in a lazily created singleton by holding one reference for each map
// entry. Adding takes that reference, and replacing, removing or destroying the cache gives it
// back. Lookups hand out the stored pointer without a reference of their own, so a caller that
// needs the animation beyond its removal must retain it.
AnimationCache* AnimationCache::_instance = nullptr;

AnimationCache* AnimationCache::getInstance() {
    if (!_instance) _instance = new AnimationCache();
    return _instance;
}

void AnimationCache::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

AnimationCache::~AnimationCache() {
    removeAllAnimations();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retaining before the old entry is released matters when the same animation is stored again
    // under its name: a count of 1 goes to 2 and back to 1 instead of reaching 0.
    animation->retain();
    auto [it, inserted] = _animations.try_emplace(name, animation);
    if (!inserted) {
        it->second->release();
        it->second = animation;
    }
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
    auto it = _animations.find(name);
    if (it == _animations.end()) return;
    Animation* animation = it->second;
    // The entry goes first, so the map holds no pointer to an animation that the release may
    // delete.
    _animations.erase(it);
    animation->release();
}

void AnimationCache::removeAllAnimations() {
    // The entries move to a local map, so the member is already empty while the releases run
    // destructors.
    auto animations = std::move(_animations);
    _animations.clear();
    for (auto& [name, animation] : animations) animation->release();
}

}  // namespace engine
