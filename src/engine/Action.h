// The root of every action, and of the actions that know how long they take.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// An action changes a node over time while an action manager steps it. It is started on one target
// at a time; clone() gives an independent copy to run elsewhere, reverse() one that undoes it (or
// nullptr when that makes no sense). clone() and reverse() return auto-released objects.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    virtual Action* reverse() const;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    // Called once the action is finished or removed; the action forgets its target.
    virtual void stop();
    // Advances the action by dt seconds.
    virtual void step(float dt);
    // Puts the target into the state at progress t (0 = start, 1 = end; eases may leave [0, 1]).
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node the action was started on; stays set after stop().
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

// An action with a length in seconds (zero for instant ones); sequences and spawns add these up.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override;

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

}  // namespace engine
