// HintPopup: the demonstration, an ice element meeting the new monster, rebuilt at every cycle.
#include <utility>

#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/DelayTime.h"
#include "engine/EaseActions.h"
#include "engine/FadeActions.h"
#include "engine/InstantActions.h"
#include "engine/MoveActions.h"
#include "engine/RepeatActions.h"
#include "engine/RotateActions.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "tutorial/HintPopup.h"
#include "vorn/ScreenUnits.h"

using engine::Sprite;
using engine::Vec2;

namespace {

constexpr float FADE_DURATION = 0.75f;
constexpr float ICE_FPS = 15.0f;
constexpr float ANIMATION_FPS = 20.0f;
// These three are shares of _walkDuration, not seconds: with a walk of 2 s the ice fires at 1.1 s,
// the atom splits at 1.2 s and the spike starts attacking at 1.4 s.
constexpr float ICE_SHOT_TIME = 0.55f;
constexpr float SPIKE_ATTACK_TIME = 0.7f;
constexpr float ATOM_SPLIT_TIME = 0.6f;
// Plain seconds, unlike the three shares above.
constexpr float WATER_WALK_DELAY = 0.5f;
constexpr float WALK_DISTANCE = 0.275f;

engine::Animate* animate(const std::string& name, float fps) {
    return engine::Animate::create(ActionUtil::loadFrameAnimation(name, fps));
}

engine::RepeatForever* animateForever(const std::string& name, float fps) {
    return engine::RepeatForever::create(animate(name, fps));
}

// A projectile's life: it flies by distance while it flashes up, lingers and vanishes; onLit runs
// once it is fully visible.
engine::Sequence* shotFlight(const Vec2& distance, std::function<void()> onLit) {
    // The inner sequence takes 0.1 + 0.1 + 0.05 = 0.25 s, the same as the flight, so the shot is
    // invisible again exactly when it arrives and is then removed. Callers set the sprite's
    // opacity to 0 beforehand, otherwise there is nothing to fade up from.
    return engine::Sequence::create(
        engine::Spawn::create(
            engine::EaseSineInOut::create(engine::MoveBy::create(0.25f, distance)),
            engine::Sequence::create(engine::FadeTo::create(0.1f, 255),
                                     engine::CallFunc::create(std::move(onLit)),
                                     engine::DelayTime::create(0.1f), engine::FadeTo::create(0.05f, 0))),
        engine::RemoveSelf::create());
}

}  // namespace

// Creates one lasting node whose endless action drives the demo: build the actors, fade in, hold,
// fade the looped sound and then the picture. Opacity cascades, so fading this node fades both
// actors. With a walk of 2 s the fade-out starts at 0.75 + 2 + 1 = 3.75 s, and at 2.95 s for the
// bomb.
void HintPopup::_startDemo() {
    _demoNode = engine::Node::create();
    _demoNode->setCascadeOpacityEnabled(true);
    addChild(_demoNode);
    // The bomb's demo ends with its explosion, so it comes round sooner.
    const float hold = _walkDuration + (_monsterName == "bomb" ? 0.2f : 1.0f);
    _demoNode->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::CallFunc::create([this] { _buildDemo(); }), engine::FadeTo::create(FADE_DURATION, 255),
        engine::DelayTime::create(hold), engine::CallFunc::create([] { _fadeOutLoopedSound(); }),
        engine::FadeTo::create(FADE_DURATION, 0))));
}

// Runs at the start of each cycle. Clearing the children first discards the last cycle's actors
// together with the shots, venom or aura around them. The opacity reset matters on the first pass,
// because later passes arrive here already faded to 0.
void HintPopup::_buildDemo() {
    _demoNode->removeAllChildren();
    _demoNode->setOpacity(0);
    Sprite* ice = _addIce();
    Sprite* monster = _addMonster(ice->getScale());
    _runKindBehaviour(ice, monster);
}

