// ElementNode: the battlefield view of one element (body, health bar, tiles, shots, venom, sounds).
#pragma once

#include <map>
#include <string>

#include "engine/Node.h"
#include "engine/base/Vector.h"

namespace engine {
class Animation;
class Sprite;
}  // namespace engine

class Battle;
class BattleScene;
class Element;

// Draws an element at the left end of its pathway and keeps the picture in step with the model,
// which it reads every frame: the health bar follows the health, shot sprites (and their sound) follow
// the element's shots, the venom shows while the element is weakened. It plays the attack when the
// scene has fired the element (triggerShot). Everything runs on the scene's battle-objects action manager and
// scheduler so that it stands still while the battle is paused. Its parts are named ("body", "sprite",
// "health_back", "health_bar", "venom") for tests and tools.
class ElementNode : public engine::Node {
public:
    static ElementNode* create(Battle* battle, Element* element, BattleScene* scene);
    ~ElementNode() override;

    void update(float dt) override;

    // Plays the attack, recoiling when the battle's shot leaves.
    void triggerShot();
    // While the battle's shot from this element waits for its delay.
    bool isPreparingShot() const;

private:
    ElementNode() = default;
    bool _init(Battle* battle, Element* element, BattleScene* scene);

    // The mirror of the opponent's battle draws into the miniature and stays silent.
    bool _isOwn() const;
    engine::Node* _getBattleLayer(const std::string& name) const;
    // Gives a node the scene's battle-objects action manager, so it freezes with the battle.
    void _adopt(engine::Node* node) const;

    void _createBody();
    void _runBobbing();
    void _createHealthBar();
    void _createTiles();
    // Null when the sprite sheets have no frames for it.
    engine::Animation* _getAnimation(const std::string& name) const;
    void _runIdleAnimation();

    void _soundNewShot();
    void _updateShots();
    void _updateHealth();
    void _updateWeakened();
    void _showDestruction();

    Battle* _battle = nullptr;
    Element* _element = nullptr;
    BattleScene* _scene = nullptr;

    int _frameParity = 0;
    int _health = 0;
    bool _weakened = false;
    // The id of the newest shot seen, -1 before the first.
    int _newestShotId = -1;

    engine::Node* _body = nullptr;
    engine::Sprite* _sprite = nullptr;
    std::map<std::string, engine::Animation*> _animations;
    engine::Sprite* _healthBack = nullptr;
    engine::Sprite* _healthBar = nullptr;
    // Retained: they live in the scene's shot layer, not under this view.
    engine::Vector<engine::Sprite*> _shotSprites;
    engine::Sprite* _venom = nullptr;
};
