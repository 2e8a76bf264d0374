// BattleHud: following the model, the "not possible" shakes and the slides of scene transitions.
#include <algorithm>
#include <cmath>
#include <string>

#include "battle/Battle.h"
#include "engine/EaseActions.h"
#include "engine/FadeActions.h"
#include "engine/MoveActions.h"
#include "engine/ScaleActions.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "player/Player.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/ActionUtil.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"

using engine::EaseSineInOut;
using engine::FadeTo;
using engine::FiniteTimeAction;
using engine::Node;
using engine::ScaleTo;
using engine::Vec2;

namespace {

// Follows the battle model by comparing its values with stored snapshots and acting on the
// differences. The scene calls refresh after it has ticked the model; each helper then leaves
// early or skips a spell if nothing changed, otherwise starts tagged animations and stores the new
// value, while the progress icon is simply placed on each call. Tags let a new animation take over
// from the one still running on the same node. The shakes answer refused input, and the two
// transition methods slide the HUD in and out.
constexpr int NUM_RING_FRAMES = 23;
constexpr uint8_t DIMMED_OPACITY = 64;
constexpr float TRANSITION_DURATION = 0.3f;

FiniteTimeAction* sineInOutScaleTo(float duration, float scale) {
    return EaseSineInOut::create(ScaleTo::create(duration, scale));
}

// A short pop to 1.04 (cooldown) or 1.1 (spell) and back.
FiniteTimeAction* createReadyPulse(float duration, float scale) {
    // The duration counts for each half, so 0.15 gives a pop of 0.3 seconds. The second half aims
    // at the absolute scale 1.0, so the node ends at its rest size even if the pop began somewhere
    // in between.
    return engine::Sequence::create(sineInOutScaleTo(duration, scale), sineInOutScaleTo(duration, 1.0f));
}

}  // namespace

void BattleHud::refresh(const Battle& battle) {
    _refreshProgress(battle);
    _refreshCooldown(battle);
    _refreshSpells(battle);
    _refreshMana(battle);
    const Player* player = Player::getInstance();
    // The snapshot goes in by reference, so the helper both compares and updates it. The last
    // argument picks coins or gems for the particles.
    _refreshCurrency(player->getNumCoins(), _coinsSnapshot, _coinsText, _coinsBox, true);
    _refreshCurrency(player->getNumGems(), _gemsSnapshot, _gemsText, _gemsBox, false);
}

void BattleHud::_refreshProgress(const Battle& battle) {
    const float total = battle.getTotalTime();
    // A total of zero counts as complete, which also avoids the division, and time beyond the
    // total holds the icon at its end. 30 of 120 seconds give 0.25, so with ends at 100 and 500
    // the icon stands at 200.
    const float fraction = total > 0.0f ? std::min(1.0f, battle.getElapsedTime() / total) : 1.0f;
    _progressIcon->setPositionX(static_cast<float>(_progressStartX) +
                                fraction * static_cast<float>(_progressEndX - _progressStartX));
}

void BattleHud::_refreshCooldown(const Battle& battle) {
    const float cooldown = battle.getElementCooldown();
    // Exact comparison works because the snapshot is a plain copy of the last value read. Without
    // this return the ready animation would restart on every frame while the cooldown rests at 0.
    if (cooldown == _cooldownSnapshot) return;
    const float base = battle.getBaseElementCooldown();
    // The fill grows while the cooldown falls: 0.5 left of a base of 2 gives 0.75. A base of 0
    // shows a full bar.
    _cooldownFill->setScaleX(base > 0.0f ? 1.0f - cooldown / base : 1.0f);
    // An unchanged 0 has already returned above, so this branch marks the moment at which the
    // cooldown runs out.
    if (cooldown == 0.0f) {
        ActionUtil::replaceAction(
            _cooldownGlow, TAG_COOLDOWN_READY,
            engine::Spawn::create(FadeTo::create(0.1f, 255),
                                  engine::EaseBackOut::create(ScaleTo::create(0.3f, 1.0f))));
        ActionUtil::replaceAction(_cooldownHolder, TAG_COOLDOWN_READY, createReadyPulse(0.15f, 1.04f));
    } else if (_cooldownSnapshot == 0.0f) {
        // The snapshot still holds 0 here, so a new cooldown has just begun. The ready actions
        // must stop before the values are reset, or a running fade or scale would overwrite them
        // on its next step.
        _cooldownGlow->stopActionByTag(TAG_COOLDOWN_READY);
        _cooldownHolder->stopActionByTag(TAG_COOLDOWN_READY);
        _cooldownGlow->setOpacity(0);
        _cooldownGlow->setScale(0.5f);
        _cooldownHolder->setScale(1.0f);
    }
    // Stored last, because the branches above need the previous value to recognise the start of a
    // cooldown.
    _cooldownSnapshot = cooldown;
}

