// vorn::ButtonPressBehaviour: how a button shows that it is pressed.
#pragma once

#include <cstdint>

#include "engine/Node.h"
#include "engine/base/RefPtr.h"

namespace vorn {

// A small value copied into each button at creation, so one behaviour can be reused for many
// buttons; it keeps the pressed content alive until the button has taken it.
struct ButtonPressBehaviour {
    static constexpr int32_t KIND_SCALE = 0;
    static constexpr int32_t KIND_CONTENT_CHANGE = 1;
    static constexpr int32_t KIND_EMPTY = 3;

    int32_t kind = KIND_EMPTY;
    // Seconds of the feedback animation.
    float duration = 0.0f;
    // Scale of the content while pressed (scale kind).
    float scale = 1.0f;
    // Shown while pressed (content-change kind).
    engine::RefPtr<engine::Node> pressedContent;
};

}  // namespace vorn
