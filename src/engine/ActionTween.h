// Tweening any named property of a node through a delegate interface.
#pragma once

#include <string>

#include "engine/ActionInterval.h"

namespace engine {

// Implemented by nodes that let ActionTween drive their own properties by key.
class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

// Calls the target's updateTweenAction(value, key) on every step with the value between from and
// to; the target must be a Node that also derives from ActionTweenDelegate (otherwise it logs once
// and does nothing). The last call passes exactly to.
class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionTween* clone() const override;
    ActionTween* reverse() const override;

    const std::string& getKey() const { return _key; }

private:
    std::string _key;
    float _from = 0.0f;
    float _to = 0.0f;
    ActionTweenDelegate* _delegate = nullptr;
};

}  // namespace engine