// The ice stands left of the middle and the monster the same distance to the right. Its idle loop
// is tagged so that _shootIce can interrupt it and start it again.
Sprite* HintPopup::_addIce() {
    Sprite* ice = FrameSprite::createScaled("elements/ice_idle_0", 2.75f * static_cast<float>(UI_U));
    ice->setPosition(-0.2f * _width, 0.1f * _height);
    _demoNode->addChild(ice, 0, ICE_TAG);
    ActionUtil::replaceAction(ice, ICE_IDLE_ACTION_TAG, animateForever("elements/ice_idle", ICE_FPS));
    return ice;
}

// Takes the ice's scale, so both actors' frames keep their relative sizes. The walk loop's tag is
// the one that _walk stops and _attackForever replaces.
Sprite* HintPopup::_addMonster(float scale) {
    const std::string walk = "monsters/" + _monsterName + "_walk";
    Sprite* monster = FrameSprite::create(walk + "_0");
    monster->setScale(scale);
    monster->setPosition(0.2f * _width, 0.1f * _height);
    _demoNode->addChild(monster, 0, MONSTER_TAG);
    ActionUtil::replaceAction(monster, MONSTER_ANIMATION_ACTION_TAG, animateForever(walk, ANIMATION_FPS));
    return monster;
}

// Sets the timeline for one cycle by monster name. Spike and atom stay where they are, water walks
// after a delay while the ice fires, the bomb walks and blows up, and any other name walks up and
// attacks.
void HintPopup::_runKindBehaviour(Sprite* ice, Sprite* monster) {
    const float s = _walkDuration;
    const auto at = [](Node* node, float time, std::function<void()> function) {
        // The timer runs on the actor itself, so it goes when the actor is removed and does not
        // call back with a dangling pointer.
        node->runAction(engine::Sequence::create(engine::DelayTime::create(time),
                                                 engine::CallFunc::create(std::move(function))));
    };
    if (_monsterName == "spike") {
        at(monster, SPIKE_ATTACK_TIME * s, [this, monster] {
            const float duration =
                ActionUtil::loadFrameAnimation("monsters/spike_attack", ANIMATION_FPS)->getDuration();
            _attackForever(monster, "spike");
            // One spike per swing; without frames there is no swing to pace them by.
            if (duration <= 0.0f) return;
            // The period equals one pass of the attack frames, so shots keep pace with the looping
            // swing: 14 frames at 20 fps would give one spike every 0.7 s.
            monster->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::CallFunc::create([this, monster] { _fireSpike(monster); }),
                                         engine::DelayTime::create(duration))));
        });
    } else if (_monsterName == "atom") {
        // With a walk of 2 s the shot leaves at 1.1 s and is fully lit at 1.2 s, just as the atom
        // begins to split. A different walk time shifts this match, because the 0.1 s flash does
        // not scale.
        at(ice, ICE_SHOT_TIME * s, [this, ice] { _shootIce(ice, false); });
        at(monster, ATOM_SPLIT_TIME * s, [this, monster] { _splitAtom(monster); });
    } else if (_monsterName == "water") {
        at(ice, ICE_SHOT_TIME * s, [this, ice] { _shootIce(ice, true); });
        // Arrival is at 0.5 s plus the walk and the fade-out starts 1.75 s after the walk time, so
        // the attack is seen for 1.25 s.
        _walk(monster, WATER_WALK_DELAY, [this, monster] { _attackForever(monster, "water"); });
    } else if (_monsterName == "bomb") {
        _walk(monster, 0.0f, [this, ice, monster] { _explodeBomb(ice, monster); });
    } else {
        if (_monsterName == "splash") {
            // Runs alongside the walk and lasts 0.45 s plus 0.75 of the walk time. For a 2 s walk
            // the monster is fully visible again at 1.95 s, just before it arrives and attacks.
            monster->runAction(
                engine::Sequence::create(engine::DelayTime::create(0.2f),
                                         engine::EaseSineIn::create(engine::FadeTo::create(0.4f * s, 0)),
                                         engine::DelayTime::create(0.25f),
                                         engine::EaseSineIn::create(engine::FadeTo::create(0.35f * s, 255))));
        } else if (_monsterName == "sukkubus") {
            _addSukkubusAura(monster);
        }
        _walk(monster, 0.0f, [this, monster] { _attackForever(monster, _monsterName); });
    }
}

