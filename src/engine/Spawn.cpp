// Actions run side by side.
#include "engine/Spawn.h"

#include <algorithm>

#include "engine/ActionFactory.h"

namespace engine {

// Plays child actions in parallel by scaling one shared clock to each child's duration. Creation
// gathers the children up to the first null and takes the longest duration as its own.
// startWithTarget() starts them all together, update() then drives those still unfinished, and
// stop() ends whatever is left. A finished flag per child keeps update() and stop() from touching
// a child again once its time is up.
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return makeAction<Spawn>([&](Spawn& spawn) { return spawn._initWithActions(actions); });
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions) {
    return create(std::vector<FiniteTimeAction*>(actions.begin(), actions.end()));
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

bool Spawn::_initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0.0f;
    for (FiniteTimeAction* action : actions) {
        if (!action) {
            break;
        }
        _actions.pushBack(action);
        longest = std::max(longest, action->getDuration());
    }
    _finished.assign(_actions.size(), false);
    return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Clearing the flags lets the same spawn be run again from the beginning.
    _finished.assign(_actions.size(), false);
    for (FiniteTimeAction* action : _actions) {
        action->startWithTarget(target);
    }
    _started = true;
}

void Spawn::stop() {
    if (_started) {
        for (size_t i = 0; i < _actions.size(); ++i) {
            // The longest children are never flagged by update(), so this is where they get
            // stopped.
            if (!_finished[i]) {
                _actions.at(i)->stop();
            }
        }
        _started = false;
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!_target) {
        return;
    }
    float time = t * _duration;
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) {
            continue;
        }
        FiniteTimeAction* action = _actions.at(i);
        float duration = action->getDuration();
        // With durations 2 and 0.5, t = 0.1 gives time 0.2: the first child gets 0.1 and the
        // second 0.2 / 0.5 = 0.4. At t = 0.25 the second finishes.
        if (duration >= _duration && duration > 0.0f) {
            action->update(t);
        } else if (duration > 0.0f && time < duration) {
            action->update(time / duration);
        } else {
            // Flagged before the calls, so that a stop() of the spawn made from inside them skips
            // this child.
            _finished[i] = true;
            action->update(1.0f);
            action->stop();
        }
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* action : _actions) {
        copies.push_back(action->clone());
    }
    return create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* action : _actions) {
        FiniteTimeAction* back = action->reverse();
        if (!back) {
            // A null in the list would end it early and drop the remaining children.
            return nullptr;
        }
        reversed.push_back(back);
    }
    return create(reversed);
}

}  // namespace engine
