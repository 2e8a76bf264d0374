// Cubic Bézier moves: relative to the start, or to absolute points.
#pragma once

#include "engine/ActionInterval.h"
#include "engine/StackedPosition.h"
#include "engine/base/Vec2.h"

namespace engine {

// The path's two control points and its end point.
struct BezierConfig {
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
    Vec2 endPosition;
};

// Moves the target along a cubic Bézier curve whose points are offsets from the start position.
// Stacks with other position actions like MoveBy.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override;
    BezierBy* reverse() const override;

protected:
    // The path relative to the start (BezierTo fills it in when it starts).
    BezierConfig _config;
    Vec2 _startPosition;
    Vec2 _endPosition;
    StackedPosition _stack;
};

// Moves the target along a cubic Bézier curve through absolute points (exactly reaching the end).
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);

    void startWithTarget(Node* target) override;
    BezierTo* clone() const override;
    BezierBy* reverse() const override;

private:
    BezierConfig _absolute;
};

}  // namespace engine
