// Width and height of a node's content or of the design area.
#pragma once

#include "engine/base/Vec2.h"

namespace engine {

// Kept apart from Vec2 so that sizes and positions are not mixed up by accident.
struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr explicit Size(const Vec2& v) : width(v.x), height(v.y) {}
    // Implicit so that a size can be used as a point, e.g. setPosition(winSize / 2).
    constexpr operator Vec2() const { return {width, height}; }  // NOLINT

    constexpr Size operator+(const Size& s) const { return {width + s.width, height + s.height}; }
    constexpr Size operator-(const Size& s) const { return {width - s.width, height - s.height}; }
    constexpr Size operator*(float f) const { return {width * f, height * f}; }
    constexpr Size operator/(float f) const { return {width / f, height / f}; }
    constexpr bool operator==(const Size& s) const { return width == s.width && height == s.height; }
    constexpr bool operator!=(const Size& s) const { return !(*this == s); }

    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    bool equals(const Size& s) const { return fuzzyEquals(width, s.width) && fuzzyEquals(height, s.height); }

    static const Size ZERO;
};

}  // namespace engine
