// AnimationCache: animations kept under names for reuse across scenes.
#pragma once

#include <string>
#include <unordered_map>

namespace engine {

class Animation;

// Building an animation means many frame lookups; scenes that play the same animation again and
// again can keep it here by name. The cache holds one reference to each animation.
class AnimationCache {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    // Replaces an animation stored under the same name.
    void addAnimation(Animation* animation, const std::string& name);
    // nullptr when there is none.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAllAnimations();

private:
    AnimationCache() = default;
    ~AnimationCache();

    static AnimationCache* _instance;

    std::unordered_map<std::string, Animation*> _animations;
};

}  // namespace engine
