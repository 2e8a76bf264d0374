// The toolkit's node helpers: world sizes, hit boxes, visibility and subtree traversal.
#pragma once

#include <functional>

#include "engine/Node.h"
#include "engine/base/Vec2.h"

namespace vorn {

// World-space width of the node's content: world x of (content width, 0) minus that of the origin.
float getNodeWorldWidth(const engine::Node* node);
// World-space height of the node's content: world y of (0, content height) minus that of the origin.
float getNodeWorldHeight(const engine::Node* node);

// Whether the world point lies in the box of the node's content size centred on its origin (the
// toolkit's labels, buttons and images are drawn around their origin), bounds inclusive.
bool isWorldPointInNode(const engine::Vec2& point, const engine::Node* node);

// True when the node and every ancestor are visible.
bool isNodeVisibleInSceneGraph(const engine::Node* node);

// Visits every descendant once (and the node itself with includeSelf), each parent before its
// descendants with parentFirst and after them otherwise, children in the engine's child order.
void traverseNodeDescendants(engine::Node* node, const std::function<void(engine::Node*)>& visitor,
                             bool includeSelf, bool parentFirst);

}  // namespace vorn
