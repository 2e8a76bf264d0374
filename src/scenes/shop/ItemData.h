// ItemData: what one item box shows of an upgradeable attribute.
#pragma once

#include <string>

#include "engine/base/Variant.h"

class PlayerAttribute;

// A snapshot taken whenever a box is built, refreshed or bought from, so that the value, the gain
// and the price on screen always come from the same level of the attribute.
class ItemData {
public:
    explicit ItemData(PlayerAttribute* attribute);
    ~ItemData() = default;

    // Integer values are shown as integers, everything else with two decimals.
    bool isInteger() const { return currentValue.getType() == engine::Variant::Type::INTEGER; }
    bool hasNextLevel() const { return !nextValue.isNull(); }
    // The value in this item's number format.
    std::string formatValue(const engine::Variant& value) const;
    // The gain of the next level, with "+" when it is positive; empty at the highest level.
    std::string formatGain() const;

    // Not owned.
    PlayerAttribute* attribute;
    engine::Variant currentValue;
    // Null at the highest level.
    engine::Variant nextValue;
    // The price of the next level in the attribute's currency; -1 without a next level.
    int nextCost;
};
