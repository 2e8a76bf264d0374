// Actions run one after another.
#include "engine/Sequence.h"

#include <algorithm>

#include "engine/ActionFactory.h"

namespace engine {

// Plays child actions back to back by mapping the sequence's own progress onto them. Creation
// collects the children up to the first null and records each one's cumulative end time. While
// running, update() walks a cursor over those ends, starting, finishing and stopping children as
// it passes them, then gives the current one its local progress. startWithTarget() has to come
// first, since it rewinds the cursor and update() does nothing without a target.
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return makeAction<Sequence>([&](Sequence& sequence) { return sequence._initWithActions(actions); });
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) {
    return create(std::vector<FiniteTimeAction*>(actions.begin(), actions.end()));
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

bool Sequence::_initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    float end = 0.0f;
    for (FiniteTimeAction* action : actions) {
        if (!action) {
            break;
        }
        _actions.pushBack(action);
        end += action->getDuration();
        // Durations 1, 0 and 2 give ends 1, 1 and 3.
        _ends.push_back(end);
    }
    return initWithDuration(end);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    // Children before the cursor were already stopped by update(), and later ones have not
    // started.
    if (_current < _actions.size() && _currentStarted) {
        _actions.at(_current)->stop();
    }
    _currentStarted = false;
    ActionInterval::stop();
}

void Sequence::_enterCurrent() {
    if (!_currentStarted) {
        _currentStarted = true;
        _actions.at(_current)->startWithTarget(_target);
    }
}

void Sequence::update(float t) {
    if (!_target) {
        return;
    }
    float time = t * _duration;
    bool atEnd = t >= 1.0f;
    // With ends 1, 1 and 3, t = 0.5 gives time 1.5: the first two finish and the third gets (1.5 -
    // 1) / 2 = 0.25.
    while (_current < _actions.size() && (atEnd || _ends[_current] <= time)) {
        _enterCurrent();
        FiniteTimeAction* action = _actions.at(_current);
        action->update(1.0f);
        action->stop();
        ++_current;
        _currentStarted = false;
    }
    if (_current < _actions.size()) {
        _enterCurrent();
        FiniteTimeAction* action = _actions.at(_current);
        float start = _current == 0 ? 0.0f : _ends[_current - 1];
        float duration = action->getDuration();
        action->update(duration > 0.0f ? std::max((time - start) / duration, 0.0f) : 0.0f);
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* action : _actions) {
        copies.push_back(action->clone());
    }
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (size_t i = _actions.size(); i-- > 0;) {
        FiniteTimeAction* action = _actions.at(i)->reverse();
        if (!action) {
            // A null passed on to create() would cut the list short there.
            return nullptr;
        }
        reversed.push_back(action);
    }
    return create(reversed);
}

}  // namespace engine
