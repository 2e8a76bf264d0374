// ElementNode: building the element's view and following its model every frame.
#include "scenes/battle/ElementNode.h"

#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "battle/Element.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Sprite.h"
#include "engine/base/Log.h"
#include "scenes/battle/BattleHudStyle.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/ActionUtil.h"
#include "sound/SoundEngine.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"

using namespace engine;

namespace {

// Shows one element of a battle, with its body, health bar, tiles and shots. create() builds the
// parts in an order in which each relies on the size or position set before it. After that
// update() compares the model with what was last shown and changes the views only where they
// differ, apart from the shots, which are moved every frame. The node serves both the player's
// battle and the opponent's mirror; _isOwn() selects the layers and keeps the mirror silent.
// triggerShot() is called from outside to play the attack.
constexpr int TAG_ANIMATION = 0;
constexpr int TAG_BOBBING = 1;
constexpr int TAG_HEALTH = 2;

// Body height in pathway heights: on a pathway of 200 the element stands 208 high, slightly over
// its edges.
constexpr float BODY_HEIGHT = 1.04f;
constexpr float ANIMATION_FPS = 15.0f;

// Seconds for a full swing out and back, so _runBobbing gives each direction half of it: 0.8 for
// ice.
float bobbingPeriod(const std::string& name) {
    if (name == "ice") return 1.6f;
    if (name == "nature") return 1.2f;
    if (name == "fire") return 0.8f;
    return 2.0f;
}

// Shots leave at the element's mouth, which sits lower on some bodies.
float shotHeightFactor(const std::string& name) {
    if (name == "nature") return -0.12f;
    if (name == "stone") return -0.24f;
    return -0.16f;
}

// Shots grow while they leave the element, to full size from 0.2 screen widths on.
float shotScaleFactor(float position) {
    // The two parts meet at 0.2, where 4.5 * 0.2 = 0.9, so the size does not jump. At 0.1 a shot
    // has the factor 0.45, and at 0 it has no size.
    return position < 0.2f ? 4.5f * position : 0.9f;
}

}  // namespace

