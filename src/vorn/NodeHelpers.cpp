// Node geometry, visibility and traversal helpers of the toolkit.
#include "vorn/NodeHelpers.h"

#include <algorithm>

namespace vorn {

float getNodeWorldWidth(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width, 0)).x -
           node->convertToWorldSpace(engine::Vec2(0, 0)).x;
}

float getNodeWorldHeight(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(0, size.height)).y -
           node->convertToWorldSpace(engine::Vec2(0, 0)).y;
}

bool isWorldPointInNode(const engine::Vec2& point, const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    const engine::Vec2 first = node->convertToWorldSpace(engine::Vec2(-size.width / 2, -size.height / 2));
    const engine::Vec2 second = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    // Minimum and maximum of the corners, so that rotated or flipped nodes still give a box.
    return std::min(first.x, second.x) <= point.x && point.x <= std::max(first.x, second.x) &&
           std::min(first.y, second.y) <= point.y && point.y <= std::max(first.y, second.y);
}

bool isNodeVisibleInSceneGraph(const engine::Node* node) {
    for (const engine::Node* current = node; current != nullptr; current = current->getParent()) {
        if (!current->isVisible()) {
            return false;
        }
    }
    return true;
}

void traverseNodeDescendants(engine::Node* node, const std::function<void(engine::Node*)>& visitor,
                             bool includeSelf, bool parentFirst) {
    if (includeSelf && parentFirst) {
        visitor(node);
    }
    // A copy holds the children, so a visitor that detaches one cannot destroy it mid-walk.
    const engine::Vector<engine::Node*> children = node->getChildren();
    for (engine::Node* child : children) {
        if (!includeSelf && parentFirst) {
            visitor(child);
        }
        traverseNodeDescendants(child, visitor, includeSelf, parentFirst);
        if (!includeSelf && !parentFirst) {
            visitor(child);
        }
    }
    if (includeSelf && !parentFirst) {
        visitor(node);
    }
}

}  // namespace vorn
