// The easing curves, from the standard closed-form definitions.
#include "engine/Tween.h"

#include <cmath>

#include "engine/base/MathUtil.h"

namespace engine::tweenfunc {

namespace {

// How far back and overshooting curves swing past their ends (about 10 %).
constexpr float BACK_OVERSHOOT = 1.70158f;

}  // namespace

float sineEaseIn(float t) {
    return 1.0f - std::cos(t * PI / 2.0f);
}

float sineEaseOut(float t) {
    return std::sin(t * PI / 2.0f);
}

float sineEaseInOut(float t) {
    return -0.5f * (std::cos(PI * t) - 1.0f);
}

float quadEaseInOut(float t) {
    t *= 2.0f;
    if (t < 1.0f) {
        return 0.5f * t * t;
    }
    t -= 1.0f;
    return -0.5f * (t * (t - 2.0f) - 1.0f);
}

float cubicEaseIn(float t) {
    return t * t * t;
}

float cubicEaseOut(float t) {
    t -= 1.0f;
    return t * t * t + 1.0f;
}

float quintEaseIn(float t) {
    return t * t * t * t * t;
}

float quintEaseOut(float t) {
    t -= 1.0f;
    return t * t * t * t * t + 1.0f;
}

float backEaseIn(float t) {
    return t * t * ((BACK_OVERSHOOT + 1.0f) * t - BACK_OVERSHOOT);
}

float backEaseOut(float t) {
    t -= 1.0f;
    return t * t * ((BACK_OVERSHOOT + 1.0f) * t + BACK_OVERSHOOT) + 1.0f;
}

float elasticEaseOut(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
    }
    if (period <= 0.0f) {
        return t;  // no spring to swing with
    }
    float shift = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * 2.0f * PI / period) + 1.0f;
}

float bounceEaseOut(float t) {
    // Four parabolic hops of shrinking height, each touching 1 where the previous one lands.
    constexpr float K = 7.5625f;
    constexpr float D = 2.75f;
    if (t < 1.0f / D) {
        return K * t * t;
    }
    if (t < 2.0f / D) {
        t -= 1.5f / D;
        return K * t * t + 0.75f;
    }
    if (t < 2.5f / D) {
        t -= 2.25f / D;
        return K * t * t + 0.9375f;
    }
    t -= 2.625f / D;
    return K * t * t + 0.984375f;
}

float easeIn(float t, float rate) {
    return std::pow(t, rate);
}

float easeOut(float t, float rate) {
    return std::pow(t, 1.0f / rate);
}

}  // namespace engine::tweenfunc
