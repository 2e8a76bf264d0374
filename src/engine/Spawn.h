// Actions run side by side.
#pragma once

#include <concepts>
#include <vector>

#include "engine/ActionInterval.h"
#include "engine/base/Vector.h"

namespace engine {

// Runs its actions at the same time; the duration is the longest one's. The longest actions see
// the spawn's progress unchanged (so an overshooting ease around the spawn reaches them); shorter
// ones finish, exactly once, when their own time is up, and instant ones run on the first update.
class Spawn : public ActionInterval {
public:
    // Spawn::create(a, b, c) or create(a, b, c, nullptr): a nullptr ends the list.
    template <typename... Actions>
    requires(std::convertible_to<Actions, FiniteTimeAction*>&&...) static Spawn* create(Actions... actions) {
        return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

private:
    bool _initWithActions(const std::vector<FiniteTimeAction*>& actions);

    Vector<FiniteTimeAction*> _actions;
    std::vector<bool> _finished;
    bool _started = false;
};

}  // namespace engine
