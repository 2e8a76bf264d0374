// Animation: a sequence of sprite frames with their timing, played by the Animate action.
#pragma once

#include "engine/AnimationFrame.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// The data of a flip-book animation, shared by every Animate that plays it: the frames, how long
// one delay unit lasts, how often it loops and whether the sprite gets its old frame back at the
// end. Duration = total delay units × delay per unit.
class Animation : public Ref {
public:
    static Animation* create();
    // Every frame lasts one unit of delaySeconds.
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delaySeconds = 0.0f,
                                             unsigned loops = 1);
    static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops = 1);

    // Appends a frame of one delay unit.
    void addSpriteFrame(SpriteFrame* frame);
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    void setFrames(const Vector<AnimationFrame*>& frames);
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float seconds) { _delayPerUnit = seconds; }
    // Seconds of one loop.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    unsigned getLoops() const { return _loops; }
    void setLoops(unsigned loops) { _loops = loops; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }

    // Auto-released; new animation frames sharing the sprite frames.
    Animation* clone() const;

private:
    Animation() = default;

    Vector<AnimationFrame*> _frames;
    float _totalDelayUnits = 0.0f;
    float _delayPerUnit = 0.0f;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

}  // namespace engine
