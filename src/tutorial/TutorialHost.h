// TutorialHost: what the tutorial reads from the scene that shows it.
#pragma once

#include <memory>

namespace engine {
class Node;
}

// The tutorial runs in the battle and in the shop and needs very little of either: which one it
// is, and in the battle the pathways it points at and the layer where a cast spell appears. The
// hosting scene hands the tutorial one of these (the battle scene its own adapter, any other scene a
// plain one), so the tutorial knows no scene and sits below them.
class TutorialHost {
public:
    enum class Kind { BATTLE, SHOP, OTHER };

    // For a scene without pathways (the shop, any other).
    static std::unique_ptr<TutorialHost> plain(Kind kind);

    virtual ~TutorialHost() = default;
    virtual Kind getKind() const = 0;
    // Battle only (0 elsewhere): centre y of a pathway and the pathway height, design pixels.
    virtual int getPathwayPosition(int index) const = 0;
    virtual int getPathwayHeight() const = 0;
    // Battle only (null elsewhere): the layer in which spell animations appear by name.
    virtual engine::Node* getEffectsLayer() const = 0;
};
