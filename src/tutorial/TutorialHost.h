// TutorialHost: what the tutorial reads from the scene that shows it, with one adapter per scene class.
#pragma once

#include <memory>

namespace engine {
class Node;
}

// The tutorial runs in the battle and in the shop and needs very little of either: which one it
// is, and in the battle the pathways it points at and the layer where a cast spell appears. Asking
// through this keeps the tutorial away from the scenes' internals; the adapters only forward.
class TutorialHost {
public:
    enum class Kind { BATTLE, SHOP, OTHER };

    // The adapter for the scene's class (BattleScene, ShopScene, or any other scene).
    static std::unique_ptr<TutorialHost> forScene(engine::Node* scene);

    virtual ~TutorialHost() = default;
    virtual Kind getKind() const = 0;
    // Battle only (0 elsewhere): centre y of a pathway and the pathway height, design pixels.
    virtual int getPathwayPosition(int index) const = 0;
    virtual int getPathwayHeight() const = 0;
    // Battle only (null elsewhere): the layer in which spell animations appear by name.
    virtual engine::Node* getEffectsLayer() const = 0;
};
