// Clip-rectangle traversal.
#include "engine/ClippingRectangleNode.h"

#include <new>

#include "engine/Renderer.h"

namespace engine {

// Draws a node and its children inside a clip rectangle that follows the node's transform, or
// without one when clipping is switched off. A node created without a region starts with an empty
// one and clipping enabled.
ClippingRectangleNode* ClippingRectangleNode::create() {
    return create(Rect::ZERO);
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
    auto* node = new (std::nothrow) ClippingRectangleNode();
    if (node && node->init()) {
        node->setClippingRegion(clippingRegion);
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

void ClippingRectangleNode::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    if (!_clippingEnabled) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    Mat4 world = parentTransform * getNodeToParentTransform();
    // The region moves from node space to world space: (0, 0, 100, 50) under a shift of (20, 10)
    // clips to (20, 10, 100, 50).
    renderer.pushClipRect(world.transformRect(_clippingRegion));
    Node::visit(renderer, parentTransform, parentFlags);
    renderer.popClipRect();
}

}  // namespace engine
