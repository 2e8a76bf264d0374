// One finger (or the mouse) on the screen, in design coordinates.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"

namespace engine {

// Lives from touch-down to touch-up; listeners that claimed it see the same object throughout.
class Touch : public Ref {
public:
    Touch() = default;

    int getId() const { return _id; }
    // Current, previous and first position in design coordinates (y up).
    const Vec2& getLocation() const { return _location; }
    const Vec2& getPreviousLocation() const { return _previousLocation; }
    const Vec2& getStartLocation() const { return _startLocation; }
    Vec2 getDelta() const { return _location - _previousLocation; }

    // Starts the touch at a position (all three locations equal).
    void setTouchInfo(int id, const Vec2& location);
    // Moves it; the old location becomes the previous one.
    void moveTo(const Vec2& location);
    // Set once the touch has ended or been cancelled; listeners can no longer claim it.
    void markFinished() { _finished = true; }
    bool isFinished() const { return _finished; }

private:
    int _id = 0;
    Vec2 _location;
    Vec2 _previousLocation;
    Vec2 _startLocation;
    bool _finished = false;
};

}  // namespace engine
