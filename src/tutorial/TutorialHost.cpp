// TutorialHost: the adapters for the battle scene, the shop scene and any other scene.
#include "tutorial/TutorialHost.h"

#include "scenes/battle/BattleScene.h"
#include "scenes/shop/ShopScene.h"

namespace {

// A scene is matched to an adapter by its runtime class, and the caller then asks the adapter
// alone. The battle adapter passes its questions on to a scene it points to but does not own, so
// it must not be asked once that scene is gone. The plain adapter holds just a kind and answers
// the rest with zero or null.
class BattleTutorialHost : public TutorialHost {
public:
    explicit BattleTutorialHost(const BattleScene* scene) : _scene(scene) {}
    Kind getKind() const override { return Kind::BATTLE; }
    int getPathwayPosition(int index) const override { return _scene->getPathwayPosition(index); }
    int getPathwayHeight() const override { return _scene->getPathwayHeight(); }
    engine::Node* getEffectsLayer() const override { return _scene->getLayer("effects"); }

private:
    const BattleScene* _scene;
};

// The shop and every other scene offer no pathways.
class PlainTutorialHost : public TutorialHost {
public:
    explicit PlainTutorialHost(Kind kind) : _kind(kind) {}
    Kind getKind() const override { return _kind; }
    int getPathwayPosition(int) const override { return 0; }
    int getPathwayHeight() const override { return 0; }
    engine::Node* getEffectsLayer() const override { return nullptr; }

private:
    Kind _kind;
};

}  // namespace

std::unique_ptr<TutorialHost> TutorialHost::forScene(engine::Node* scene) {
    // A null scene fails both casts and ends up with the plain adapter of Kind::OTHER; a class
    // derived from BattleScene counts as a battle.
    if (const auto* battle = dynamic_cast<const BattleScene*>(scene)) {
        return std::make_unique<BattleTutorialHost>(battle);
    }
    return std::make_unique<PlainTutorialHost>(dynamic_cast<const ShopScene*>(scene) ? Kind::SHOP
                                                                                     : Kind::OTHER);
}
