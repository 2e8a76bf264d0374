// A full-screen grouping node, the usual base of menus, HUDs and popups.
#pragma once

#include "engine/Node.h"

namespace engine {

// Sized to the design area, with its bottom-left corner at its position and its anchor in the
// middle, so that scaling a layer (popups) happens about its centre.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer();
};

}  // namespace engine