void HintPopup::_walk(Sprite* monster, float delay, std::function<void()> onArrival) {
    engine::ActionInterval* move = engine::EaseOut::create(
        engine::EaseIn::create(engine::MoveBy::create(_walkDuration, Vec2(-WALK_DISTANCE * _width, 0.0f)),
                               2.5f),
        1.5f);
    monster->runAction(engine::Sequence::create(engine::DelayTime::create(delay), move,
                                                engine::CallFunc::create([monster, onArrival] {
                                                    // The walk frames must stop before onArrival runs.
                                                    // _attackForever starts its loop under the same tag,
                                                    // so stopping afterwards would end the attack
                                                    // instead.
                                                    monster->stopActionByTag(MONSTER_ANIMATION_ACTION_TAG);
                                                    onArrival();
                                                })));
}

// The kind is a parameter because _splitAtom passes the name of the atom's offspring, not
// _monsterName. The sound loops until the fade step in _startDemo's cycle.
void HintPopup::_attackForever(Sprite* monster, const std::string& kind) {
    ActionUtil::replaceAction(monster, MONSTER_ANIMATION_ACTION_TAG,
                              animateForever("monsters/" + kind + "_attack", ANIMATION_FPS));
    _playDemoSound("monster_" + kind + "_attack", true);
}

void HintPopup::_shootIce(Sprite* ice, bool venom) {
    // The idle loop has to stop first, or two animations would set the ice's frame at once. It
    // resumes when the attack frames have played.
    ice->stopActionByTag(ICE_IDLE_ACTION_TAG);
    ice->runAction(engine::Sequence::create(
        animate("elements/ice_attack", ANIMATION_FPS), engine::CallFunc::create([ice] {
            ActionUtil::replaceAction(ice, ICE_IDLE_ACTION_TAG, animateForever("elements/ice_idle", ICE_FPS));
        })));
    // The two moves cancel out, so the ice ends where it began.
    const float recoil = 0.025f * _width;
    ice->runAction(engine::Sequence::create(
        engine::EaseSineOut::create(engine::MoveBy::create(0.15f, Vec2(-recoil, 0.0f))),
        engine::EaseSineInOut::create(engine::MoveBy::create(0.15f, Vec2(recoil, 0.0f)))));

    Sprite* shot = FrameSprite::create("elements/ice_shot");
    shot->setScale(0.8f * ice->getScale());
    shot->setAnchorPoint(Vec2(0.25f, 1.0f));
    shot->setPosition(ice->getPosition());
    shot->setOpacity(0);
    _demoNode->addChild(shot);
    // Starting from the ice at -0.2 of the width, the plain shot reaches 0.1 and the one at water
    // 0.05. The venom appears once the shot is lit, 0.1 s into its flight.
    shot->runAction(shotFlight(Vec2((venom ? 0.25f : 0.3f) * _width, 0.0f), [this, ice, venom] {
        if (venom) _addVenom(ice);
    }));
    _playDemoSound("element_shot_ice", false);
}

// Lays the venom sprite over the ice and rocks it between 3 and -3 degrees, one full swing a
// second. It starts at 3 so that the first swing matches the rest, and it stays until _buildDemo
// clears the node.
void HintPopup::_addVenom(Sprite* ice) {
    Sprite* venom = FrameSprite::create("elements/venom");
    venom->setScale(0.8f * ice->getScale());
    venom->setAnchorPoint(Vec2(1.0f, 1.0f));
    venom->setPosition(ice->getPosition());
    venom->setOpacity(0);
    venom->setRotation(3.0f);
    _demoNode->addChild(venom);
    venom->runAction(engine::FadeTo::create(0.5f, 255));
    venom->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::EaseSineInOut::create(engine::RotateTo::create(0.5f, -3.0f)),
                                 engine::EaseSineInOut::create(engine::RotateTo::create(0.5f, 3.0f)))));
}

