// Stencil clipping by the stencil's world bounding box.
#include "engine/ClippingNode.h"

#include <new>

#include "engine/Renderer.h"

namespace engine {

namespace {
// Union of the boxes of the node and its visible descendants with a content size; false if none.
bool accumulateBounds(const Node* node, const Mat4& transform, Rect& bounds, bool found) {
    const Size& size = node->getContentSize();
    // A node without an area adds no box, but its children are still examined.
    if (size.width > 0.0f && size.height > 0.0f) {
        Rect box = transform.transformRect(Rect(0.0f, 0.0f, size.width, size.height));
        // Until a box has been found, bounds holds nothing meaningful; a union with it would
        // stretch the area to the origin.
        bounds = found ? bounds.unionWithRect(box) : box;
        found = true;
    }
    for (const Node* child : node->getChildren()) {
        // A hidden child takes its whole subtree out of the area.
        if (child->isVisible()) {
            found = accumulateBounds(child, transform * child->getNodeToParentTransform(), bounds, found);
        }
    }
    return found;
}
}  // namespace

ClippingNode* ClippingNode::create() {
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init()) {
        node->setStencil(stencil);
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingNode::~ClippingNode() {
    if (_stencil) {
        _stencil->release();
    }
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == _stencil) {
        return;
    }
    // The new stencil is retained before the old one is let go, because releasing the old one
    // could otherwise destroy a new one that it holds.
    if (stencil) {
        stencil->retain();
    }
    if (_stencil) {
        // A swap while this node runs must send the exit and enter calls itself; otherwise they
        // come with this node's own onEnter() and onExit().
        if (_running) {
            _stencil->onExit();
        }
        _stencil->release();
    }
    _stencil = stencil;
    if (_stencil && _running) {
        _stencil->onEnter();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    // The stencil is not added to the children, so lifecycle calls have to be forwarded to it by
    // hand here, in onExit() and in cleanup().
    if (_stencil) {
        _stencil->onEnter();
    }
}

void ClippingNode::onExit() {
    if (_stencil) {
        _stencil->onExit();
    }
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (_stencil) {
        _stencil->cleanup();
    }
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    Rect bounds;
    // The stencil is placed like a child: its own transform applies on top of this node's world
    // transform.
    Mat4 stencilWorld = parentTransform * getNodeToParentTransform();
    bool clipped =
        _stencil && _stencil->isVisible() &&
        accumulateBounds(_stencil, stencilWorld * _stencil->getNodeToParentTransform(), bounds, false);
    if (!clipped) {
        // Without a stencil area nothing is shown, as a stencil buffer with nothing drawn would do.
        return;
    }
    // The clip covers the drawing of this node and its children, and each push needs its matching
    // pop, or the clip would leak into later nodes.
    renderer.pushClipRect(bounds);
    Node::visit(renderer, parentTransform, parentFlags);
    renderer.popClipRect();
}

}  // namespace engine
