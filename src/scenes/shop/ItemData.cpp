// ItemData: the value, next value and price of an attribute as its item box shows them.
#include "scenes/shop/ItemData.h"

#include "player/PlayerAttribute.h"
#include "util/StringHelpers.h"

// Reads the attribute once and turns that snapshot into display strings. Members are initialised
// in declaration order, so nextValue must stay declared before nextCost, which derives the price
// from the next level's value, not from its number.
ItemData::ItemData(PlayerAttribute* attribute)
    : attribute(attribute),
      currentValue(attribute->getValue()),
      nextValue(attribute->isUpgradable() ? attribute->getValueAtLevel(attribute->getLevel() + 1)
                                          : engine::Variant()),
      nextCost(nextValue.isNull() ? PlayerAttribute::NO_PRICE
                                  : attribute->getCosts().costFunction(nextValue.asFloat())) {}

std::string ItemData::formatValue(const engine::Variant& value) const {
    return isInteger() ? vorn::intToString(value.asInt()) : vorn::floatToString(value.asFloat(), 2);
}

std::string ItemData::formatGain() const {
    if (!hasNextLevel()) return std::string();
    if (isInteger()) {
        // From 10 to 12 this gives "+2"; a loss brings its own minus sign, and no change shows
        // without a sign.
        const int gain = nextValue.asInt() - currentValue.asInt();
        return (gain > 0 ? "+" : "") + vorn::intToString(gain);
    }
    const float gain = nextValue.asFloat() - currentValue.asFloat();
    return (gain > 0.0f ? "+" : "") + vorn::floatToString(gain, 2);
}