// Called once per swing. Each spike flies from 0.2 to -0.1 of the width and removes itself, so
// they do not pile up during a cycle.
void HintPopup::_fireSpike(Sprite* monster) {
    Sprite* spike = FrameSprite::create("monsters/spike_shot");
    spike->setScale(monster->getScale());
    spike->setPosition(monster->getPosition());
    spike->setOpacity(0);
    _demoNode->addChild(spike);
    spike->runAction(shotFlight(Vec2(-0.3f * _width, 0.0f), [] {}));
}

// Plays the atom's death and puts a hidden splitter in its place, which appears when the death
// frames end. The split comes at 0.6 of the walk time and the splitter's move takes 0.4 of it, so
// the attack starts at the full walk time plus the length of the death animation.
void HintPopup::_splitAtom(Sprite* monster) {
    monster->stopActionByTag(MONSTER_ANIMATION_ACTION_TAG);
    engine::Animation* dying = ActionUtil::loadFrameAnimation("monsters/atom_die", ANIMATION_FPS);
    monster->runAction(
        engine::Sequence::create(engine::Animate::create(dying), engine::RemoveSelf::create()));
    _playDemoSound("monster_atom_die", false);

    Sprite* splitter = FrameSprite::create("monsters/atomsplitter_walk_0");
    splitter->setScale(monster->getScale());
    splitter->setPosition(monster->getPosition());
    splitter->setVisible(false);
    _demoNode->addChild(splitter);
    splitter->runAction(engine::Sequence::create(
        engine::DelayTime::create(dying->getDuration()), engine::Show::create(),
        engine::CallFunc::create([splitter] {
            // Uses the usual animation tag on the splitter itself, so _attackForever can later
            // swap this walk for the attack.
            ActionUtil::replaceAction(splitter, MONSTER_ANIMATION_ACTION_TAG,
                                      animateForever("monsters/atomsplitter_walk", ANIMATION_FPS));
        }),
        engine::EaseSineInOut::create(
            engine::MoveBy::create(0.4f * _walkDuration, Vec2(-WALK_DISTANCE * _width, 0.0f))),
        engine::CallFunc::create([this, splitter] { _attackForever(splitter, "atomsplitter"); })));
}

// Adds a glow under the monster that pulses with the walk time: the steps add up to 0.95 of it, or
// 1.9 s for a 2 s walk. It is a sibling of the monster, so a per-frame job copies the position.
void HintPopup::_addSukkubusAura(Sprite* monster) {
    const float s = _walkDuration;
    Sprite* aura = FrameSprite::create("monsters/sukkubus_effect_0");
    aura->setFlippedY(true);
    aura->setScale(monster->getScale());
    aura->setAnchorPoint(Vec2(0.5f, 0.6f));
    aura->setPosition(monster->getPosition());
    aura->setOpacity(0);
    _demoNode->addChild(aura, -1);
    // Both are children of the demo node and leave it together, so the monster outlives this.
    aura->schedule([aura, monster](float) { aura->setPosition(monster->getPosition()); }, "followMonster");
    aura->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(0.35f * s), engine::FadeTo::create(0.1f * s, 255),
                                 engine::FadeTo::create(0.2f * s, 32), engine::FadeTo::create(0.1f * s, 92),
                                 engine::FadeTo::create(0.2f * s, 0))));
}

// Reached when the bomb arrives, with its walk loop already stopped by _walk. The bomb removes
// itself after its last frame.
void HintPopup::_explodeBomb(Sprite* ice, Sprite* monster) {
    monster->runAction(engine::Sequence::create(
        animate("monsters/" + _monsterName + "_attack", ANIMATION_FPS), engine::RemoveSelf::create()));
    _playDemoSound("monster_bomb_die", false);
    // Ends the endless idle loop, which would otherwise keep overwriting the death frames.
    ice->stopAllActions();
    ice->runAction(animate("elements/ice_die", ANIMATION_FPS));
    _playDemoSound("element_die_ice", false);
}
