// SceneSnapshot: a scene's nodes as data (name, kind, visibility, bounds, text, picture).
#pragma once

#include <string>
#include <vector>

#include "engine/base/Rect.h"

namespace engine {

class Node;

// What one node shows, in design coordinates.
struct NodeSnapshot {
    std::string name;
    std::string kind;  // the node's class, without namespace
    int depth = 0;     // 0 for the root
    // Drawn: the node and every ancestor visible, and its displayed opacity above 0.
    bool visible = false;
    Rect bounds;        // Node::getContentBox in world space (axis-aligned)
    std::string text;   // a label's text
    std::string frame;  // the sprite frame's cached name
};

// Lets tests and bug reports see the screen as data instead of pixels: every node depth-first in
// drawing order, as written to a JSON file or searched for a node to tap.
class SceneSnapshot {
public:
    static SceneSnapshot take(Node* root);
    // The node's class without its namespace ("engine::Sprite" is "Sprite").
    static std::string kindOf(const Node& node);

    const std::vector<NodeSnapshot>& getNodes() const { return _nodes; }
    // The first visible node of that name in depth-first order, or nullptr.
    const NodeSnapshot* findVisible(const std::string& name) const;
    // {"frame": frame, "nodes": [{"name", "kind", "depth", "visible", "bounds": [x, y, w, h],
    // "text"?, "frame"?}, …]}; text and frame only for nodes that show one.
    std::string toJson(int frame) const;

private:
    std::vector<NodeSnapshot> _nodes;
};

}  // namespace engine
