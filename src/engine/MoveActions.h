// Straight-line moves: by an offset, or to a position.
#pragma once

#include "engine/ActionInterval.h"
#include "engine/StackedPosition.h"
#include "engine/base/Vec2.h"

namespace engine {

// Moves the target by delta. Moves stack: changes made by other actions during the move are kept.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    Vec2 _delta;
    Vec2 _startPosition;
    Vec2 _endPosition;
    StackedPosition _stack;
};

// Moves the target to a position (exactly reached at the end).
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);

    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;
    MoveBy* reverse() const override;

private:
    Vec2 _destination;
};

}  // namespace engine
