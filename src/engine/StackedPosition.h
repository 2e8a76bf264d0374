// Bookkeeping that lets several position actions on one node add up.
#pragma once

#include "engine/Node.h"
#include "engine/base/Vec2.h"

namespace engine {

// A move and a Bézier (or an outside setPosition) running on the same node at once must not undo
// each other: each action applies its own path plus whatever others changed since its last step.
class StackedPosition {
public:
    void start(const Vec2& position) {
        _offset = Vec2::ZERO;
        _previous = position;
    }

    // Places target at ownPosition shifted by the changes made by others.
    void apply(Node* target, const Vec2& ownPosition) {
        _offset += target->getPosition() - _previous;
        Vec2 position = ownPosition + _offset;
        target->setPosition(position);
        _previous = position;
    }

private:
    Vec2 _offset;
    Vec2 _previous;
};

}  // namespace engine
