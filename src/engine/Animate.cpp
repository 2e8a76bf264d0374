// The frame-animation action.
#include "engine/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/ActionFactory.h"
#include "engine/Animation.h"
#include "engine/AnimationFrame.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/base/Log.h"

namespace engine {

// Maps progress to a frame through _splitTimes and changes the sprite only when a later frame is
// due. startWithTarget() saves the sprite's frame and resets the counters, update() moves forward
// within each loop, and stop() may put the saved frame back.
Animate* Animate::create(Animation* animation) {
    return makeAction<Animate>(
        [animation](Animate& animate) { return animate._initWithAnimation(animation); });
}

bool Animate::_initWithAnimation(Animation* animation) {
    if (!animation) {
        log("Animate::create: null animation");
        return false;
    }
    _animation = animation;
    float totalUnits = animation->getTotalDelayUnits();
    float units = 0.0f;
    for (AnimationFrame* frame : animation->getFrames()) {
        // Delay units of 1, 2 and 1 give starts of 0, 0.25 and 0.75. With a total of zero every
        // frame starts at 0, so the last one shows at once.
        _splitTimes.push_back(totalUnits > 0.0f ? units / totalUnits : 0.0f);
        units += frame->getDelayUnits();
    }
    return initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _sprite = dynamic_cast<Sprite*>(target);
    if (!_sprite) {
        log("Animate: the target is not a sprite");
    }
    _originalFrame = _sprite ? _sprite->getSpriteFrame() : nullptr;
    _nextFrame = 0;
    _executedLoops = 0;
    _currentFrameIndex = -1;
}

void Animate::stop() {
    if (_sprite && _originalFrame && _animation->getRestoreOriginalFrame()) {
        _sprite->setSpriteFrame(_originalFrame.get());
    }
    _sprite = nullptr;
    _originalFrame = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (!_sprite || _splitTimes.empty()) {
        return;
    }
    t = std::max(t, 0.0f);
    // Progress 1 skips the loop arithmetic: fmod would turn it into 0 and the final frame could be
    // missed.
    if (t < 1.0f) {
        // Within a loop: a new loop starts over from the first frame.
        float loopsDone = t * static_cast<float>(_animation->getLoops());
        // With 3 loops, t = 0.5 gives 1.5: one loop is complete and the second is halfway through.
        auto loop = static_cast<unsigned>(loopsDone);
        if (loop > _executedLoops) {
            _executedLoops = loop;
            _nextFrame = 0;
        }
        t = std::fmod(loopsDone, 1.0f);
    }
    size_t shown = _nextFrame;
    // A long step may pass several start times; only the last frame reached is set on the sprite.
    while (shown < _splitTimes.size() && _splitTimes[shown] <= t) {
        ++shown;
    }
    if (shown == _nextFrame) {
        return;
    }
    _nextFrame = shown;
    _currentFrameIndex = static_cast<int>(shown - 1);
    _sprite->setSpriteFrame(_animation->getFrames().at(shown - 1)->getSpriteFrame());
}

Animate* Animate::clone() const {
    // The copy gets its own Animation, so changes to one do not reach the other.
    return create(_animation->clone());
}

Animate* Animate::reverse() const {
    Vector<AnimationFrame*> frames;
    const Vector<AnimationFrame*>& forward = _animation->getFrames();
    for (size_t i = forward.size(); i-- > 0;) {
        // Each frame is cloned with its own delay, so the timing is mirrored along with the order.
        frames.pushBack(forward.at(i)->clone());
    }
    Animation* backwards = Animation::create(frames, _animation->getDelayPerUnit(), _animation->getLoops());
    if (!backwards) {
        return nullptr;
    }
    // Animation::create() is not given this flag, so it is carried over separately.
    backwards->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(backwards);
}

}  // namespace engine
