// Tweening by key.
#include "engine/ActionTween.h"

#include "engine/ActionFactory.h"
#include "engine/Node.h"
#include "engine/base/Log.h"

namespace engine {

// Turns progress into a value between _from and _to and hands it to the target under _key.
// startWithTarget() has to find the delegate before update() can pass anything on.
ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to) {
    return makeAction<ActionTween>([&](ActionTween& tween) {
        tween._key = key;
        tween._from = from;
        tween._to = to;
        return tween.initWithDuration(duration);
    });
}

void ActionTween::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _delegate = dynamic_cast<ActionTweenDelegate*>(target);
    if (!_delegate) {
        log("ActionTween: the target of \"%s\" is not a tween delegate", _key.c_str());
    }
}

void ActionTween::update(float t) {
    // stop() clears _target but not _delegate, so both are tested.
    if (_delegate && _target) {
        // Counted back from _to so that t = 1 gives it exactly; from 10 to 30, t = 0.25 gives 30 -
        // 20 * 0.75 = 15.
        _delegate->updateTweenAction(_to - (_to - _from) * (1.0f - t), _key);
    }
}

ActionTween* ActionTween::clone() const {
    return create(_duration, _key, _from, _to);
}

ActionTween* ActionTween::reverse() const {
    return create(_duration, _key, _to, _from);
}

}  // namespace engine
