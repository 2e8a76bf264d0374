// Axis-aligned rectangle: bounding boxes, texture regions, clip areas and viewports.
#pragma once

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

// Origin is the bottom-left corner in y-up spaces (the top-left one for texture pixel regions).
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr bool operator==(const Rect& r) const { return origin == r.origin && size == r.size; }
    constexpr bool operator!=(const Rect& r) const { return !(*this == r); }

    void setRect(float x, float y, float w, float h);
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }
    bool equals(const Rect& r) const;
    // Edges count as inside, so a touch on the border of a button still hits it.
    bool containsPoint(const Vec2& point) const;
    bool intersectsRect(const Rect& r) const;
    // Overlap of both rectangles; ZERO when they do not overlap.
    Rect getIntersection(const Rect& r) const;
    Rect unionWithRect(const Rect& r) const;

    static const Rect ZERO;
};

}  // namespace engine
