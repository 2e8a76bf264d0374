// The instant actions.
#include "engine/InstantActions.h"

#include <utility>

#include "engine/ActionFactory.h"
#include "engine/Node.h"

namespace engine {

// Actions whose whole effect happens in update(), which ignores its time argument. They are built
// through makeAction, with a lambda storing the settings where there are any, and clone() builds a
// new one from the same settings. Show and Hide reverse into each other; RemoveSelf and CallFunc
// have no opposite and reverse into copies.
Show* Show::create() {
    return makeAction<Show>();
}

void Show::update(float /*t*/) {
    if (_target) {
        _target->setVisible(true);
    }
}

Show* Show::clone() const {
    return create();
}

// The reverse hides the target even if it was already visible before Show ran.
ActionInstant* Show::reverse() const {
    return Hide::create();
}

Hide* Hide::create() {
    return makeAction<Hide>();
}

void Hide::update(float /*t*/) {
    if (_target) {
        _target->setVisible(false);
    }
}

Hide* Hide::clone() const {
    return create();
}

ActionInstant* Hide::reverse() const {
    return Show::create();
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return makeAction<RemoveSelf>([cleanup](RemoveSelf& action) {
        action._cleanup = cleanup;
        return true;
    });
}

void RemoveSelf::update(float /*t*/) {
    if (_target) {
        // Leaving the parent can drop the last reference to the node, so _target is not used after
        // this.
        _target->removeFromParentAndCleanup(_cleanup);
    }
}

RemoveSelf* RemoveSelf::clone() const {
    return create(_cleanup);
}

RemoveSelf* RemoveSelf::reverse() const {
    return create(_cleanup);
}

// An empty function is accepted and does nothing when reached. Clones copy the function, so
// pointers it captured are shared between them.
CallFunc* CallFunc::create(std::function<void()> function) {
    return makeAction<CallFunc>([&function](CallFunc& action) {
        action._function = std::move(function);
        return true;
    });
}

void CallFunc::update(float /*t*/) {
    if (_function) {
        _function();
    }
}

CallFunc* CallFunc::clone() const {
    return create(_function);
}

CallFunc* CallFunc::reverse() const {
    return create(_function);
}

}  // namespace engine
