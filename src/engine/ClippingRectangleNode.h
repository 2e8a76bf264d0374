// A node that clips its children to a rectangle in its own space.
#pragma once

#include "engine/Node.h"

namespace engine {

// Scrolling lists and progress bars show only part of their content; a clip rectangle does that
// without a stencil buffer.
class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    void setClippingRegion(const Rect& region) { _clippingRegion = region; }
    const Rect& getClippingRegion() const { return _clippingRegion; }
    void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    bool isClippingEnabled() const { return _clippingEnabled; }

    void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingRectangleNode() = default;

    Rect _clippingRegion;
    bool _clippingEnabled = true;
};

}  // namespace engine
