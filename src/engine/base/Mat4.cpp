// Matrix products, inversion and the standard transform constructors.
#include "engine/base/Mat4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
// Builds and combines 4x4 transforms stored column by column, so element (row, col) is m[col * 4 +
// row]. Most builders start from the identity and overwrite just the cells they need. Products
// apply right to left: transforming a point by A * B applies B first and then A. The point and
// rectangle helpers assume an affine matrix, while transformVec4 keeps the w that a projection
// produces.
constexpr float IDENTITY_VALUES[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Other files' static initialisers should use Mat4() instead, since this object may not be
// constructed yet; IDENTITY_VALUES is a compile-time constant and is ready at any time.
const Mat4 Mat4::IDENTITY;

Mat4::Mat4() {
    std::memcpy(m, IDENTITY_VALUES, sizeof(m));
}

Mat4::Mat4(const float columnMajor[16]) {
    std::memcpy(m, columnMajor, sizeof(m));
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        const float* b = o.m + col * 4;
        for (int row = 0; row < 4; ++row) {
            // Column col of the product is this matrix applied to column col of o, whose four
            // floats start at b.
            r.m[col * 4 + row] = m[row] * b[0] + m[4 + row] * b[1] + m[8 + row] * b[2] + m[12 + row] * b[3];
        }
    }
    return r;
}

// The product is complete before it is assigned, so multiplying a matrix by itself works.
Mat4& Mat4::operator*=(const Mat4& other) {
    *this = *this * other;
    return *this;
}

bool Mat4::operator==(const Mat4& other) const {
    // Compares bits, not values: 0.0 and -0.0 differ, and there is no tolerance for rounding.
    return std::memcmp(m, other.m, sizeof(m)) == 0;
}

bool Mat4::isIdentity() const {
    return std::memcmp(m, IDENTITY_VALUES, sizeof(m)) == 0;
}

