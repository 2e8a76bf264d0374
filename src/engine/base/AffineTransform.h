// 2-D affine transform (a b c d tx ty) for code that works purely in the plane.
#pragma once

#include "engine/base/Mat4.h"
#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"

namespace engine {

// x' = a*x + c*y + tx, y' = b*x + d*y + ty. Cheaper to reason about than a Mat4 when no 3-D
// rotation is involved, e.g. hit tests on flat nodes.
struct AffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(float aa, float bb, float cc, float dd, float x, float y)
        : a(aa), b(bb), c(cc), d(dd), tx(x), ty(y) {}
    // The planar part of a node transform (z terms dropped).
    static AffineTransform fromMat4(const Mat4& matrix);

    Vec2 apply(const Vec2& point) const {
        return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty};
    }
    Rect apply(const Rect& rect) const;
    // this applied after other: result(p) = this(other(p)).
    AffineTransform concat(const AffineTransform& other) const;
    AffineTransform getInverted() const;
    Mat4 toMat4() const;

    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

    static const AffineTransform IDENTITY;
};

}  // namespace engine
