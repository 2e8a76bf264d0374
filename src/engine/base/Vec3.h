// Three-component vector for 3-D rotation angles and transformed vertex positions.
#pragma once

#include <cmath>

#include "engine/base/Vec2.h"

namespace engine {

// A point in world space (z towards the viewer) or a triple of Euler angles in degrees.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
    // Explicit, so that a Vec2 does not turn into a Vec3 unnoticed where one is expected.
    constexpr explicit Vec3(const Vec2& v, float zz = 0.0f) : x(v.x), y(v.y), z(zz) {}

    constexpr Vec3 operator+(const Vec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vec3 operator-(const Vec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Exact comparison per component; there is no tolerant variant here, so rounded results should
    // be compared by the length of their difference.
    constexpr bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    constexpr bool operator!=(const Vec3& v) const { return !(*this == v); }

    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    // Perpendicular to both operands, and the order matters: (1, 0, 0) cross (0, 1, 0) is (0, 0,
    // 1), while swapping the two gives (0, 0, -1). Parallel vectors give zero.
    Vec3 cross(const Vec3& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    Vec3 getNormalized() const {
        float len = length();
        // The test keeps a zero vector from being divided by zero; it comes back unchanged, not
        // with length 1.
        return len > 0.0f ? *this / len : *this;
    }
    // Simply drops z; no perspective division takes place.
    Vec2 xy() const { return {x, y}; }

    static const Vec3 ZERO;
    static const Vec3 ONE;
};

}  // namespace engine
