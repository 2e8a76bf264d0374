// MonsterNode: the battlefield view of one monster (frame animations, health bar, shots, aura, death).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"

namespace engine {
class FiniteTimeAction;
class Animation;
class Sprite;
}  // namespace engine

class Battle;
class BattleScene;
class Monster;

// Draws a monster walking along its pathway and keeps the picture in step with the model, which it
// reads every frame: it starts an animation only when a value changed since the last frame (health,
// attacking, camouflage, transformation, freezing, a boss's pathway change). After the death
// animation it removes itself. Everything runs on the scene's battle-objects action manager and
// scheduler, so that the monster stands still while the battle is paused.
class MonsterNode : public engine::Node {
public:
    static MonsterNode* create(Battle* battle, Monster* monster, BattleScene* scene);
    ~MonsterNode() override;

    void update(float dt) override;

    int getMonsterId() const;

private:
    MonsterNode() = default;
    bool _init(Battle* battle, Monster* monster, BattleScene* scene);

    // (Re)loads the animations and the sway for the monster's current kind.
    void _loadFrameAnimations();
    void _runWalkAnimation();

    // The mirror of the opponent's battle draws into the miniature and stays silent.
    bool _isOwn() const;
    // Sounds and rewards only while the battle goes on and only for the player's own battle.
    bool _isRunningAndOwn() const { return !_battleFinished && _isOwn(); }
    engine::Node* _getBattleLayer(const std::string& name) const;
    // Gives a node the scene's battle-objects action manager, so it freezes with the battle.
    void _adopt(engine::Node* node) const;

    void _createBody();
    void _createHealthBar();
    void _createAura(float entryDelay);
    void _appear();
    void _stopAttackSound();

    void _updateHealth(float dt);
    void _runDeath(float dt);
    void _runRewards();
    void _updateAttacking();
    void _updateShots();
    void _updateCamouflage();
    void _updateTransformation();
    void _updateFrozen();
    void _updatePathwayChange();
    void _updateBattleFinished();
    void _runAttackAnimation();

    // The stride sway per kind: one offset per walk frame, in monster speeds times the screen width.
    static const std::map<std::string, std::vector<float>> WALK_SWAY_TABLE;

    Battle* _battle = nullptr;
    Monster* _monster = nullptr;
    BattleScene* _scene = nullptr;

    int _frameParity = 0;
    bool _battleFinished = false;
    // Newest first.
    float _positions[3] = {0.0f, 0.0f, 0.0f};
    int _health = 0;
    bool _attacking = false;
    bool _camouflaged = false;
    bool _transformed = false;
    bool _frozen = false;
    bool _changingPathwayAsBoss = false;
    int _numCriticalHits = 0;

    engine::Node* _body = nullptr;
    engine::Sprite* _sprite = nullptr;
    std::map<std::string, engine::RefPtr<engine::Animation>> _animations;
    engine::RefPtr<engine::FiniteTimeAction> _walkSway;
    engine::RefPtr<engine::Animation> _criticalHitAnimation;
    engine::Vector<engine::Sprite*> _shotSprites;
    // Retained: it lives in the scene's aura layer, not under this view.
    engine::RefPtr<engine::Node> _aura;
    engine::Sprite* _healthBar = nullptr;
    int _attackSoundId = -1;
};