void BattleHud::_refreshSpells(const Battle& battle) {
    for (int i = 0; i < NUM_SPELLS; ++i) {
        const std::string name = Battle::effectIndexToName(i);
        const float recharge = battle.getEffectRechargeTime(name);
        // A reference, so that the assignment at the end of the loop writes back into the array.
        float& snapshot = _rechargeSnapshots[static_cast<size_t>(i)];
        if (recharge == snapshot) continue;
        SpellButton& spell = _spells[static_cast<size_t>(i)];
        const float base = battle.getEffectBaseRechargeTime(name);
        const float fraction = base > 0.0f ? 1.0f - recharge / base : 1.0f;
        // The cast cuts off the fraction: 5 seconds left of 20 give 0.75 * 23 = 17.25 and so frame
        // 17. Both ends are included, so pictures f0 to f23 must exist. The clamp covers a
        // recharge longer than its base, which would give a negative frame.
        const int frame = std::clamp(static_cast<int>(fraction * NUM_RING_FRAMES), 0, NUM_RING_FRAMES);
        spell.ring->setSpriteFrame("battle_ui/button_effect_ring_f" + std::to_string(frame));
        if (recharge == 0.0f) {
            ActionUtil::replaceAction(spell.glow, TAG_SPELL_READY, FadeTo::create(0.1f, 255));
            ActionUtil::replaceAction(spell.icon, TAG_SPELL_READY, FadeTo::create(0.1f, 255));
            ActionUtil::replaceAction(spell.button, TAG_SPELL_READY, createReadyPulse(0.2f, 1.1f));
        } else if (snapshot == 0.0f) {
            // First refresh after the spell was used. Glow and icon are stopped and then reset at
            // once; the button's pulse may run on, since it returns to 1.0 by itself.
            spell.glow->stopActionByTag(TAG_SPELL_READY);
            spell.icon->stopActionByTag(TAG_SPELL_READY);
            spell.glow->setOpacity(0);
            spell.icon->setOpacity(DIMMED_OPACITY);
        }
        snapshot = recharge;
    }
}

void BattleHud::_refreshMana(const Battle& battle) {
    const int mana = battle.getMana();
    if (mana == _manaSnapshot) return;
    // The cast to float keeps the division from being cut to 0 for amounts below MAX_MANA; half of
    // MAX_MANA gives an x scale of 0.5.
    ActionUtil::replaceAction(
        _manaFill, TAG_MANA_CHANGE,
        EaseSineInOut::create(ScaleTo::create(0.5f, static_cast<float>(mana) / Battle::MAX_MANA, 1.0f)));
    ActionUtil::replaceAction(_manaText, TAG_MANA_CHANGE,
                              ActionUtil::createDigitRunAction(_manaText, mana, "%", true, 0.5f));
    for (int i = 0; i < NUM_SPELLS; ++i) {
        // Mana equal to the cost is enough. Costs are compared just when the mana changes, because
        // of the early return above.
        const bool affordable = mana >= battle.getEffectManaCosts(Battle::effectIndexToName(i));
        SpellButton& spell = _spells[static_cast<size_t>(i)];
        // Works on scale and overlay under a tag of its own, so the recharge animations that
        // _refreshSpells puts on glow, icon and button are not replaced.
        ActionUtil::replaceAction(
            spell.scale, TAG_SPELL_AFFORDABLE,
            engine::EaseBackOut::create(ScaleTo::create(0.5f, affordable ? 1.0f : 0.85f)));
        ActionUtil::replaceAction(spell.overlay, TAG_SPELL_AFFORDABLE,
                                  FadeTo::create(0.5f, affordable ? 255 : DIMMED_OPACITY));
    }
    _manaSnapshot = mana;
}

void BattleHud::_refreshCurrency(int value, int& snapshot, vorn::Text* text, Node* box, bool coins) {
    if (value == snapshot) return;
    ActionUtil::replaceAction(text, TAG_COUNT, ActionUtil::createDigitRunAction(text, value, "", true, 0.5f));
    // Particles fly when the amount falls, not when it grows. This must be read before the
    // snapshot is overwritten. Their number is the amount spent, at most 4: spending 2 passes 2,
    // spending 50 passes 4.
    if (value < snapshot) {
        const Vec2 position(box->getPositionX() + 0.35f * box->getContentSize().width, box->getPositionY());
        ActionUtil::runCoinsOrGemsParticleAnimation(_scene, position, 0.83f * _size, true, coins,
                                                    std::min(snapshot - value, 4));
    }
    snapshot = value;
}

