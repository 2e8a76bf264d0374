// Geometry text of frame lists: well-formed values and malformed text.
#include <gtest/gtest.h>

#include "engine/base/GeometryString.h"

using engine::PointFromString;
using engine::Rect;
using engine::RectFromString;
using engine::Size;
using engine::SizeFromString;
using engine::Vec2;

TEST(GeometryStringTest, ReadsRectsPointsAndSizes) {
    const struct {
        const char* text;
        Rect rect;
    } rects[] = {
        {"{{2,4},{30,40}}", Rect(2, 4, 30, 40)},
        {" { { 1.5 , -2 } , { 3e1 , +4 } } ", Rect(1.5f, -2, 30, 4)},
        {"{{0,0},{0,0}}", Rect::ZERO},
        // Malformed: each gives zero instead of a partial value.
        {"", Rect::ZERO},
        {"{{2,4},{30}}", Rect::ZERO},
        {"{{2,4},{30,40}", Rect::ZERO},
        {"{{2,4},{30,40}}x", Rect::ZERO},
        {"{2,4,30,40}", Rect::ZERO},
        {"{{a,4},{30,40}}", Rect::ZERO},
        {"{{2,4}{30,40}}", Rect::ZERO},
        {"}}}}{{{{", Rect::ZERO},
    };
    for (const auto& c : rects) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RectFromString(c.text), c.rect);
    }

    EXPECT_EQ(PointFromString("{-3,7.25}"), Vec2(-3, 7.25f));
    EXPECT_EQ(PointFromString("{3}"), Vec2::ZERO);
    EXPECT_EQ(PointFromString("{3,4,5}"), Vec2::ZERO);
    EXPECT_EQ(PointFromString("3,4"), Vec2::ZERO);
    EXPECT_EQ(SizeFromString("{64, 32}"), Size(64, 32));
    EXPECT_EQ(SizeFromString("{64,"), Size::ZERO);

    // The optional forms tell a written zero from text that does not read.
    EXPECT_EQ(engine::parseRect("{{0,0},{0,0}}"), Rect::ZERO);
    EXPECT_FALSE(engine::parseRect("{{0,0},{0}}").has_value());
    EXPECT_EQ(engine::parsePoint("{0,0}"), Vec2::ZERO);
    EXPECT_FALSE(engine::parsePoint("{0 0}").has_value());
    EXPECT_FALSE(engine::parseSize("").has_value());
}
