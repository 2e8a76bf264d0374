// AnimationFrame: one step of a frame animation (a sprite frame shown for some delay units).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Variant.h"

namespace engine {

class SpriteFrame;

// Lets single frames of an animation last longer than others and carry data for listeners,
// while the animation's delay per unit sets the overall pace. Holds a reference to its frame.
class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits,
                                  const VariantMap& userInfo = {});
    ~AnimationFrame() override;

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(SpriteFrame* spriteFrame);
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
    const VariantMap& getUserInfo() const { return _userInfo; }
    void setUserInfo(const VariantMap& userInfo) { _userInfo = userInfo; }

    // Auto-released; shares the sprite frame.
    AnimationFrame* clone() const;

private:
    AnimationFrame() = default;

    SpriteFrame* _spriteFrame = nullptr;
    float _delayUnits = 0.0f;
    VariantMap _userInfo;
};

}  // namespace engine
