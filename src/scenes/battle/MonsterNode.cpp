// MonsterNode: building the monster's view and following its model every frame.
#include "scenes/battle/MonsterNode.h"

#include <algorithm>

#include "battle/Battle.h"
#include "battle/Monster.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/base/RandomHelper.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/ActionUtil.h"
#include "sound/SoundEngine.h"
#include "vorn/ScreenUnits.h"

using namespace engine;

namespace {

// Tags divide a node's actions into slots. Walk, attack, change of kind and death share
// TAG_ANIMATION and displace one another, while a camouflage fade runs beside them under its own
// tag.
constexpr int TAG_ANIMATION = 0;
constexpr int TAG_HEALTH = 1;
constexpr int TAG_CAMOUFLAGE = 2;
constexpr int TAG_PATHWAY_CHANGE = 3;

// In pathway heights: _createBody scales the sprite so that its height becomes 1.04 times the
// pathway's.
constexpr float BODY_HEIGHT = 1.04f;
constexpr float BOSS_SCALE = 1.35f;
constexpr float ANIMATION_FPS = 20.0f;
constexpr float CRITICAL_HIT_FPS = 15.0f;
constexpr float COINS_VOLUME = 0.6f;
constexpr int NUM_AURA_FRAMES = 5;

const Color3B NO_HEALTH_COLOR(232, 36, 56);
const Color3B FULL_HEALTH_COLOR(38, 230, 89);

// The bar runs from red at no health to green at full health, channel by channel.
Color3B healthColor(float fraction) {
    // Computed in float because the red channel falls while the others rise. At fraction 0.5 red
    // is 232 - 97 = 135, green 36 + 97 = 133 and blue 72.5, cut to 72. The fraction must lie in 0
    // to 1 or the cast back to uint8_t may not fit; _updateHealth clamps it.
    const auto channel = [fraction](uint8_t low, uint8_t high) {
        return static_cast<uint8_t>(static_cast<float>(low) +
                                    (static_cast<float>(high) - static_cast<float>(low)) * fraction);
    };
    return Color3B(channel(NO_HEALTH_COLOR.r, FULL_HEALTH_COLOR.r),
                   channel(NO_HEALTH_COLOR.g, FULL_HEALTH_COLOR.g),
                   channel(NO_HEALTH_COLOR.b, FULL_HEALTH_COLOR.b));
}

// Kinds whose shots update() mirrors with sprites. A kind listed here also needs a "_shot" frame,
// or no sprite is made for it.
bool hasShots(const std::string& name) {
    return name == "spike" || name == "atom" || name == "atomsplitter";
}

std::string auraFrameName(int index) {
    return "monsters/sukkubus_effect_" + std::to_string(index);
}

// Each aura sprite blinks and then moves on by two frames, so the two of them never show the same one.
void runAuraBlinking(Sprite* sprite) {
    // The tag holds the index of the frame on show. Starting from 0 the sprite runs through 0, 2,
    // 4, 1, 3 and starting from 1 through 1, 3, 0, 2, 4, so each visits all five frames.
    auto* nextFrame = CallFunc::create([sprite] {
        const int next = (sprite->getTag() + 2) % NUM_AURA_FRAMES;
        sprite->setSpriteFrame(auraFrameName(next));
        sprite->setTag(next);
    });
    // The frame changes after the fade to 0, while the sprite is invisible, so the swap is not
    // seen as a jump. One round takes 0.8 seconds.
    sprite->runAction(RepeatForever::create(
        Sequence::create(FadeTo::create(0.4f, 255), FadeTo::create(0.4f, 0), nextFrame)));
}

// Runs once the entry delay is over. The parent fades in over two seconds and, as its opacity
// cascades, dims both blinking sprites meanwhile.
void startAura(Node* aura) {
    aura->runAction(FadeTo::create(2.0f, 255));
    for (int index = 0; index < 2; ++index) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(auraFrameName(index));
        if (!sprite) return;
        // Set before any action runs, so that the blinking uses the same manager as the aura and
        // pauses with the battle.
        sprite->setActionManager(aura->getActionManager());
        // The tag must be set before the blinking starts, which reads it to find the next frame.
        sprite->setTag(index);
        sprite->setFlippedY(true);
        sprite->setOpacity(0);
        aura->addChild(sprite);
        if (index == 0) {
            runAuraBlinking(sprite);
        } else {
            // Half a blinking round later than the first sprite: one is brightest while the other
            // is dark, so the aura does not go out between blinks.
            sprite->runAction(Sequence::create(DelayTime::create(0.4f),
                                               CallFunc::create([sprite] { runAuraBlinking(sprite); })));
        }
    }
}

}  // namespace

