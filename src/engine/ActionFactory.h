// The shared body of the actions' create() functions.
#pragma once

#include <new>

namespace engine {

// Allocates a T, lets init set it up and hands it back auto-released; nullptr when allocation or
// init fails (init logs why).
template <typename T, typename Init>
T* makeAction(Init&& init) {
    auto* action = new (std::nothrow) T();
    if (action && init(*action)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

template <typename T>
T* makeAction() {
    return makeAction<T>([](T&) { return true; });
}

}  // namespace engine
