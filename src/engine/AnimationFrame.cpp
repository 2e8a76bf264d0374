// Creation and frame ownership of animation frames.
#include "engine/AnimationFrame.h"

#include <new>

#include "engine/SpriteFrame.h"

namespace engine {

// Creates animation frames that own one reference to their sprite frame, which may be null.
// Creation, later changes and destruction all pass through setSpriteFrame(), so the counting sits
// in one place.
AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits,
                                       const VariantMap& userInfo) {
    auto* frame = new (std::nothrow) AnimationFrame();
    if (!frame) return nullptr;
    frame->setSpriteFrame(spriteFrame);
    frame->_delayUnits = delayUnits;
    frame->_userInfo = userInfo;
    frame->autorelease();
    return frame;
}

AnimationFrame::~AnimationFrame() {
    setSpriteFrame(nullptr);
}

void AnimationFrame::setSpriteFrame(SpriteFrame* spriteFrame) {
    // The new frame is retained before the old one is released, so setting the same frame again
    // cannot drop its last reference.
    if (spriteFrame) spriteFrame->retain();
    if (_spriteFrame) _spriteFrame->release();
    _spriteFrame = spriteFrame;
}

AnimationFrame* AnimationFrame::clone() const {
    return create(_spriteFrame, _delayUnits, _userInfo);
}

}  // namespace engine
