// Angle conversions and float comparison shared by the engine's math types.
#pragma once

#include <cmath>

namespace engine {

constexpr float PI = 3.14159265358979323846f;
constexpr float FLOAT_EPSILON = 1e-6f;

constexpr float degreesToRadians(float degrees) {
    return degrees * (PI / 180.0f);
}
constexpr float radiansToDegrees(float radians) {
    return radians * (180.0f / PI);
}

inline bool fuzzyEquals(float a, float b, float tolerance = FLOAT_EPSILON) {
    return std::fabs(a - b) <= tolerance;
}

}  // namespace engine
