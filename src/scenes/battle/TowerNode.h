// TowerNode: the battlefield view of one tower (wind-up frames, shots and explosions).
#pragma once

#include "engine/Node.h"
#include "engine/base/Vector.h"

namespace engine {
class Animation;
class Sprite;
class SpriteFrame;
}  // namespace engine

class Battle;
class BattleScene;
class Tower;

// Draws a tower above the top or below the bottom pathway and follows its model every frame: the
// cooldown picks the attack frame, so the tower winds up in the last half second before it fires;
// shot sprites fly from the muzzle towards the target's pathway and explode where they hit. Runs on
// the scene's battle-objects action manager and scheduler, so it freezes with the battle. The tower
// picture is named "sprite".
class TowerNode : public engine::Node {
public:
    static TowerNode* create(Battle* battle, Tower* tower, BattleScene* scene);
    ~TowerNode() override;

    void update(float dt) override;

private:
    // The wind-up lasts at most this long before a shot.
    static constexpr float WIND_UP_TIME = 0.5f;

    TowerNode() = default;
    bool _init(Battle* battle, Tower* tower, BattleScene* scene);

    bool _isOwn() const;
    engine::Node* _getShotLayer() const;
    void _updateAttackFrame();
    void _updateShots();
    void _explode(const engine::Sprite* shot, bool splash, engine::Node* layer);

    Battle* _battle = nullptr;
    Tower* _tower = nullptr;
    BattleScene* _scene = nullptr;

    float _cooldown = 0.0f;
    engine::Sprite* _sprite = nullptr;
    engine::Vector<engine::SpriteFrame*> _attackFrames;
    float _shotOffsetY = 0.0f;
    engine::Animation* _explosion = nullptr;
    // Retained: they live in the scene's shot layer, not under this view.
    engine::Vector<engine::Sprite*> _shotSprites;
};
