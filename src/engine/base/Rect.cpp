// Rectangle queries.
#include "engine/base/Rect.h"

#include <algorithm>

namespace engine {

// Compares and combines rectangles through their minimum and maximum edges, which are computed
// from origin and size on every call. The queries expect sizes that are not negative: with a
// negative width the maximum lies below the minimum and no point is inside.
const Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

void Rect::setRect(float x, float y, float w, float h) {
    origin.set(x, y);
    size.setSize(w, h);
}

bool Rect::equals(const Rect& r) const {
    return origin.fuzzyEquals(r.origin, FLOAT_EPSILON) && size.equals(r.size);
}

bool Rect::containsPoint(const Vec2& point) const {
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& r) const {
    // Touching edges count as meeting: spans 0 to 10 and 10 to 20 intersect, though
    // getIntersection gives ZERO for them.
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
}

Rect Rect::getIntersection(const Rect& r) const {
    float minX = std::max(getMinX(), r.getMinX());
    float minY = std::max(getMinY(), r.getMinY());
    float maxX = std::min(getMaxX(), r.getMaxX());
    float maxY = std::min(getMaxY(), r.getMaxY());
    if (maxX <= minX || maxY <= minY) {
        return ZERO;
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    // An empty rectangle still counts: (5, 5, 2, 2) joined with ZERO gives (0, 0, 7, 7).
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine
