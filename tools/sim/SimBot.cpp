// The active bot's choices: the most threatened pathway, and where a spell does the most good.
#include "SimBot.h"

#include <cmath>
#include <cstdlib>

#include "battle/Battle.h"

namespace {

// A monster that an element shot can strike now.
bool isTargetable(const Monster* monster) {
    return monster->getPosition() <= 1.0f && !monster->isCamouflaged() && !monster->isChangingPathwayAsBoss();
}

// The battle would take the spell now (anywhere: the bot chooses the place afterwards).
bool canCast(const Battle& battle, const std::string& effect) {
    return battle.check(BattleInput::CastSpell{Battle::effectNameToIndex(effect), 0, Element::POSITION}) ==
           BattleInput::Refusal::ACCEPTED;
}

void cast(Battle& battle, const std::string& effect, int pathway, float position) {
    battle.apply(BattleInput::CastSpell{Battle::effectNameToIndex(effect), pathway, position});
}

// The pathway and position where a spell of EFFECT_RADIUS reaches the most monsters that pass
// the filter, centred on one of them; count 0 when none passes.
struct Spot {
    int pathway = 0;
    float position = 0.0f;
    int count = 0;
};

template <typename Filter>
Spot findBestSpot(Battle& battle, Filter filter) {
    Spot best;
    battle.doForAllMonsters(
        [&](Monster* centre) {
            if (!filter(centre)) {
                return;
            }
            for (int pathway = std::max(0, centre->getPathway() - 1);
                 pathway <= std::min(3, centre->getPathway() + 1); ++pathway) {
                int count = 0;
                battle.doForAllMonsters(
                    [&](Monster* other) {
                        if (filter(other) && std::abs(other->getPathway() - pathway) <= 1 &&
                            std::fabs(other->getPosition() - centre->getPosition()) <=
                                Battle::EFFECT_RADIUS) {
                            ++count;
                        }
                    },
                    true, true);
                if (count > best.count) {
                    best = {pathway, centre->getPosition(), count};
                }
            }
        },
        true, true);
    return best;
}

}  // namespace

std::unique_ptr<SimBot> SimBot::create(const std::string& name) {
    if (name == "idle") {
        return std::make_unique<IdleBot>();
    }
    if (name == "active") {
        return std::make_unique<ActiveBot>();
    }
    return nullptr;
}

void ActiveBot::act(Battle& battle) {
    if (battle.hasFinished()) {
        return;
    }
    _fire(battle);
    _castSpells(battle);
}

void ActiveBot::_fire(Battle& battle) {
    // The pathway whose nearest targetable monster is closest to its element, among those the battle
    // would fire now.
    bool open[Battle::NUM_ELEMENTS];
    bool any = false;
    for (int pathway = 0; pathway < Battle::NUM_ELEMENTS; ++pathway) {
        open[pathway] = battle.check(BattleInput::Shoot{pathway}) == BattleInput::Refusal::ACCEPTED;
        any = any || open[pathway];
    }
    if (!any) {
        return;
    }
    int chosen = -1;
    float nearest = 2.0f;
    battle.doForAllMonsters(
        [&](Monster* monster) {
            if (open[monster->getPathway()] && isTargetable(monster) && monster->getPosition() < nearest) {
                nearest = monster->getPosition();
                chosen = monster->getPathway();
            }
        },
        true, true);
    if (chosen != -1) {
        battle.apply(BattleInput::Shoot{chosen});
    }
}

void ActiveBot::_castSpells(Battle& battle) {
    // One spell per tick, the most urgent first.
    if (!_tryHealing(battle) && !_tryFrost(battle)) {
        _tryTornado(battle);
    }
}

bool ActiveBot::_tryHealing(Battle& battle) {
    if (!canCast(battle, "healing")) {
        return false;
    }
    int bestPathway = -1;
    int bestGain = 0;
    int bestBase = 0;
    for (int pathway = 0; pathway < Battle::NUM_ELEMENTS; ++pathway) {
        int gain = 0;
        int base = 0;
        for (int i = std::max(0, pathway - 1); i <= std::min(3, pathway + 1); ++i) {
            const Element* element = battle.getElement(i);
            if (!element->isDestroyed()) {
                const int heal = element->getBaseHealth() * battle.getHealingRate() / 100;
                gain += std::min(heal, element->getBaseHealth() - element->getHealth());
                base = std::max(base, element->getBaseHealth());
            }
        }
        if (gain > bestGain) {
            bestGain = gain;
            bestPathway = pathway;
            bestBase = base;
        }
    }
    // Worth it once the neighbourhood misses a whole healing's worth of one element.
    if (bestPathway < 0 || bestGain < bestBase * battle.getHealingRate() / 100) {
        return false;
    }
    cast(battle, "healing", bestPathway, Element::POSITION);
    return true;
}

bool ActiveBot::_tryFrost(Battle& battle) {
    if (!canCast(battle, "frost")) {
        return false;
    }
    const Spot spot = findBestSpot(battle, [](const Monster* monster) {
        return !monster->isFrozen() && (monster->isAttacking() || monster->getPosition() < 0.2f);
    });
    if (spot.count == 0) {
        return false;
    }
    cast(battle, "frost", spot.pathway, spot.position);
    return true;
}

bool ActiveBot::_tryTornado(Battle& battle) {
    if (!canCast(battle, "tornado")) {
        return false;
    }
    const Spot spot = findBestSpot(battle, [](const Monster* monster) {
        return monster->getPosition() < 0.9f && !monster->isCamouflaged() &&
               !monster->isChangingPathwayAsBoss();
    });
    // A lone monster is worth a tornado only once it is close to the elements.
    if (spot.count == 0 || (spot.count == 1 && spot.position > 0.35f)) {
        return false;
    }
    cast(battle, "tornado", spot.pathway, spot.position);
    return true;
}
