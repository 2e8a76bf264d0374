// Points, sizes and rectangles written as text in frame lists: "{x,y}", "{w,h}", "{{x,y},{w,h}}".
#pragma once

#include <optional>
#include <string>

#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

// Frame lists store geometry as brace-grouped numbers; malformed text (wrong grouping, missing or
// unreadable numbers) gives the zero value instead of garbage.
Vec2 PointFromString(const std::string& text);
Size SizeFromString(const std::string& text);
Rect RectFromString(const std::string& text);

// The same, telling malformed text apart from a real zero.
std::optional<Vec2> parsePoint(const std::string& text);
std::optional<Size> parseSize(const std::string& text);
std::optional<Rect> parseRect(const std::string& text);

}  // namespace engine
