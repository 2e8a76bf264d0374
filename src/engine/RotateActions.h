// Rotations in the plane or about three axes: to an angle, or by an angle.
#pragma once

#include "engine/ActionInterval.h"
#include "engine/base/Vec3.h"

namespace engine {

// Rotates the target to the given angle (degrees, clockwise) the short way round: from 350° to
// 10° it turns 20° forwards and ends at 370°, which looks the same. The 3-D form does this per axis.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    static RotateTo* create(float duration, const Vec3& degrees);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;
    RotateTo* reverse() const override;

private:
    Vec3 _destination;
    bool _is3D = false;
    Vec3 _start;
    Vec3 _diff;
    Vec3 _end;
};

// Rotates the target by the given angle (degrees, clockwise), or by an angle per axis.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    static RotateBy* create(float duration, const Vec3& degrees);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

private:
    Vec3 _delta;
    bool _is3D = false;
    Vec3 _start;
};

}  // namespace engine
