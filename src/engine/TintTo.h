// Colour change of a node to a given colour.
#pragma once

#include <cstdint>

#include "engine/ActionInterval.h"
#include "engine/base/Color.h"

namespace engine {

// Changes the target's colour to the given one, channel by channel (truncated, kept in 0-255).
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;
    TintTo* reverse() const override;

private:
    Color3B _to;
    Color3B _from;
};

}  // namespace engine