// Equal first and last offsets let the repeated sway close without a jump; a single 0 means no
// sway. The "pinkie" entry must stay, because _loadFrameAnimations falls back to it for unknown
// kinds without a further check.
const std::map<std::string, std::vector<float>> MonsterNode::WALK_SWAY_TABLE{
    {"leggie", {0.08f, 0.04f, -0.01f, -0.05f, -0.05f, -0.05f, -0.01f, 0.04f, 0.08f}},
    {"splash", {0.06f, 0.03f, -0.01f, -0.05f, -0.05f, -0.05f, -0.01f, 0.03f, 0.06f}},
    {"pinkie", {0.0f}},
    {"bomb", {0.0f}},
    {"spike", {0.0f}},
    {"atom", {0.0f}},
    {"atomsplitter", {0.0f}},
    {"sukkubus", {0.0f}},
    {"water", {0.0f}},
    {"firebird", {0.0f}},
};

// Returns null if an argument is null or the kind's first walk frame is missing. The result is
// autoreleased, so the caller has to add it to a parent or retain it.
MonsterNode* MonsterNode::create(Battle* battle, Monster* monster, BattleScene* scene) {
    auto* node = new MonsterNode();
    if (!node->_init(battle, monster, scene)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

MonsterNode::~MonsterNode() {
    // The manager keeps a sprite with running actions alive; its callbacks must not outlive us.
    if (_sprite) _sprite->stopAllActions();
}

// The order matters: the action manager and scheduler come first because _adopt and scheduleUpdate
// use them, and the body comes before the health bar and aura, which read the sprite's size or
// scale.
bool MonsterNode::_init(Battle* battle, Monster* monster, BattleScene* scene) {
    if (!Node::init() || !battle || !monster || !scene) {
        log("MonsterNode: battle, monster and scene are needed");
        return false;
    }
    _battle = battle;
    _monster = monster;
    _scene = scene;
    setActionManager(scene->getBattleObjectsActionManager());
    setScheduler(scene->getBattleObjectsScheduler());
    const float position = monster->getPosition();
    // Filling the whole history keeps a death in the first frames from computing its slide from a
    // jump out of position 0.
    std::fill(std::begin(_positions), std::end(_positions), position);
    _health = monster->getHealth();

    _createBody();
    if (!_sprite) return false;
    _loadFrameAnimations();
    _criticalHitAnimation = ActionUtil::loadFrameAnimation("elements/crit_damage", CRITICAL_HIT_FPS);

    // A monster that starts right of the screen shows up when it reaches the edge.
    const float speed = monster->getSpeed();
    // Positions are fractions of the screen width, 1 being the right edge, and speed is in widths
    // per second. Position 1.5 at speed 0.1 gives (1.5 - 1) / 0.1 = 5 seconds; a start on screen
    // or a speed of 0 gives no delay.
    const float entryDelay = speed > 0.0f ? std::max((position - 1.0f) / speed, 0.0f) : 0.0f;
    // The delay gets no tag, so an attack or death that takes the TAG_ANIMATION slot in the
    // meantime does not cancel the appearance.
    _sprite->runAction(
        Sequence::create(DelayTime::create(entryDelay), CallFunc::create([this] { _appear(); })));
    if (monster->getName() == "sukkubus") _createAura(entryDelay);
    _createHealthBar();
    // Scales only the body. The view's content size stays that of an unscaled monster, and offsets
    // derived from it do not grow for a boss.
    if (monster->isBoss()) _body->setScale(BOSS_SCALE);

    // Hidden until _appear; the actions and update() go on meanwhile, so the view already follows
    // the model.
    setVisible(false);
    setPosition(static_cast<float>(SCREEN_WIDTH) * position + getContentSize().width / 2,
                static_cast<float>(scene->getPathwayPosition(monster->getPathway())));
    scheduleUpdate();
    return true;
}

int MonsterNode::getMonsterId() const {
    return _monster->getId();
}

bool MonsterNode::_isOwn() const {
    return !_battle->isMultiplayerSynced();
}

// Picks the same-named layer of the main field or of the miniature. May return null after logging,
// so callers have to check.
Node* MonsterNode::_getBattleLayer(const std::string& name) const {
    Node* layer = _isOwn() ? _scene->getLayer(name) : _scene->getMultiplayerWindowLayer(name);
    if (!layer) log("MonsterNode: no layer \"%s\" for this battle", name.c_str());
    return layer;
}

// Call it before the node runs its first action, and after _init has given this view its own
// manager.
void MonsterNode::_adopt(Node* node) const {
    node->setActionManager(getActionManager());
}

void MonsterNode::_createBody() {
    _sprite = Sprite::createWithSpriteFrameName("monsters/" + _monster->getName() + "_walk_0");
    if (!_sprite) return;
    _adopt(_sprite);
    // Lets a camouflage fade on the sprite reach its children, the health bar among them.
    _sprite->setCascadeOpacityEnabled(true);
    // For a pathway height of 100 and a frame 208 high the scale is 104 / 208 = 0.5.
    _sprite->setScale(BODY_HEIGHT * static_cast<float>(_scene->getPathwayHeight()) /
                      _sprite->getContentSize().height);
    // The body is a separate level so that movements do not fight: the sprite carries sway, jolt
    // and death slide, the body the boss scale and the pathway change, and the view itself the
    // model's position.
    _body = Node::create();
    _adopt(_body);
    _body->setCascadeOpacityEnabled(true);
    _body->addChild(_sprite);
    const Size& size = _sprite->getContentSize();
    // The size as drawn, with the sprite's scale worked in, since the content size alone does not
    // include it.
    _body->setContentSize(Size(size.width * _sprite->getScaleX(), size.height * _sprite->getScaleY()));
    addChild(_body);
    setContentSize(_body->getContentSize());
}

void MonsterNode::_createHealthBar() {
    _healthBar = Sprite::createWithSpriteFrameName("battle_ui/monster_health_bar");
    Sprite* back = Sprite::createWithSpriteFrameName("battle_ui/monster_health_back");
    // Bar and background come together or not at all. A null _healthBar is allowed, and
    // _updateHealth then skips the bar but still handles critical hits and death.
    if (!_healthBar || !back) {
        _healthBar = nullptr;
        return;
    }
    _adopt(_healthBar);
    _healthBar->setCascadeOpacityEnabled(true);
    _healthBar->setColor(FULL_HEALTH_COLOR);
    const Size& spriteSize = _sprite->getContentSize();
    // In the sprite's own unscaled units, as the bar is its child and takes on its scale, sway and
    // fade.
    _healthBar->setPosition(spriteSize.width / 2, 0.85f * spriteSize.height);
    _sprite->addChild(_healthBar);

    _adopt(back);
    const Size& barSize = _healthBar->getContentSize();
    back->setPosition(barSize.width / 2, barSize.height / 2);
    _healthBar->addChild(back, -1);
}

void MonsterNode::_createAura(float entryDelay) {
    Node* layer = _getBattleLayer("sukkubus_effects");
    // Without the layer _aura stays null, which update() and _runDeath both check.
    if (!layer) return;
    _aura = Node::create();
    _adopt(_aura);
    _aura->setCascadeOpacityEnabled(true);
    _aura->setOpacity(0);
    _aura->setScale(_sprite->getScale());
    layer->addChild(_aura);
    // The callback captures a plain pointer: a retaining one, held by an action of the aura
    // itself, would keep the aura alive in a circle.
    Node* aura = _aura.get();
    _aura->runAction(
        Sequence::create(DelayTime::create(entryDelay), CallFunc::create([aura] { startAura(aura); })));
}

// Called by _init and again on a transformation. Clearing first keeps the old kind's animations
// from standing in for ones the new kind lacks.
void MonsterNode::_loadFrameAnimations() {
    const std::string& name = _monster->getName();
    _animations.clear();
    for (auto& [key, animation] :
         ActionUtil::loadFrameAnimations({"walk", "attack", "die"}, "monsters/" + name, ANIMATION_FPS)) {
        // Leaving out empty animations means that users only need to test whether the key is
        // there.
        if (animation->getFrames().empty()) {
            log("MonsterNode: no frames for \"%s\" of \"%s\"", key.c_str(), name.c_str());
            continue;
        }
        _animations[key] = animation;
    }

    auto sway = WALK_SWAY_TABLE.find(name);
    if (sway == WALK_SWAY_TABLE.end()) {
        log("MonsterNode: no walk sway for \"%s\"", name.c_str());
        sway = WALK_SWAY_TABLE.find("pinkie");
    }
    // One offset lasts as long as one walk frame. At 20 frames per second that is 0.05 seconds, so
    // the nine offsets of "leggie" take 0.45 seconds.
    const float frameDelay =
        _animations.count("walk") ? _animations["walk"]->getDelayPerUnit() : 1.0f / ANIMATION_FPS;
    // The distance walked in a second. With speed 0.1 and a screen width of 1000 it is 100, and
    // the offset 0.08 becomes 8 units.
    const float stride = _monster->getSpeed() * static_cast<float>(SCREEN_WIDTH);
    // MoveTo sets places relative to the body, not steps, so repeated rounds cannot add up to a
    // drift.
    std::vector<FiniteTimeAction*> moves;
    for (float offset : sway->second)
        moves.push_back(MoveTo::create(frameDelay, Vec2(offset * stride, 0.0f)));
    _walkSway = Sequence::create(moves);
}

void MonsterNode::_runWalkAnimation() {
    auto walk = _animations.find("walk");
    if (walk != _animations.end()) {
        // _walkSway is only a template. Each start runs a fresh clone, because a running action
        // carries its own progress and target.
        FiniteTimeAction* sway = _walkSway->clone();
        ActionUtil::replaceAction(_sprite, TAG_ANIMATION,
                                  RepeatForever::create(Spawn::create(Animate::create(walk->second), sway)));
    }
    // Walking means that the attack is over, so the sound ends here even if the kind has no walk
    // animation.
    _stopAttackSound();
}

void MonsterNode::_runAttackAnimation() {
    auto attack = _animations.find("attack");
    if (attack == _animations.end()) return;
    ActionUtil::replaceAction(_sprite, TAG_ANIMATION, RepeatForever::create(Animate::create(attack->second)));
}

// End of the entry delay. The monster may have started attacking, frozen or died off screen
// meanwhile; then the animation already running (or halted) is the right one.
void MonsterNode::_appear() {
    // Comes before the check below, so that a monster already attacking, frozen or dying is shown
    // too.
    setVisible(true);
    if (_monster->isDestroyed() || _monster->isFrozen() || _monster->isAttacking()) return;
    _runWalkAnimation();
}

void MonsterNode::_stopAttackSound() {
    // -1 means no attack sound. The id is dropped as soon as the fade begins, so a new attack can
    // store its own while the old sound dies away.
    if (_attackSoundId == -1) return;
    SoundEngine::fadeSoundTo(_attackSoundId, 0.0f, 0.5f, true);
    _attackSoundId = -1;
}

// The position history is shifted first because _runDeath reads it. _updateFrozen follows attack
// and transformation, so that a freeze in the same frame stops the animation they have just
// started. The finished flag comes last: a death seen in that same frame still gets its sound and
// rewards.
void MonsterNode::update(float dt) {
    _frameParity = 1 - _frameParity;
    _positions[2] = _positions[1];
    _positions[1] = _positions[0];
    _positions[0] = _monster->getPosition();
    setPositionX(static_cast<float>(SCREEN_WIDTH) * _positions[0] + getContentSize().width / 2);

    // The parity goes 1, 0, 1, 0, so health and the end of the battle are checked in every second
    // update.
    if (_frameParity == 0) _updateHealth(dt);
    _updateAttacking();
    if (hasShots(_monster->getName())) _updateShots();
    _updateCamouflage();
    _updateTransformation();
    _updateFrozen();
    if (_aura) {
        const Size& size = getContentSize();
        _aura->setPosition(getPositionX() - 0.01f * size.width, getPositionY() - 0.35f * size.height);
    }
    _updatePathwayChange();
    if (_frameParity == 0) _updateBattleFinished();
}

void MonsterNode::_updateHealth(float dt) {
    const int health = _monster->getHealth();
    // Critical hits and death are looked at only when the health has changed, which also keeps the
    // death animation from restarting on each check.
    if (health == _health) return;
    _health = health;
    const float base = static_cast<float>(_monster->getBaseHealth());
    // 30 of 120 health gives 0.25, a bar a quarter as wide. Clamping covers health below 0 or
    // above the base, and a base of 0 counts as empty.
    const float fraction = base > 0.0f ? std::clamp(static_cast<float>(health) / base, 0.0f, 1.0f) : 0.0f;
    if (_healthBar) {
        ActionUtil::replaceAction(
            _healthBar, TAG_HEALTH,
            EaseCubicActionOut::create(Spawn::create(ScaleTo::create(0.2f, fraction, 1.0f),
                                                     TintTo::create(0.2f, healthColor(fraction)))));
    }

    const int criticalHits = _monster->getNumCriticalHits();
    // Compares a running count, so several critical hits between two checks give one flash.
    if (criticalHits != _numCriticalHits) {
        _numCriticalHits = criticalHits;
        Sprite* flash = Sprite::createWithSpriteFrameName("elements/crit_damage_0");
        if (flash && _criticalHitAnimation && !_criticalHitAnimation->getFrames().empty()) {
            _adopt(flash);
            // The flash hangs on the body, beside the sprite, and so needs the sprite's scale
            // itself.
            flash->setScale(_sprite->getScale());
            flash->setPosition(0.0f, 0.1f * getContentSize().height);
            _body->addChild(flash);
            flash->runAction(Sequence::create(Animate::create(_criticalHitAnimation), RemoveSelf::create()));
        }
    }

    if (_monster->isDestroyed()) _runDeath(dt);
}

void MonsterNode::_runDeath(float dt) {
    // The corpse slides on with the monster's last speed; the mirror's monsters die in place.
    const float dx = _isOwn() && dt > 0.0f ? 10.0f * static_cast<float>(SCREEN_WIDTH) *
                                                 (_positions[0] - _positions[2]) / (dt * 60.0f)
                                           : 0.0f;
    auto* slide = EaseCubicActionOut::create(MoveBy::create(0.5f, Vec2(dx, 0.0f)));
    auto die = _animations.find("die");
    FiniteTimeAction* fall =
        die != _animations.end()
            ? static_cast<FiniteTimeAction*>(Spawn::create(Animate::create(die->second), slide))
            : static_cast<FiniteTimeAction*>(slide);
    // The end of this sequence is what removes the view, so nothing may displace it: _appear,
    // _updateAttacking and _updateFrozen leave a destroyed monster's animation alone.
    ActionUtil::replaceAction(_sprite, TAG_ANIMATION,
                              Sequence::create(fall, Hide::create(), DelayTime::create(1.0f),
                                               CallFunc::create([this] { removeFromParent(); })));
    // Needed here because _updateAttacking does not return a destroyed monster to walking, which
    // would otherwise end the sound.
    _stopAttackSound();
    if (_isRunningAndOwn())
        SoundEngine::playSound("monster_" + _monster->getName() + "_die", false, false, false);
    // Also when the fade-out has finished: a dying monster is always seen.
    ActionUtil::replaceAction(_sprite, TAG_CAMOUFLAGE, FadeTo::create(0.1f, 255));
    // The aura is not a child of this view and has to be removed separately. Stopping its actions
    // first also cancels an entry delay or fade-in still under way.
    if (_aura) {
        _aura->stopAllActions();
        _aura->runAction(Sequence::create(FadeTo::create(0.5f, 0), RemoveSelf::create()));
    }
    if (_isRunningAndOwn()) _runRewards();
}

void MonsterNode::_runRewards() {
    Node* layer = _scene->getLayer("effects");
    if (!layer) return;
    const Size& size = getContentSize();
    const Vec2 position(getPositionX(), getPositionY() + 0.2f * size.height);
    ActionUtil::runCoinsOrGemsParticleAnimation(layer, position, 0.3f * size.width, false, true,
                                                _monster->getNumCoinsForDestroying());
    // Coins come from any monster, gems only from a boss.
    if (_monster->isBoss()) {
        ActionUtil::runCoinsOrGemsParticleAnimation(layer, position, 0.3f * size.width, false, false,
                                                    _monster->getNumGemsForDestroying());
    }
    const int variant = RandomHelper::randomInt(1, 3);
    const int id = SoundEngine::playSound("coins_var_" + std::to_string(variant), false, false, false);
    SoundEngine::setSoundVolume(id, COINS_VOLUME);
}

void MonsterNode::_updateAttacking() {
    const bool attacking = _monster->isAttacking();
    if (attacking == _attacking) return;
    _attacking = attacking;
    if (attacking) {
        _runAttackAnimation();
        const std::string& name = _monster->getName();
        // Of all kinds only "bomb" attacks without this sound.
        if (_isRunningAndOwn() && name != "bomb") {
            // Ends an earlier sound before its id is overwritten; after that it could no longer be
            // stopped.
            _stopAttackSound();
            _attackSoundId = SoundEngine::playSound("monster_" + name + "_attack", true, false, false);
        }
    } else if (!_monster->isDestroyed()) {
        _runWalkAnimation();
    }
}

// Sprites are matched to shots by index, not identity: the list is cut or extended at its end to
// the number of shots, then every sprite is placed anew.
void MonsterNode::_updateShots() {
    const std::vector<float>& shots = _monster->getAttackingShotPositions();
    while (_shotSprites.size() > shots.size()) {
        _shotSprites.back()->removeFromParent();
        _shotSprites.popBack();
    }
    while (_shotSprites.size() < shots.size()) {
        Sprite* shot = Sprite::createWithSpriteFrameName("monsters/" + _monster->getName() + "_shot");
        // With the frame missing there are fewer sprites than shots, which is why the loop below
        // counts sprites.
        if (!shot) break;
        _adopt(shot);
        shot->setScale(_sprite->getScale());
        addChild(shot);
        _shotSprites.pushBack(shot);
    }
    // Shots are children of the view but their positions count from the screen's edge, so the
    // view's x is taken off. With width 1000, view x 540 and body width 80, a shot at 0.3 gets 300
    // + 24 - 540 = -216 and appears at 324.
    const float offset = 0.3f * getContentSize().width - getPositionX();
    for (size_t i = 0; i < _shotSprites.size(); ++i) {
        _shotSprites.at(i)->setPositionX(static_cast<float>(SCREEN_WIDTH) * shots[i] + offset);
    }
}

void MonsterNode::_updateCamouflage() {
    const bool camouflaged = _monster->isCamouflaged();
    if (camouflaged == _camouflaged) return;
    _camouflaged = camouflaged;
    // Death has already used this tag to fade the monster in, and a late camouflage change must
    // not undo that.
    if (_monster->isDestroyed()) return;
    FiniteTimeAction* fade =
        camouflaged ? static_cast<FiniteTimeAction*>(EaseCubicActionOut::create(FadeTo::create(1.5f, 0)))
                    : static_cast<FiniteTimeAction*>(EaseCubicActionIn::create(FadeTo::create(1.5f, 255)));
    ActionUtil::replaceAction(_sprite, TAG_CAMOUFLAGE, fade);
}

void MonsterNode::_updateTransformation() {
    const bool transformed = _monster->isTransformed();
    if (transformed == _transformed) return;
    _transformed = transformed;
    // Only the change into the new kind is played; a change back is just recorded.
    if (!transformed) return;
    // The old kind's death plays first; the new kind's animations are loaded at once so that an
    // attack started meanwhile already uses them.
    auto die = _animations.find("die");
    // Has to be fetched before _loadFrameAnimations refills the map with the new kind's
    // animations.
    Animate* fall = die != _animations.end() ? Animate::create(die->second) : nullptr;
    // The distance walked in 0.025 seconds. The two moves cancel out, leaving the sprite where it
    // was.
    const float jolt = 0.025f * _monster->getSpeed() * static_cast<float>(SCREEN_WIDTH);
    auto* shake = Sequence::create(EaseSineInOut::create(MoveBy::create(0.1f, Vec2(jolt, 0.0f))),
                                   EaseSineInOut::create(MoveBy::create(0.3f, Vec2(-jolt, 0.0f))));
    _loadFrameAnimations();
    // A monster frozen before the change began brings no new edge in _updateFrozen, so the walk
    // has to be halted here.
    auto* walkOn = CallFunc::create([this] {
        _runWalkAnimation();
        if (_monster->isFrozen()) _sprite->stopActionByTag(TAG_ANIMATION);
    });
    FiniteTimeAction* change = fall ? static_cast<FiniteTimeAction*>(Spawn::create(fall, shake))
                                    : static_cast<FiniteTimeAction*>(shake);
    ActionUtil::replaceAction(_sprite, TAG_ANIMATION, Sequence::create(change, walkOn));
    if (_isRunningAndOwn()) SoundEngine::playSound("monster_atom_die", false, false, false);
}

void MonsterNode::_updateFrozen() {
    const bool frozen = _monster->isFrozen();
    if (frozen == _frozen) return;
    _frozen = frozen;
    // A dying monster finishes its death (and its removal) even when frost reaches it.
    if (_monster->isDestroyed()) return;
    if (frozen) {
        // The action is removed, not paused: the sprite keeps its current frame, and thawing
        // starts the attack or walk from the beginning.
        _sprite->stopActionByTag(TAG_ANIMATION);
    } else if (_monster->isAttacking()) {
        _runAttackAnimation();
    } else {
        _runWalkAnimation();
    }
}

void MonsterNode::_updatePathwayChange() {
    const bool changing = _monster->isChangingPathwayAsBoss();
    if (changing == _changingPathwayAsBoss) return;
    _changingPathwayAsBoss = changing;
    if (changing) {
        _sprite->setFlippedX(true);
        // The boss turns round and leaves to the right in the first third of the change. Only the
        // body moves, so update() can go on setting the view's x from the model.
        const float duration = 0.33f * Monster::CHANGING_PATHWAY_TIME_AS_BOSS;
        ActionUtil::replaceAction(
            _body, TAG_PATHWAY_CHANGE,
            EaseSineIn::create(MoveTo::create(duration, Vec2(static_cast<float>(SCREEN_WIDTH), 0.0f))));
    } else {
        // An unfinished move would go on shifting the body after the reset below.
        _body->stopActionByTag(TAG_PATHWAY_CHANGE);
        _body->setPosition(Vec2());
        _sprite->setFlippedX(false);
        // After _init the view's y is set only here, when the change of pathway ends.
        setPositionY(static_cast<float>(_scene->getPathwayPosition(_monster->getPathway())));
    }
}

void MonsterNode::_updateBattleFinished() {
    const bool finished = _battle->hasFinished();
    if (finished == _battleFinished) return;
    // A looping attack would otherwise outlast the battle. From here on _isRunningAndOwn is false,
    // so later deaths bring neither sound nor rewards.
    _stopAttackSound();
    _battleFinished = finished;
}