// Four moves of 0.1 seconds with shrinking swings: a width of 200 gives x = 5, -3.5, 2 and 0. The
// targets are absolute, so the node must rest at (0, 0) in its parent, and a shake cut short by
// another still ends there. The four fades of the blink take the same 0.4 seconds and end at full
// opacity.
FiniteTimeAction* BattleHud::createDisabledAnimation(float width, bool blink) {
    auto move = [](float x) { return EaseSineInOut::create(engine::MoveTo::create(0.1f, Vec2(x, 0.0f))); };
    FiniteTimeAction* shake = engine::Sequence::create(move(0.025f * width), move(-0.0175f * width),
                                                       move(0.01f * width), move(0.0f));
    if (!blink) return engine::Spawn::create(shake);
    return engine::Spawn::create(
        shake, engine::Sequence::create(FadeTo::create(0.1f, 128), FadeTo::create(0.1f, 255),
                                        FadeTo::create(0.1f, 128), FadeTo::create(0.1f, 255)));
}

// The index must lie between 0 and NUM_SPELLS - 1. The button supplies the width but its back is
// what moves, so the button keeps its own position.
void BattleHud::shakeSpellButton(int index) {
    const SpellButton& spell = _spells[static_cast<size_t>(index)];
    ActionUtil::replaceAction(spell.back, TAG_SPELL_SHAKE,
                              createDisabledAnimation(spell.button->getContentSize().width, false));
}

void BattleHud::shakeManaHolder(bool blink) {
    ActionUtil::replaceAction(_manaHolder, TAG_MANA_SHAKE,
                              createDisabledAnimation(_manaHolder->getContentSize().width, blink));
}

void BattleHud::shakeCooldown(bool blink) {
    ActionUtil::replaceAction(_cooldownBack, TAG_COOLDOWN_SHAKE,
                              createDisabledAnimation(vorn::getNodeWorldWidth(_cooldownBack), blink));
}

void BattleHud::onEnteringTransition() {
    const float offset = 2.0f * _size;
    // The opponent badge's place in the order stays reserved in a one-player battle.
    Node* top[] = {_levelBox, _pauseButton, nullptr, _levelProgressHolder, _coinsBox, _gemsBox};
    for (int k = 0; k < 6; ++k) {
        // The empty slot still counts in k, so the level progress holder gets 3 / 6 = 0.5 with or
        // without an opponent badge.
        if (top[k]) ActionUtil::runSceneTransitionHudComponentAction(top[k], offset, k / 6.0f, true);
    }
    Node* bottom[] = {_manaButton, _spells[0].button, _spells[1].button, _spells[2].button};
    for (int k = 0; k < 4; ++k)
        ActionUtil::runSceneTransitionHudComponentAction(bottom[k], -offset, k / 4.0f, true);

    const float width = static_cast<float>(SCREEN_WIDTH);
    auto slideBack = [](Node* node, float by, bool quintic) {
        // The current position is taken as the target before the node is displaced, so the node
        // must be at rest when this is called; in the middle of a slide it would settle in the
        // wrong place.
        const Vec2 rest = node->getPosition();
        node->setPositionX(rest.x + by);
        engine::ActionInterval* move = engine::MoveTo::create(TRANSITION_DURATION, rest);
        // The cast gives both branches of the conditional a common pointer type, which two
        // different ease classes lack.
        node->runAction(quintic ? static_cast<engine::Action*>(engine::EaseQuinticActionOut::create(move))
                                : engine::EaseCubicActionOut::create(move));
    };
    slideBack(_cooldownHolder, width, true);
    // The layers come in from the left while the cooldown holder comes from the right. Both names
    // must be in LAYER_NAMES, since getLayer returns null for others.
    slideBack(_scene->getLayer("element_tiles"), -width, true);
    slideBack(_scene->getLayer("objects"), -width, false);
}

void BattleHud::onLeavingTransition() {
    const float offset = 2.0f * _size;
    Node* top[] = {_levelBox, _pauseButton, nullptr, _levelProgressHolder, _coinsBox, _gemsBox};
    for (int k = 0; k < 6; ++k) {
        if (top[k]) ActionUtil::runSceneTransitionHudComponentAction(top[k], offset, k / 6.0f, false);
    }
    Node* bottom[] = {_manaButton, _spells[0].button, _spells[1].button, _spells[2].button};
    for (int k = 0; k < 4; ++k)
        ActionUtil::runSceneTransitionHudComponentAction(bottom[k], -offset, k / 4.0f, false);
    // A relative move, so it needs no rest position. The two battlefield layers are not moved on
    // the way out.
    _cooldownHolder->runAction(engine::EaseQuinticActionIn::create(
        engine::MoveBy::create(TRANSITION_DURATION, Vec2(static_cast<float>(SCREEN_WIDTH), 0.0f))));
}
