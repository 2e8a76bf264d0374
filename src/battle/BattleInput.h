// BattleInput: the player's inputs to a battle, and the reasons a battle refuses one.
#pragma once

// Every way a player acts on a battle is one of these, handed to Battle::check (would it be taken
// now?) or Battle::apply (take it, or say why not). The battle holds the rules, so the scene, the
// replayer and the bots cannot disagree about them, and a refused input changes nothing.
namespace BattleInput {

// Fire the element of a pathway; its shot leaves SHOT_DELAY later in the battle's own time.
struct Shoot {
    int pathway = -1;
};

// Cast a spell (Battle::effectNameToIndex) at a pathway and a position along it.
struct CastSpell {
    int spell = -1;
    int pathway = -1;
    float position = 0.0f;
};

// Fill the mana for a gem.
struct RefillMana {};

// ACCEPTED, or the first rule the input breaks, in the order the battle checks them.
enum class Refusal {
    ACCEPTED,
    MIRROR,             // the mirror of the opponent's battle takes no player input
    NOT_RUNNING,        // the battle has not started or has finished
    NO_SUCH_PATHWAY,    // the pathway is outside the four
    ELEMENT_DESTROYED,  // the pathway's element is gone
    SHOT_PENDING,       // an element is already about to fire
    COOLING_DOWN,       // the elements' cooldown is still running
    NO_SUCH_SPELL,      // the spell index names no spell
    NOT_ENOUGH_MANA,    // the spell costs more mana than there is
    RECHARGING,         // the spell is still recharging
    MANA_FULL,          // there is nothing to refill
    NOT_ENOUGH_GEMS,    // the refill costs a gem the player lacks
};

// Why, in a few words ("cooling down"); "accepted" for ACCEPTED.
const char* describe(Refusal refusal);

}  // namespace BattleInput
