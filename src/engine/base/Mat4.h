// 4x4 matrix for node transforms (with 3-D rotation) and the camera projection.
#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vec3.h"

namespace engine {

// Column-major like the usual graphics convention: m[12], m[13], m[14] hold the translation and a
// point is transformed as M * (x, y, z, 1).
struct Mat4 {
    float m[16];

    Mat4();  // identity
    explicit Mat4(const float columnMajor[16]);

    Mat4 operator*(const Mat4& other) const;
    Mat4& operator*=(const Mat4& other);
    bool operator==(const Mat4& other) const;
    bool operator!=(const Mat4& other) const { return !(*this == other); }

    bool isIdentity() const;
    // Inverse; identity (and false) when the matrix is singular, e.g. a node scaled to zero.
    bool inverse(Mat4& out) const;
    Mat4 getInversed() const;
    Mat4 getTransposed() const;

    Vec3 transformPoint(const Vec3& point) const;    // w = 1, no perspective divide
    Vec2 transformPoint(const Vec2& point) const;    // z = 0, w = 1
    Vec3 transformVector(const Vec3& vector) const;  // w = 0
    // Full homogeneous transform: out = M * (x, y, z, w).
    void transformVec4(float x, float y, float z, float w, float out[4]) const;
    // Axis-aligned box around the transformed rectangle (z = 0 plane, z of the result dropped).
    Rect transformRect(const Rect& rect) const;

    static Mat4 createTranslation(float x, float y, float z);
    static Mat4 createScale(float x, float y, float z);
    // Right-handed rotations in radians (counter-clockwise seen from the positive axis).
    static Mat4 createRotationX(float radians);
    static Mat4 createRotationY(float radians);
    static Mat4 createRotationZ(float radians);
    // OpenGL-style perspective projection into clip space (-1..1 on every axis).
    static Mat4 createPerspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Mat4 createOrthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    static Mat4 createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up);

    static const Mat4 IDENTITY;
};

}  // namespace engine
