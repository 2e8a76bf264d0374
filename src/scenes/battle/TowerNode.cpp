// TowerNode: building the tower's view and following its model every frame.
#include "scenes/battle/TowerNode.h"

#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "battle/Element.h"
#include "battle/Monster.h"
#include "battle/Tower.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationFrame.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/base/Log.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/ActionUtil.h"
#include "sound/SoundEngine.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"

using namespace engine;

namespace {

// Shows a tower and its shots by reading the model on every update and keeping no game state of
// its own. The attack picture is picked from the remaining cooldown instead of being played as an
// action, and shot sprites are matched to the model's shots by index. Shots and explosions live in
// a separate layer, chosen by whether the battle is the player's own or the synced opponent's.
// Creation fails without a battle, tower, scene or first tower frame.
constexpr float BODY_HEIGHT = 1.04f;
constexpr float ATTACK_FPS = 15.0f;
constexpr float EXPLOSION_FPS = 20.0f;

}  // namespace

TowerNode* TowerNode::create(Battle* battle, Tower* tower, BattleScene* scene) {
    auto* node = new TowerNode();
    if (!node->_init(battle, tower, scene)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

TowerNode::~TowerNode() {
    if (_explosion) _explosion->release();
}

bool TowerNode::_init(Battle* battle, Tower* tower, BattleScene* scene) {
    if (!Node::init() || !battle || !tower || !scene) {
        log("TowerNode: battle, tower and scene are needed");
        return false;
    }
    _battle = battle;
    _tower = tower;
    _scene = scene;
    setActionManager(scene->getBattleObjectsActionManager());
    // Must precede scheduleUpdate below, so that update is registered with the scene's battle
    // scheduler.
    setScheduler(scene->getBattleObjectsScheduler());
    // Starting from the model's value keeps the first update from mistaking the initial cooldown
    // for a running one.
    _cooldown = tower->getCooldown();

    const std::string& name = tower->getName();
    _sprite = Sprite::createWithSpriteFrameName("towers/" + name + "_attack_0");
    if (!_sprite) return false;
    _sprite->setActionManager(getActionManager());
    _sprite->setName("sprite");
    const float pathwayHeight = static_cast<float>(scene->getPathwayHeight());
    _sprite->setScale(BODY_HEIGHT * pathwayHeight / _sprite->getContentSize().height);
    addChild(_sprite);
    setContentSize(Size(vorn::getNodeWorldWidth(_sprite), vorn::getNodeWorldHeight(_sprite)));

    if (Animation* attack = ActionUtil::loadFrameAnimation("towers/" + name + "_attack", ATTACK_FPS)) {
        // Only the single frames are kept, because _updateAttackFrame selects them by hand.
        for (AnimationFrame* frame : attack->getFrames()) _attackFrames.pushBack(frame->getSpriteFrame());
    }
    _explosion = ActionUtil::loadFrameAnimation("towers/explode", EXPLOSION_FPS);
    if (_explosion && _explosion->getFrames().empty()) _explosion = nullptr;
    // The raw pointer is reused for every explosion, so the node holds a reference until its
    // destructor releases it.
    if (_explosion) _explosion->retain();

    const bool blue = name == "blue";
    // Height above the node's position at which shots start; it needs the content size set above.
    _shotOffsetY = blue ? 0.0f : 0.5f * getContentSize().height;
    // "blue" stands above the top pathway, the other tower below the bottom one.
    const float y = blue ? static_cast<float>(scene->getPathwayPosition(0)) + pathwayHeight
                         : static_cast<float>(scene->getPathwayPosition(3)) - pathwayHeight;
    setPosition(0.85f * getContentSize().width, y);
    scheduleUpdate();
    return true;
}

bool TowerNode::_isOwn() const {
    return !_battle->isMultiplayerSynced();
}

Node* TowerNode::_getShotLayer() const {
    Node* layer =
        _isOwn() ? _scene->getLayer("tower_shots") : _scene->getMultiplayerWindowLayer("tower_shots");
    if (!layer) log("TowerNode: no layer \"tower_shots\" for this battle");
    return layer;
}

void TowerNode::update(float) {
    _updateAttackFrame();
    _updateShots();
}

void TowerNode::_updateAttackFrame() {
    const float cooldown = _tower->getCooldown();
    const int count = static_cast<int>(_attackFrames.size());
    int frame = 0;
    // A cooldown that stands still means no target is in reach: the tower rests on frame 0.
    if (count >= 2 && cooldown <= WIND_UP_TIME && cooldown != _cooldown) {
        const float windUp = std::min(WIND_UP_TIME, _tower->getBaseCooldown());
        const int rounded = static_cast<int>(std::lroundf(static_cast<float>(count) * cooldown / windUp));
        // The frame number rises as the cooldown falls, and frame 0 is kept for rest. With 6
        // frames and a windUp of 0.4, a cooldown of 0.4 gives frame 1, 0.2 gives frame 3 and 0
        // gives frame 5.
        frame = count - std::clamp(rounded, 1, count - 1);
    }
    _cooldown = cooldown;
    if (count > 0) _sprite->setSpriteFrame(_attackFrames.at(static_cast<size_t>(frame)));
}

void TowerNode::_updateShots() {
    const auto& shots = _tower->getShots();
    // Sprites carry no identity: surplus ones go from the back, and the loop below repositions the
    // rest for whichever shot now has their index.
    while (_shotSprites.size() > shots.size()) {
        _shotSprites.back()->removeFromParent();
        _shotSprites.popBack();
    }
    Node* layer = nullptr;
    if (_shotSprites.size() < shots.size()) {
        layer = _getShotLayer();
        if (!layer) return;
        bool appended = false;
        while (_shotSprites.size() < shots.size()) {
            Sprite* shot = Sprite::createWithSpriteFrameName("towers/shot");
            // Leaves fewer sprites than shots; the loop below stops at the smaller count, and the
            // next update tries again.
            if (!shot) break;
            shot->setActionManager(getActionManager());
            shot->setScale(_sprite->getScale());
            layer->addChild(shot);
            _shotSprites.pushBack(shot);
            appended = true;
        }
        // Several shots fired in one frame are heard as one.
        if (appended && _isOwn()) SoundEngine::playSound("tower_shot", false, false, false);
    }
    const float width = static_cast<float>(SCREEN_WIDTH);
    const float pathwayHeight = static_cast<float>(_scene->getPathwayHeight());
    const float muzzleY = getPositionY() + _shotOffsetY;
    for (size_t i = 0; i < std::min(shots.size(), _shotSprites.size()); ++i) {
        const Tower::Shot& shot = shots[i];
        Sprite* sprite = _shotSprites.at(i);
        const float distance = (shot.target ? shot.target->getPosition() : shot.position) - Element::POSITION;
        // The share of the way from the elements to the target that the shot has covered.
        const float t = distance != 0.0f ? (shot.position - Element::POSITION) / distance : 1.0f;
        const float targetY =
            static_cast<float>(_scene->getPathwayPosition(shot.pathway)) - 0.2f * pathwayHeight;
        sprite->setPosition(width * shot.position + 0.4f * getContentSize().width,
                            (1.0f - t) * muzzleY + t * targetY);
        // The layer is only looked up when sprites were added, otherwise the sprite's parent
        // serves.
        if (shot.done) _explode(sprite, shot.splash, layer ? layer : sprite->getParent());
    }
}

void TowerNode::_explode(const Sprite* shot, bool splash, Node* layer) {
    if (!layer || !_explosion) return;
    Sprite* explosion = Sprite::createWithSpriteFrameName("towers/explode_0");
    if (!explosion) return;
    explosion->setActionManager(getActionManager());
    // The explosion copies the position and sits beside the shot sprite, so it plays on after that
    // sprite is removed or reused.
    explosion->setPosition(shot->getPosition());
    const float scale = _sprite->getScale();
    explosion->setScale(splash ? 4.0f * scale : scale, splash ? 3.0f * scale : scale);
    layer->addChild(explosion);
    explosion->runAction(Sequence::create(Animate::create(_explosion), RemoveSelf::create()));
}