// Returns null if the arguments or the body's picture are missing. The node is autoreleased, so it
// has to be added to a parent to stay alive.
ElementNode* ElementNode::create(Battle* battle, Element* element, BattleScene* scene) {
    auto* node = new ElementNode();
    if (!node->_init(battle, element, scene)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

ElementNode::~ElementNode() {
    // The manager keeps a sprite with running actions alive; its shot callback must not outlive us.
    if (_sprite) _sprite->stopAllActions();
    // Gives back the references taken in _init.
    for (auto& [name, animation] : _animations) {
        if (animation) animation->release();
    }
}

bool ElementNode::_init(Battle* battle, Element* element, BattleScene* scene) {
    if (!Node::init() || !battle || !element || !scene) {
        log("ElementNode: battle, element and scene are needed");
        return false;
    }
    _battle = battle;
    _element = element;
    _scene = scene;
    // Set before any child is made, because _adopt passes this node's action manager on to the
    // children.
    setActionManager(scene->getBattleObjectsActionManager());
    setScheduler(scene->getBattleObjectsScheduler());
    // Starting from the model's value keeps the first update from taking the initial health for a
    // change.
    _health = element->getHealth();

    // Sets the content size from which the bobbing, the health bar, the position and the tiles are
    // all worked out.
    _createBody();
    if (!_sprite) return false;
    _runBobbing();
    _animations = ActionUtil::loadFrameAnimations({"idle", "attack", "die"}, "elements/" + element->getName(),
                                                  ANIMATION_FPS);
    for (auto& [name, animation] : _animations) {
        // The map holds plain pointers, so each animation needs a reference of its own to outlast
        // its loading.
        if (animation) animation->retain();
    }
    _runIdleAnimation();
    _createHealthBar();

    const float aspectOffset = 0.2f * battle_hud::aspectFactor() * getContentSize().width;
    // The offset grows with the screen's aspect. For a body 100 wide and an aspect factor of 0.5,
    // x is 0.2 * 0.5 * 100 + 0.85 * 100 = 95.
    setPosition(aspectOffset + 0.85f * getContentSize().width,
                static_cast<float>(scene->getPathwayPosition(Element::nameToIndex(element->getName()))));
    // Has to follow setPosition, as the tiles are laid out from this node's x and y.
    _createTiles();
    scheduleUpdate();
    return true;
}

// True for the player's own battle, false for the mirror that is kept in step with the peer.
bool ElementNode::_isOwn() const {
    return !_battle->isMultiplayerSynced();
}

Node* ElementNode::_getBattleLayer(const std::string& name) const {
    Node* layer = _isOwn() ? _scene->getLayer(name) : _scene->getMultiplayerWindowLayer(name);
    if (!layer) log("ElementNode: no layer \"%s\" for this battle", name.c_str());
    return layer;
}

// Actions on a child run on the child's own manager. Sharing this node's keeps them in time with
// the other battle objects.
void ElementNode::_adopt(Node* node) const {
    node->setActionManager(getActionManager());
}

void ElementNode::_createBody() {
    _sprite = Sprite::createWithSpriteFrameName("elements/" + _element->getName() + "_idle_0");
    if (!_sprite) return;
    _adopt(_sprite);
    // The scale follows from the picture's height: a frame 104 high on a pathway of 200 gives 208
    // / 104 = 2.
    _sprite->setScale(BODY_HEIGHT * static_cast<float>(_scene->getPathwayHeight()) /
                      _sprite->getContentSize().height);
    _sprite->setName("sprite");
    // Two levels let two movements run together: the bobbing moves the body and the recoil moves
    // the sprite within it. On a single node both would fight over the position.
    _body = Node::create();
    _body->setName("body");
    _adopt(_body);
    _body->setCascadeOpacityEnabled(true);
    _body->addChild(_sprite);
    _body->setContentSize(Size(vorn::getNodeWorldWidth(_sprite), vorn::getNodeWorldHeight(_sprite)));
    addChild(_body);
    setContentSize(_body->getContentSize());
}

void ElementNode::_runBobbing() {
    const float half = 0.5f * bobbingPeriod(_element->getName());
    const Vec2 out(0.02f * getContentSize().width, 0.0f);
    ActionUtil::replaceAction(
        _body, TAG_BOBBING,
        RepeatForever::create(Sequence::create(EaseSineInOut::create(MoveTo::create(half, out)),
                                               EaseSineInOut::create(MoveTo::create(half, Vec2())))));
}

Animation* ElementNode::_getAnimation(const std::string& name) const {
    const auto it = _animations.find(name);
    // An animation without frames would spin a repeat forever without time passing.
    return it == _animations.end() || !it->second || it->second->getFrames().empty() ? nullptr : it->second;
}

void ElementNode::_runIdleAnimation() {
    Animation* idle = _getAnimation("idle");
    if (!idle) return;
    ActionUtil::replaceAction(_sprite, TAG_ANIMATION, RepeatForever::create(Animate::create(idle)));
}

void ElementNode::_createHealthBar() {
    _healthBack = Sprite::createWithSpriteFrameName("battle_ui/element_health_back");
    _healthBar = Sprite::createWithSpriteFrameName("battle_ui/element_health_bar");
    Sprite* front = Sprite::createWithSpriteFrameName("battle_ui/element_health_front");
    if (!_healthBack || !_healthBar || !front) {
        // The bar is shown complete or not at all. Both fields are cleared together, and the later
        // code tests them before use.
        _healthBack = _healthBar = nullptr;
        return;
    }
    const float width = getContentSize().width;
    const float aspectOffset = 0.2f * battle_hud::aspectFactor() * width;
    const Size& backSize = _healthBack->getContentSize();
    _adopt(_healthBack);
    _healthBack->setName("health_back");
    _healthBack->setScale(0.8f * vorn::getNodeWorldHeight(_sprite) / backSize.height);
    _healthBack->setPosition(-0.55f * width - 0.75f * aspectOffset, 0.0f);
    _healthBack->setCascadeOpacityEnabled(true);
    addChild(_healthBack);

    _adopt(_healthBar);
    _healthBar->setName("health_bar");
    // Anchored at its lower edge, the bar shrinks downwards when _updateHealth scales its height.
    _healthBar->setAnchorPoint(Vec2(0.5f, 0.0f));
    _healthBar->setPosition(backSize.width / 2, (backSize.height - _healthBar->getContentSize().height) / 2);
    _healthBack->addChild(_healthBar);

    _adopt(front);
    front->setPosition(backSize.width / 2, backSize.height / 2);
    _healthBack->addChild(front);
}

// Lays a strip of tiles from the element's reach on the right back past the left edge of the
// screen, in the layer of the battle it belongs to.
void ElementNode::_createTiles() {
    Node* layer = _getBattleLayer("element_tiles");
    if (!layer) return;
    const std::string& name = _element->getName();
    const int count = _element->getTilesNum();
    const int tileWidth = static_cast<int>(Element::getTileWidth() * static_cast<float>(SCREEN_WIDTH));
    if (tileWidth <= 0) return;
    const float left = getPositionX() + getContentSize().width / 2;
    // Number of tiles needed left of the starting point, rounded up: a start at 250 with tiles 100
    // wide gives 3, which reaches to -50.
    const int leftCount = static_cast<int>(std::ceil(left / static_cast<float>(tileWidth)));

    Node* tiles = Node::create();
    _adopt(tiles);
    float firstWidth = 0.0f;
    // Runs from the end tile leftwards; negative j are the tiles between the starting point and
    // the screen's edge.
    for (int j = count - 1; j >= -leftCount; --j) {
        Sprite* tile =
            Sprite::createWithSpriteFrameName("elements/" + name + "_tile" + (j == count - 1 ? "_end" : ""));
        if (!tile) continue;
        if (firstWidth == 0.0f) firstWidth = tile->getContentSize().width;
        _adopt(tile);
        tile->setAnchorPoint(Vec2(0.0f, 0.9f));
        // Neighbouring tiles overlap by one texel so that no seam shows between them.
        tile->setPositionX(static_cast<float>(j) * (tile->getContentSize().width - 1.0f));
        // Every second tile is mirrored so that the pattern does not repeat visibly.
        const int fromEnd = count - 1 - j;
        tile->setFlippedX(fromEnd > 0 && fromEnd % 2 == 0);
        tiles->addChild(tile);
    }
    if (firstWidth <= 0.0f) return;
    tiles->setPosition(left, getPositionY());
    // Positions inside the strip are in texture units, so the x scale turns them into screen
    // units: a picture 64 wide for tiles of 100 is stretched by 100 / 64. The height follows the
    // body's scale instead.
    tiles->setScale(static_cast<float>(tileWidth) / firstWidth, _sprite->getScale());
    layer->addChild(tiles);
}

bool ElementNode::isPreparingShot() const {
    // Tells whether the battle holds a shot for this pathway that has not left yet.
    return _battle->getPendingShotPathway() == _element->getIndex();
}

void ElementNode::update(float) {
    // Alternates between 0 and 1, so the health is compared only in every second update.
    _frameParity = 1 - _frameParity;
    _soundNewShot();
    _updateShots();
    if (_frameParity == 0) _updateHealth();
    _updateWeakened();
}

void ElementNode::_soundNewShot() {
    const auto& shots = _element->getShots();
    // Shots are appended, and a cooldown lies between two: a new last id is a new shot.
    const int newest = shots.empty() ? _newestShotId : shots.back().id;
    if (newest == _newestShotId) return;
    _newestShotId = newest;
    // The mirror's shots are only animated.
    if (_isOwn()) SoundEngine::playSound("element_shot_" + _element->getName(), false, false, false);
}

// Matches the sprites to the model's shots by place in the list, not by id. The sprites are all
// alike and get position and scale anew each time, so any of them can stand for any shot.
void ElementNode::_updateShots() {
    const auto& shots = _element->getShots();
    while (_shotSprites.size() > shots.size()) {
        _shotSprites.back()->removeFromParent();
        _shotSprites.popBack();
    }
    if (_shotSprites.size() < shots.size()) {
        Node* layer = _getBattleLayer("element_shots");
        if (!layer) return;
        const std::string& name = _element->getName();
        // Taken from the pathway's fixed position, not from the body, so bobbing and recoil do not
        // shift the shots' height.
        const float y = getPositionY() + shotHeightFactor(name) * getContentSize().height;
        while (_shotSprites.size() < shots.size()) {
            Sprite* shot = Sprite::createWithSpriteFrameName("elements/" + name + "_shot");
            // Leaves the whole method, since the loop below needs a sprite for every shot.
            if (!shot) return;
            _adopt(shot);
            shot->setAnchorPoint(Vec2(0.25f, 0.5f));
            shot->setPositionY(y);
            layer->addChild(shot);
            _shotSprites.pushBack(shot);
        }
    }
    for (size_t i = 0; i < shots.size(); ++i) {
        const float position = shots[i].position;
        Sprite* shot = _shotSprites.at(i);
        shot->setPositionX(static_cast<float>(SCREEN_WIDTH) * position);
        shot->setScale(_sprite->getScale() * shotScaleFactor(position));
    }
}

void ElementNode::_updateHealth() {
    const int health = _element->getHealth();
    if (health == _health) return;
    const float base = static_cast<float>(_element->getBaseHealth());
    if (_healthBar && base > 0.0f) {
        // Held at zero, because a negative scale would turn the bar upside down.
        const float fraction = std::max(0.0f, static_cast<float>(health) / base);
        ActionUtil::replaceAction(_healthBar, TAG_HEALTH,
                                  EaseCubicActionOut::create(ScaleTo::create(0.2f, 1.0f, fraction)));
    }
    if (!_battle->hasFinished() && _isOwn()) {
        const float now = static_cast<float>(health);
        const float before = static_cast<float>(_health);
        // Sounds only when a limit is crossed downwards. With a base of 100, a drop from 60 to 40
        // plays the first alert, a drop from 60 to 20 only the second, and a further drop from 20
        // to 10 nothing.
        if (now <= 0.25f * base && before > 0.25f * base) {
            SoundEngine::playSound("element_health_alert_2", false, false, false);
        } else if (now <= 0.5f * base && before > 0.5f * base) {
            SoundEngine::playSound("element_health_alert_1", false, false, false);
        }
    }
    // Replaced only after the comparison above, which needs the previous value.
    _health = health;
    // Sits behind the test for unchanged health, so a destroyed element does not start its end
    // anew in every update.
    if (_element->isDestroyed()) _showDestruction();
}

void ElementNode::_showDestruction() {
    if (Animation* die = _getAnimation("die")) {
        ActionUtil::replaceAction(_sprite, TAG_ANIMATION, Animate::create(die));
    }
    // Uses the bobbing's tag, so the endless swing ends and the body settles at its centre.
    ActionUtil::replaceAction(_body, TAG_BOBBING, EaseSineInOut::create(MoveTo::create(0.3f, Vec2())));
    if (_healthBack) _healthBack->runAction(FadeTo::create(0.5f, 0));
    if (!_battle->hasFinished() && _isOwn()) {
        SoundEngine::playSound("element_die_" + _element->getName(), false, false, false);
    }
}

void ElementNode::_updateWeakened() {
    const bool weakened = _element->isWeakened();
    if (weakened == _weakened) return;
    _weakened = weakened;
    if (!weakened) {
        // The sprite fades and removes itself, while the pointer is dropped at once. If the
        // element is weakened again during the fade, a new sprite is made beside the old one.
        if (_venom) _venom->runAction(Sequence::create(FadeTo::create(0.5f, 0), RemoveSelf::create()));
        _venom = nullptr;
        return;
    }
    _venom = Sprite::createWithSpriteFrameName("elements/venom");
    // The state was stored above, so a missing picture is not asked for again until the weakening
    // ends and returns.
    if (!_venom) return;
    _adopt(_venom);
    _venom->setName("venom");
    _venom->setScale(0.8f * _sprite->getScale());
    _venom->setAnchorPoint(Vec2(1.0f, 1.0f));
    _venom->setOpacity(0);
    _venom->setRotation(3.0f);
    addChild(_venom);
    _venom->runAction(FadeTo::create(0.5f, 255));
    // Runs beside the fade-in and without end, swinging between -3 and 3 degrees from the rotation
    // set above.
    _venom->runAction(
        RepeatForever::create(Sequence::create(EaseSineInOut::create(RotateTo::create(0.5f, -3.0f)),
                                               EaseSineInOut::create(RotateTo::create(0.5f, 3.0f)))));
}

// Plays the attack together with a recoil of 15% of the body's width, back in 0.1 seconds and
// forward in 0.4. It only animates; the shot itself comes from the model through _updateShots.
void ElementNode::triggerShot() {
    Animation* attack = _getAnimation("attack");
    const float width = getContentSize().width;
    // The own battle's shot leaves after the battle's delay; the mirror's arrives already fired.
    auto* recoil = Sequence::create(DelayTime::create(_isOwn() ? Battle::SHOT_DELAY : 0.0f),
                                    EaseSineOut::create(MoveTo::create(0.1f, Vec2(-0.15f * width, 0.0f))),
                                    EaseSineInOut::create(MoveTo::create(0.4f, Vec2())));
    FiniteTimeAction* shot =
        attack ? static_cast<FiniteTimeAction*>(Spawn::create(Animate::create(attack), recoil))
               : static_cast<FiniteTimeAction*>(recoil);
    // Shares its tag with the idle loop and so takes its place; the callback at the end has to
    // start the idle animation again, or the sprite would stay on its last frame.
    ActionUtil::replaceAction(_sprite, TAG_ANIMATION,
                              Sequence::create(shot, CallFunc::create([this] { _runIdleAnimation(); })));
}
