// SceneSnapshot: a scene's nodes as data (name, kind, visibility, bounds, text, picture).
#include "engine/SceneSnapshot.h"

#include <cxxabi.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/base/Utf8.h"

namespace engine {

namespace {

using FrameNames = std::unordered_map<const SpriteFrame*, std::string>;

// Appends the node and then, recursively, its children, so a parent stands before its subtree in
// the flat list and depth alone keeps the shape of the tree.
void _collect(Node* node, int depth, bool parentVisible, const FrameNames& frameNames,
              std::vector<NodeSnapshot>& nodes) {
    NodeSnapshot snapshot;
    snapshot.name = node->getName();
    snapshot.kind = SceneSnapshot::kindOf(*node);
    snapshot.depth = depth;
    const bool shown = parentVisible && node->isVisible();
    // Opacity is tested for each node but not handed down: only shown reaches the children, so a
    // displayed opacity of 0 here does not by itself mark them invisible.
    snapshot.visible = shown && node->getDisplayedOpacity() > 0;
    snapshot.bounds = node->getNodeToWorldTransform().transformRect(node->getContentBox());
    snapshot.text = node->getLabelText();
    if (const auto* sprite = dynamic_cast<const Sprite*>(node)) {
        // A sprite frame that is missing from the name table leaves the snapshot's frame empty,
        // and toJson() then omits it.
        const auto name = frameNames.find(sprite->getSpriteFrame());
        if (name != frameNames.end()) snapshot.frame = name->second;
    }
    nodes.push_back(std::move(snapshot));
    // Sorted before the children are read, so that siblings are listed in their sorted order. This
    // works on the live node, which is why it is not const.
    node->sortAllChildren();
    for (Node* child : node->getChildren()) _collect(child, depth + 1, shown, frameNames, nodes);
}

}  // namespace

// "engine::Sprite" -> "Sprite"; namespaces inside template arguments stay.
std::string SceneSnapshot::kindOf(const Node& node) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it has to be released with free and not with
    // delete.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status), &std::free);
    std::string kind = status == 0 && demangled ? demangled.get() : typeid(node).name();
    // Searches backwards from the first '<', or from the end if there is none. In
    // "engine::Foo<a::B>" the '<' is at 11, the "::" found is at 6, and "Foo<a::B>" remains.
    const size_t scope = kind.rfind("::", kind.find('<'));
    return scope == std::string::npos ? kind : kind.substr(scope + 2);
}

SceneSnapshot SceneSnapshot::take(Node* root) {
    SceneSnapshot snapshot;
    // A null root gives an empty snapshot. The frame names are fetched once and passed down the
    // whole recursion.
    if (root) _collect(root, 0, true, SpriteFrameCache::getInstance()->getNamesByFrame(), snapshot._nodes);
    return snapshot;
}

// The result points into this snapshot's own vector, so it must not be used after the snapshot is
// destroyed or assigned to.
const NodeSnapshot* SceneSnapshot::findVisible(const std::string& name) const {
    for (const NodeSnapshot& node : _nodes) {
        if (node.visible && node.name == name) return &node;
    }
    return nullptr;
}

std::string SceneSnapshot::toJson(int frame) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.SetMaxDecimalPlaces(2);  // design pixels: hundredths are plenty
    // Label texts and names may hold malformed UTF-8; the file stays valid JSON either way.
    auto string = [&](const std::string& text) {
        const std::string valid = Utf8::sanitized(text);
        writer.String(valid.c_str(), rapidjson::SizeType(valid.size()));
    };
    writer.StartObject();
    // At this level the key holds the caller's frame number; inside a node the same key holds a
    // picture name.
    writer.Key("frame");
    writer.Int(frame);
    writer.Key("nodes");
    writer.StartArray();
    for (const NodeSnapshot& node : _nodes) {
        writer.StartObject();
        writer.Key("name");
        string(node.name);
        writer.Key("kind");
        string(node.kind);
        writer.Key("depth");
        writer.Int(node.depth);
        writer.Key("visible");
        writer.Bool(node.visible);
        writer.Key("bounds");
        writer.StartArray();
        for (float value :
             {node.bounds.origin.x, node.bounds.origin.y, node.bounds.size.width, node.bounds.size.height})
            writer.Double(double(value));
        writer.EndArray();
        if (!node.text.empty()) {
            writer.Key("text");
            string(node.text);
        }
        if (!node.frame.empty()) {
            writer.Key("frame");
            string(node.frame);
        }
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return buffer.GetString();
}

}  // namespace engine
