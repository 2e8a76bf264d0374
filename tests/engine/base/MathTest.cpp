// Matrix, rectangle, affine and colour arithmetic the scene graph builds on.
#include <gtest/gtest.h>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Mat4.h"
#include "engine/base/Rect.h"

using namespace engine;

namespace {

// Compares each component with an absolute tolerance, because the rotations leave float rounding:
// the cosine of PI / 2 as a float is tiny but not zero.
void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Mat4Test, ProductAppliesRightOperandFirst) {
    // The point (1, 1, 0) is scaled to (2, 3, 0) and then moved to (12, 3, 0). In the other order
    // the offset would be doubled as well, giving x = 22.
    Mat4 m = Mat4::createTranslation(10, 0, 0) * Mat4::createScale(2, 3, 1);
    expectNear(m.transformPoint(Vec3(1, 1, 0)), Vec3(12, 3, 0));
    // Counter-clockwise about +z.
    expectNear(Mat4::createRotationZ(PI / 2).transformPoint(Vec3(1, 0, 0)), Vec3(0, 1, 0));
    // The same right-handed sense about the other axes: about +y, x turns towards -z, and about
    // +x, y turns towards +z.
    expectNear(Mat4::createRotationY(PI / 2).transformPoint(Vec3(1, 0, 0)), Vec3(0, 0, -1));
    expectNear(Mat4::createRotationX(PI / 2).transformPoint(Vec3(0, 1, 0)), Vec3(0, 0, 1));
}

TEST(Mat4Test, InverseUndoesCompositeTransformAndRejectsSingular) {
    Mat4 m = Mat4::createTranslation(5, -7, 2) * Mat4::createRotationY(0.4f) * Mat4::createRotationZ(1.1f) *
             Mat4::createScale(2, 0.5f, 3);
    Mat4 inverse;
    ASSERT_TRUE(m.inverse(inverse));
    Vec3 p(3, 4, -1);
    expectNear(inverse.transformPoint(m.transformPoint(p)), p);

    Mat4 singular = Mat4::createScale(0, 1, 1);
    // The scale of 0 on x flattens space, so no inverse exists. The output still holds the valid
    // inverse from above, so the identity check shows that a failure overwrites it.
    EXPECT_FALSE(singular.inverse(inverse));
    EXPECT_TRUE(inverse.isIdentity());
}

TEST(Mat4Test, PerspectiveLookAtMapsTargetPlaneToClipSpace) {
    // A camera at the distance where a 60 degree frustum spans 200 units vertically.
    float eye = 100.0f / std::tan(degreesToRadians(30.0f));
    // The eye is 100 / tan(30°), about 173.2, away, so half the height seen at z = 0 is 100 and,
    // at aspect 2, half the width is 200. Around (200, 100) that covers x 0 to 400 and y 0 to 200.
    Mat4 vp = Mat4::createPerspective(60, 2.0f, 1, 1000) *
              Mat4::createLookAt(Vec3(200, 100, eye), Vec3(200, 100, 0), Vec3(0, 1, 0));
    float out[4];
    vp.transformVec4(0, 0, 0, 1, out);
    // transformVec4 leaves the perspective division to the caller. Divided by w, the lower left
    // corner lands at (-1, -1) and the upper right one at (1, 1).
    EXPECT_NEAR(out[0] / out[3], -1.0f, 1e-4f);
    EXPECT_NEAR(out[1] / out[3], -1.0f, 1e-4f);
    vp.transformVec4(400, 200, 0, 1, out);
    EXPECT_NEAR(out[0] / out[3], 1.0f, 1e-4f);
    EXPECT_NEAR(out[1] / out[3], 1.0f, 1e-4f);
}

TEST(RectTest, QueriesOnATable) {
    // Spans x 10 to 40 and y 20 to 60. Points on the edges count as inside, the far corner (40,
    // 60) included.
    Rect r(10, 20, 30, 40);
    struct Case {
        Vec2 point;
        bool inside;
    } cases[] = {
        {{10, 20}, true}, {{40, 60}, true}, {{25, 40}, true}, {{9.9f, 30}, false}, {{20, 60.1f}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
    // The overlap runs from x 30 to 40 and y 50 to 60, so it is 10 x 10.
    EXPECT_EQ(r.getIntersection(Rect(30, 50, 100, 100)), Rect(30, 50, 10, 10));
    EXPECT_EQ(r.getIntersection(Rect(100, 100, 5, 5)), Rect::ZERO);
    EXPECT_FALSE(r.intersectsRect(Rect(100, 100, 5, 5)));
    EXPECT_EQ(r.unionWithRect(Rect(0, 0, 5, 5)), Rect(0, 0, 40, 60));
    EXPECT_FLOAT_EQ(r.getMidX(), 25.0f);
    EXPECT_FLOAT_EQ(r.getMaxY(), 60.0f);
}

TEST(Mat4Test, TransformRectIsTheBoxAroundTheRotatedCorners) {
    // Turned by 45°, (2, 0) and (0, 2) go to x = √2 and -√2, and (2, 2) goes to (0, 2√2), which
    // sets the height.
    Rect box = Mat4::createRotationZ(PI / 4).transformRect(Rect(0, 0, 2, 2));
    EXPECT_NEAR(box.getMinX(), -std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(box.getMaxX(), std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(box.size.height, 2 * std::sqrt(2.0f), 1e-5f);
}

TEST(AffineTransformTest, ConcatInvertAndMatrixAgree) {
    AffineTransform scale = AffineTransform::scale(2, 4);
    AffineTransform move = AffineTransform::translation(10, 20);
    // (1, 1) becomes (2, 4) and then (12, 24).
    AffineTransform both = move.concat(scale);  // scale first
    Vec2 p = both.apply(Vec2(1, 1));
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 24);
    Vec2 back = both.getInverted().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-5f);
    EXPECT_NEAR(back.y, 1, 1e-5f);
    Vec2 viaMatrix = AffineTransform::fromMat4(both.toMat4()).apply(Vec2(3, -2));
    EXPECT_EQ(viaMatrix, both.apply(Vec2(3, -2)));
}

TEST(ColorTest, ConversionsRoundAndClamp) {
    // 0.5 x 255 = 127.5 rounds up to 128, and 2.0 is limited to 255.
    EXPECT_EQ(Color4B(Color4F(1.0f, 0.5f, 0.0f, 2.0f)), Color4B(255, 128, 0, 255));
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    Color4F f(Color3B(255, 0, 51), 0.5f);
    // 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(f.b, 0.2f);
    EXPECT_FLOAT_EQ(f.a, 0.5f);
}

}  // namespace
