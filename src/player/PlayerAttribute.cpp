// PlayerAttribute: construction and the price of the next level.
#include "player/PlayerAttribute.h"

#include <algorithm>
#include <utility>

// Keeps the level between 1 and the attribute's highest level, and derives the price of an upgrade
// from the value it would bring.
PlayerAttribute::PlayerAttribute(int level, int maxLevel, ValueFunction valueFunction, std::string unit,
                                 Costs costs)
    : _costs(std::move(costs)),
      _level(clampLevel(level, maxLevel)),
      _maxLevel(maxLevel),
      _valueFunction(std::move(valueFunction)),
      _unit(std::move(unit)) {}

// With a maximum of 26, level 0 becomes 1 and 30 becomes 26. A limited attribute needs a maximum
// of at least 1, as std::clamp requires ordered bounds.
int PlayerAttribute::clampLevel(int level, int maxLevel) {
    return std::clamp(level, 1, _highestLevel(maxLevel));
}

int PlayerAttribute::getUpgradePrice() const {
    if (!isUpgradable()) return NO_PRICE;
    return _costs.costFunction(_valueFunction(_level + 1).asFloat());
}
