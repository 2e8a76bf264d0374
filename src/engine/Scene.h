// The root of a screen's node tree; the Director runs one at a time.
#pragma once

#include "engine/Node.h"

namespace engine {

// Spans the design area with its bottom-left corner at its position.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene();
};

}  // namespace engine
