// The frame-animation action: plays an Animation on a sprite.
#pragma once

#include <vector>

#include "engine/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Animation;
class Sprite;
class SpriteFrame;

// Shows the animation's frames on the target sprite, each from its start time (delay units times
// the delay per unit) for as many loops as the animation has. When the animation asks for it,
// the sprite gets back the frame it showed before when the action finishes; taking the action
// away early (stopAction) leaves the sprite on its current frame, which is how a frozen monster
// halts mid-step.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    Animate* reverse() const override;

    Animation* getAnimation() const { return _animation.get(); }
    // The frame shown last, -1 before the first.
    int getCurrentFrameIndex() const { return _currentFrameIndex; }

private:
    bool _initWithAnimation(Animation* animation);

    RefPtr<Animation> _animation;
    std::vector<float> _splitTimes;  // each frame's start as a fraction of one loop
    Sprite* _sprite = nullptr;
    RefPtr<SpriteFrame> _originalFrame;
    size_t _nextFrame = 0;
    unsigned _executedLoops = 0;
    int _currentFrameIndex = -1;
};

}  // namespace engine
