// Building animations from sprite frames.
#include "engine/Animation.h"

#include <new>

#include "engine/SpriteFrame.h"

namespace engine {

// Builds reference-counted, auto-released animations and keeps their timing in step with their
// frames. Both filling factories start from the plain create() and return nullptr when it fails.
// The total of delay units is a running sum: appending a frame adds one unit, while setFrames()
// counts the whole list afresh. Cloning goes through setFrames() too, so the copy's total comes
// from its own frames.
Animation* Animation::create() {
    auto* animation = new (std::nothrow) Animation();
    if (animation) animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delaySeconds,
                                             unsigned loops) {
    Animation* animation = create();
    if (!animation) return nullptr;
    // Each sprite frame adds one unit, so four frames with a delaySeconds of 0.25 give 4 units and
    // a duration of 1 second.
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->_delayPerUnit = delaySeconds;
    animation->_loops = loops;
    return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
    Animation* animation = create();
    if (!animation) return nullptr;
    animation->setFrames(frames);
    animation->_delayPerUnit = delayPerUnit;
    animation->_loops = loops;
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    AnimationFrame* step = AnimationFrame::create(frame, 1.0f);
    // A failed allocation leaves both the list and the total as they were, so the two still agree.
    if (!step) return;
    _frames.pushBack(step);
    _totalDelayUnits += 1.0f;
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

void Animation::setFrames(const Vector<AnimationFrame*>& frames) {
    _frames = frames;
    // The sum restarts at zero because the old frames are gone; new frames of 1, 2 and 0.5 units
    // give 3.5.
    _totalDelayUnits = 0.0f;
    for (const AnimationFrame* frame : _frames) _totalDelayUnits += frame->getDelayUnits();
}

Animation* Animation::clone() const {
    Animation* copy = create();
    if (!copy) return nullptr;
    Vector<AnimationFrame*> frames;
    for (const AnimationFrame* frame : _frames) frames.pushBack(frame->clone());
    copy->setFrames(frames);
    copy->_delayPerUnit = _delayPerUnit;
    copy->_loops = _loops;
    // No factory takes this flag, so it has to be carried over by hand, as would any field added
    // later.
    copy->_restoreOriginalFrame = _restoreOriginalFrame;
    return copy;
}

}  // namespace engine
