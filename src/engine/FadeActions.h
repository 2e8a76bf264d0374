// Opacity changes: to a value, fully in, fully out.
#pragma once

#include <cstdint>

#include "engine/ActionInterval.h"

namespace engine {

// Changes the target's opacity to the given value. Values are truncated like the usual engines
// do and kept within 0-255 when an overshooting ease drives them past the ends.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;
    FadeTo* reverse() const override;

protected:
    bool initWithOpacity(float duration, uint8_t opacity);

    uint8_t _toOpacity = 255;
    uint8_t _fromOpacity = 255;
};

// Fades to fully opaque.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

// Fades to fully transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

}  // namespace engine