// The a terms are 2x2 determinants from columns 0 and 1, the b terms from columns 2 and 3, and det
// pairs those on complementary rows. For the identity only a0 and b5 are non-zero, both 1, so det
// is 1.
bool Mat4::inverse(Mat4& out) const {
    // Cofactor expansion over 2x2 sub-determinants.
    float a0 = m[0] * m[5] - m[1] * m[4];
    float a1 = m[0] * m[6] - m[2] * m[4];
    float a2 = m[0] * m[7] - m[3] * m[4];
    float a3 = m[1] * m[6] - m[2] * m[5];
    float a4 = m[1] * m[7] - m[3] * m[5];
    float a5 = m[2] * m[7] - m[3] * m[6];
    float b0 = m[8] * m[13] - m[9] * m[12];
    float b1 = m[8] * m[14] - m[10] * m[12];
    float b2 = m[8] * m[15] - m[11] * m[12];
    float b3 = m[9] * m[14] - m[10] * m[13];
    float b4 = m[9] * m[15] - m[11] * m[13];
    float b5 = m[10] * m[15] - m[11] * m[14];
    float det = a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
    // The limit is absolute, so tiny scales count as singular too: a uniform scale of 0.001 has
    // determinant 1e-9 and passes, while 0.00001 gives 1e-15 and is refused.
    if (std::fabs(det) <= 1e-12f) {
        out = Mat4();
        return false;
    }
    // Results are gathered here first so that out may be this same matrix; writing directly would
    // destroy elements still to be read.
    float r[16];
    r[0] = m[5] * b5 - m[6] * b4 + m[7] * b3;
    r[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
    r[2] = m[13] * a5 - m[14] * a4 + m[15] * a3;
    r[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;
    r[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
    r[5] = m[0] * b5 - m[2] * b2 + m[3] * b1;
    r[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
    r[7] = m[8] * a5 - m[10] * a2 + m[11] * a1;
    r[8] = m[4] * b4 - m[5] * b2 + m[7] * b0;
    r[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
    r[10] = m[12] * a4 - m[13] * a2 + m[15] * a0;
    r[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;
    r[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
    r[13] = m[0] * b3 - m[1] * b1 + m[2] * b0;
    r[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
    r[15] = m[8] * a3 - m[9] * a1 + m[10] * a0;
    float inv = 1.0f / det;
    for (int i = 0; i < 16; ++i) {
        out.m[i] = r[i] * inv;
    }
    return true;
}

Mat4 Mat4::getInversed() const {
    Mat4 out;
    // The result flag is dropped, so a singular matrix silently yields the identity. Call
    // inverse() where that matters.
    inverse(out);
    return out;
}

Mat4 Mat4::getTransposed() const {
    Mat4 t;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            t.m[col * 4 + row] = m[row * 4 + col];
        }
    }
    return t;
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
    // The bottom row is not read, so a projection matrix needs transformVec4 instead.
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec2 Mat4::transformPoint(const Vec2& p) const {
    return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
}

Vec3 Mat4::transformVector(const Vec3& v) const {
    // Leaving out m[12] to m[14] keeps translation from affecting directions.
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

void Mat4::transformVec4(float x, float y, float z, float w, float out[4]) const {
    for (int row = 0; row < 4; ++row) {
        out[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
    }
}

// All four corners are needed because a rotation can make any of them the extreme. Turning the
// rectangle (0, 0, 2, 1) a quarter turn about z gives corners (0, 0), (0, 2), (-1, 0) and (-1, 2),
// so the box is (-1, 0, 1, 2).
Rect Mat4::transformRect(const Rect& rect) const {
    Vec2 corners[4] = {transformPoint(Vec2(rect.getMinX(), rect.getMinY())),
                       transformPoint(Vec2(rect.getMaxX(), rect.getMinY())),
                       transformPoint(Vec2(rect.getMinX(), rect.getMaxY())),
                       transformPoint(Vec2(rect.getMaxX(), rect.getMaxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Mat4 Mat4::createTranslation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::createScale(float x, float y, float z) {
    Mat4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

// A quarter turn takes +y to +z.
Mat4 Mat4::createRotationX(float radians) {
    Mat4 r;
    float c = std::cos(radians), s = std::sin(radians);
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

// A quarter turn takes +z to +x, which is why the minus sign sits in the first column here.
Mat4 Mat4::createRotationY(float radians) {
    Mat4 r;
    float c = std::cos(radians), s = std::sin(radians);
    r.m[0] = c;
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

// A quarter turn takes +x to +y.
Mat4 Mat4::createRotationZ(float radians) {
    Mat4 r;
    float c = std::cos(radians), s = std::sin(radians);
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

// f is the cotangent of half the vertical angle, so 90 degrees gives 1. The aspect must not be
// zero and the two planes must differ. With planes at 1 and 3, m[10] is -2 and m[14] is -3: z = -1
// gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
Mat4 Mat4::createPerspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    float f = 1.0f / std::tan(degreesToRadians(fovYDegrees) * 0.5f);
    Mat4 r;
    // The identity's m[15] must go, or 1 would be added to the w that m[11] sets to -z.
    std::memset(r.m, 0, sizeof(r.m));
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (zFar + zNear) / (zNear - zFar);
    r.m[11] = -1.0f;
    r.m[14] = 2.0f * zFar * zNear / (zNear - zFar);
    return r;
}

// Scales and shifts each range onto -1 to 1. With left 0 and right 800, m[0] is 0.0025 and m[12]
// is -1, so x = 800 lands on 1. Opposite planes must differ, since their distance is a divisor.
Mat4 Mat4::createOrthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
    Mat4 r;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (zFar - zNear);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(zFar + zNear) / (zFar - zNear);
    return r;
}

// The camera axes become the rows of the rotation, with forward negated so that the view looks
// along -z. The eye must differ from the target and up must not be parallel to the view direction,
// otherwise there is no sideways axis to normalise.
Mat4 Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    Vec3 forward = (target - eye).getNormalized();
    Vec3 side = forward.cross(up).getNormalized();
    Vec3 realUp = side.cross(forward);
    Mat4 r;
    r.m[0] = side.x;
    r.m[4] = side.y;
    r.m[8] = side.z;
    r.m[1] = realUp.x;
    r.m[5] = realUp.y;
    r.m[9] = realUp.z;
    r.m[2] = -forward.x;
    r.m[6] = -forward.y;
    r.m[10] = -forward.z;
    // Minus the eye position measured along each camera axis, which moves the eye to the origin;
    // the third term is positive because its axis is already negated.
    r.m[12] = -side.dot(eye);
    r.m[13] = -realUp.dot(eye);
    r.m[14] = forward.dot(eye);
    return r;
}

}  // namespace engine
