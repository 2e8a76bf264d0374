// The player's inputs to a battle: their rules, the delayed shot, and their records in the replay and
// the update package.
#include <cmath>

#include "battle/Battle.h"
#include "player/Player.h"

using BattleInput::Refusal;

// The result is a string literal, so callers hold a pointer to static storage and must not free
// it.
const char* BattleInput::describe(Refusal refusal) {
    switch (refusal) {
        case Refusal::ACCEPTED:
            return "accepted";
        case Refusal::MIRROR:
            return "the opponent's battle takes no input";
        case Refusal::NOT_RUNNING:
            return "the battle is not running";
        case Refusal::NO_SUCH_PATHWAY:
            return "no such pathway";
        case Refusal::ELEMENT_DESTROYED:
            return "the element is destroyed";
        case Refusal::SHOT_PENDING:
            return "a shot is about to leave";
        case Refusal::COOLING_DOWN:
            return "cooling down";
        case Refusal::NO_SUCH_SPELL:
            return "no such spell";
        case Refusal::NOT_ENOUGH_MANA:
            return "not enough mana";
        case Refusal::RECHARGING:
            return "the spell is recharging";
        case Refusal::MANA_FULL:
            return "the mana is full";
        case Refusal::NOT_ENOUGH_GEMS:
            return "not enough gems";
    }
    // Reached only by a value that matches no enumerator, such as one made by a cast. With no
    // default case in the switch, compilers can warn when a new Refusal lacks its text.
    return "unknown refusal";
}

namespace {

// Must pass before a pathway is cast to size_t as an index: the default of -1 would turn into a
// huge number.
bool isPathway(int pathway) {
    return pathway >= 0 && pathway < Battle::NUM_ELEMENTS;
}

}  // namespace

Refusal Battle::check(const BattleInput::Shoot& input) const {
    if (_multiplayerSynced) return Refusal::MIRROR;
    if (!hasStarted() || hasFinished()) return Refusal::NOT_RUNNING;
    if (!isPathway(input.pathway)) return Refusal::NO_SUCH_PATHWAY;
    if (_elements[static_cast<size_t>(input.pathway)]->isDestroyed()) return Refusal::ELEMENT_DESTROYED;
    // The apply for Shoot sets no cooldown itself, so this test is what keeps a second Shoot from
    // replacing the waiting pathway and restarting its delay.
    if (_pendingShotPathway != -1) return Refusal::SHOT_PENDING;
    if (_elementCooldown > 0.0f) return Refusal::COOLING_DOWN;
    return Refusal::ACCEPTED;
}

Refusal Battle::check(const BattleInput::CastSpell& input) const {
    if (_multiplayerSynced) return Refusal::MIRROR;
    if (!hasStarted() || hasFinished()) return Refusal::NOT_RUNNING;
    // Comes before the mana and recharge tests because both use the spell as an array index.
    if (input.spell < 0 || input.spell >= NUM_EFFECTS) return Refusal::NO_SUCH_SPELL;
    // Mana before recharge: a spell short of both shows both, and the scene shakes the mana first.
    if (_mana < _effectManaCosts[input.spell]) return Refusal::NOT_ENOUGH_MANA;
    if (_effectRechargeTime[input.spell] > 0.0f) return Refusal::RECHARGING;
    // A NaN or infinite position is refused under the same reason as a bad pathway, so neither
    // reaches the running effect, the recording or the update package.
    if (!isPathway(input.pathway) || !std::isfinite(input.position)) return Refusal::NO_SUCH_PATHWAY;
    return Refusal::ACCEPTED;
}

Refusal Battle::check(const BattleInput::RefillMana&) const {
    if (_multiplayerSynced) return Refusal::MIRROR;
    if (!hasStarted() || hasFinished()) return Refusal::NOT_RUNNING;
    // Tested before the gems, so a player with full mana and no gems is told that the mana is
    // full.
    if (_mana >= MAX_MANA) return Refusal::MANA_FULL;
    if (Player::getInstance()->getNumGems() < MANA_REFILL_COSTS) return Refusal::NOT_ENOUGH_GEMS;
    return Refusal::ACCEPTED;
}

Refusal Battle::apply(const BattleInput::Shoot& input) {
    const Refusal refusal = check(input);
    if (refusal != Refusal::ACCEPTED) return refusal;
    // Holding the scope in a named local keeps it alive until the function returns, after the
    // state has changed. As an unnamed temporary it would end with this statement.
    const auto recorded = _recordInput(BattleReplay::InputKind::SHOOT, input.pathway);
    _pendingShotPathway = input.pathway;
    _pendingShotTime = SHOT_DELAY;
    return Refusal::ACCEPTED;
}

// Counts the delay down by the tick's dt and fires once it reaches zero or less. With 0.05 left
// and a dt of 0.1 the shot leaves in this tick, and the 0.05 overrun is dropped.
void Battle::_releasePendingShot(float dt) {
    if (_pendingShotPathway == -1) return;
    _pendingShotTime -= dt;
    if (_pendingShotTime > 0.0f) return;
    Element* element = _elements[static_cast<size_t>(_pendingShotPathway)].get();
    // The slot is freed even if the element turns out to be destroyed; otherwise check would go on
    // answering SHOT_PENDING. The element is looked up first because this line loses its index.
    _pendingShotPathway = -1;
    _pendingShotTime = 0.0f;
    // An element destroyed while it took aim never fires.
    if (!element->isDestroyed()) element->_release(-1, -1);
}

Refusal Battle::apply(const BattleInput::CastSpell& input) {
    const Refusal refusal = check(input);
    if (refusal != Refusal::ACCEPTED) return refusal;
    const auto recorded =
        _recordInput(BattleReplay::InputKind::EFFECT, input.spell, input.pathway, input.position);
    auto effect = std::make_unique<BattleEffect>();
    effect->name = effectIndexToName(input.spell);
    effect->id = ++_effectCounter;
    effect->pathway = input.pathway;
    effect->position = input.position;
    // The move leaves the local pointer null, so the effect's fields have to be filled in before
    // this line.
    _runningEffects.push_back(std::move(effect));
    _effectRechargeTime[input.spell] = _effectBaseRechargeTime[input.spell];
    // Cannot go below zero, since check refused any mana under the cost: 30 mana and a cost of 30
    // leave 0.
    _mana -= _effectManaCosts[input.spell];
    if (_isRecordingUpdates()) {
        BattleMultiplayerUpdatePackage::EffectUse use;
        use.pathway = static_cast<uint8_t>(input.pathway);
        use.position = input.position;
        // Keyed by spell, so a second cast of the same spell before the package is cleared
        // replaces the first.
        _updatePackage.setEffectUse(static_cast<uint8_t>(input.spell), use);
    }
    return Refusal::ACCEPTED;
}

Refusal Battle::apply(const BattleInput::RefillMana& input) {
    const Refusal refusal = check(input);
    if (refusal != Refusal::ACCEPTED) return refusal;
    const auto recorded = _recordInput(BattleReplay::InputKind::MANA_REFILL);
    Player* player = Player::getInstance();
    _mana = MAX_MANA;
    // As check found at least MANA_REFILL_COSTS gems, the balance cannot turn negative.
    player->setNumGems(player->getNumGems() - MANA_REFILL_COSTS);
    return Refusal::ACCEPTED;
}

BattleRecorder::Scope Battle::_recordInput(BattleReplay::InputKind kind, int index, int pathway,
                                           float position) {
    return _recorder ? _recorder->input(kind, index, pathway, position) : BattleRecorder::Scope(nullptr);
}
