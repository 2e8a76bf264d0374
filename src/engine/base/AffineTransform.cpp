// Composition, inversion and conversions of AffineTransform.
#include "engine/base/AffineTransform.h"

namespace engine {

// Composes, inverts and converts planar transforms, borrowing Mat4 for rectangles.
const AffineTransform AffineTransform::IDENTITY;

AffineTransform AffineTransform::fromMat4(const Mat4& matrix) {
    const float* m = matrix.m;
    // Indices 12 and 13 hold the translation, matching the layout toMat4 writes.
    return {m[0], m[1], m[4], m[5], m[12], m[13]};
}

Rect AffineTransform::apply(const Rect& rect) const {
    return toMat4().transformRect(rect);
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

AffineTransform AffineTransform::getInverted() const {
    float det = a * d - b * c;
    // A transform that flattens the plane has no inverse, so callers get the identity. Otherwise,
    // scaling x by 2 and y by 4 with tx = 6 has det 8 and inverts to a = 0.5, tx = -3.
    if (det == 0.0f) {
        return IDENTITY;
    }
    float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

Mat4 AffineTransform::toMat4() const {
    Mat4 r;
    r.m[0] = a;
    r.m[1] = b;
    r.m[4] = c;
    r.m[5] = d;
    r.m[12] = tx;
    r.m[13] = ty;
    return r;
}

}  // namespace engine
