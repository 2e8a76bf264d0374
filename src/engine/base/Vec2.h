// Two-component vector used for positions, anchors and directions in design pixels.
#pragma once

#include <cmath>

#include "engine/base/MathUtil.h"

namespace engine {

// A point or direction in a node's space; y points up.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    constexpr Vec2 operator+(const Vec2& v) const { return {x + v.x, y + v.y}; }
    constexpr Vec2 operator-(const Vec2& v) const { return {x - v.x, y - v.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked: dividing by zero gives infinities or NaN instead of an error.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vec2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
    // Exact comparison, so two results that differ by rounding are unequal, and a vector holding
    // NaN does not even equal itself. fuzzyEquals() allows for rounding.
    constexpr bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    constexpr bool operator!=(const Vec2& v) const { return !(*this == v); }

    void set(float xx, float yy) {
        x = xx;
        y = yy;
    }
    bool isZero() const { return x == 0.0f && y == 0.0f; }
    // The tolerance is inclusive and applies to each axis separately, so the accepted area is a
    // square: (0, 0) and (3, 3) match with tolerance 3 although they are about 4.24 apart.
    bool fuzzyEquals(const Vec2& v, float tolerance) const {
        return std::fabs(x - v.x) <= tolerance && std::fabs(y - v.y) <= tolerance;
    }
    float getLength() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, which is enough for comparing lengths as long as the other side is
    // squared too.
    float getLengthSq() const { return x * x + y * y; }
    float length() const { return getLength(); }
    float lengthSquared() const { return getLengthSq(); }
    float getDistance(const Vec2& v) const { return (*this - v).getLength(); }
    float getDistanceSq(const Vec2& v) const { return (*this - v).getLengthSq(); }
    float distance(const Vec2& v) const { return getDistance(v); }
    float dot(const Vec2& v) const { return x * v.x + y * v.y; }
    // The z component of the 3-D cross product: positive when v lies counter-clockwise from this
    // vector, as (1, 0) cross (0, 1) = 1, and zero when they are parallel. getAngle(v) takes its
    // sign from here.
    float cross(const Vec2& v) const { return x * v.y - y * v.x; }
    // Angle of the vector in radians, counter-clockwise from +x.
    float getAngle() const { return std::atan2(y, x); }
    // Signed angle in radians from this vector to v.
    float getAngle(const Vec2& v) const { return std::atan2(cross(v), dot(v)); }
    // A quarter turn counter-clockwise with the length kept: (1, 0) becomes (0, 1).
    Vec2 getPerp() const { return {-y, x}; }
    Vec2 getNormalized() const {
        float len = getLength();
        // A zero vector has no direction and is returned unchanged, so callers must not count on a
        // length of 1.
        return len > 0.0f ? Vec2(x / len, y / len) : *this;
    }
    void normalize() { *this = getNormalized(); }
    // Rotated counter-clockwise about the origin by the given radians.
    Vec2 rotateByAngle(const Vec2& pivot, float radians) const {
        float c = std::cos(radians);
        float s = std::sin(radians);
        // Only the offset from the pivot is rotated, then the pivot is added back. (3, 1) turned a
        // quarter about (1, 1) has the offset (2, 0), which becomes (0, 2), giving (1, 3) up to
        // rounding.
        Vec2 d = *this - pivot;
        return pivot + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
    // Alpha is not clamped: 0 gives this vector, 1 gives the target, and 1.5 goes half the
    // distance beyond it.
    Vec2 lerp(const Vec2& target, float alpha) const { return *this * (1.0f - alpha) + target * alpha; }

    // Constants of the struct's own type can only be declared here, because Vec2 is still
    // incomplete inside its own definition.
    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 UNIT_X;
    static const Vec2 UNIT_Y;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

constexpr Vec2 operator*(float s, const Vec2& v) {
    return v * s;
}

}  // namespace engine
