// Actions run one after another.
#pragma once

#include <concepts>
#include <cstddef>
#include <vector>

#include "engine/ActionInterval.h"
#include "engine/base/Vector.h"

namespace engine {

// Runs its actions in order; the duration is their sum. However large a step, every action whose
// place is passed is finished exactly once, in order (instant ones run when their place is
// reached), so stepping a sequence by its remaining time lands every child on its end state.
// Time going backwards (an overshooting ease around the sequence) only moves within the current
// action; finished ones are never replayed.
class Sequence : public ActionInterval {
public:
    // Sequence::create(a, b, c) or, in the old style, create(a, b, c, nullptr): a nullptr ends the
    // list.
    template <typename... Actions>
    requires(std::convertible_to<Actions, FiniteTimeAction*>&&...) static Sequence* create(
        Actions... actions) {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;

private:
    bool _initWithActions(const std::vector<FiniteTimeAction*>& actions);
    void _enterCurrent();

    Vector<FiniteTimeAction*> _actions;
    std::vector<float> _ends;  // where each action's time ends, from the sequence's start
    size_t _current = 0;       // the running action; size() once all are finished
    bool _currentStarted = false;
};

}  // namespace engine
