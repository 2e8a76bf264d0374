// The action that only lets time pass.
#pragma once

#include "engine/ActionInterval.h"

namespace engine {

// A pause inside sequences; does nothing to its target.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

    void update(float t) override;
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

}  // namespace engine
