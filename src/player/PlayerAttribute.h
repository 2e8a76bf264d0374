// PlayerAttribute: one upgradeable property of the profile with its value, limit, unit and price.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Variant.h"

// The shop sells levels and the battle reads values; both meet here, so the balance rules (what a
// level is worth, what the next one costs and in which currency) live in one place.
class PlayerAttribute {
public:
    // How the next level is paid for.
    struct Costs {
        // Set: paid in coins; clear: paid in gems.
        bool paidInCoins = true;
        // Price from the value the next level would have.
        std::function<int(float)> costFunction;
    };

    using ValueFunction = std::function<engine::Variant(int)>;

    // No limit on the level.
    static constexpr int UNLIMITED = -1;
    // The highest level of an attribute without a limit: far beyond what coins can buy, low enough
    // that no value or price formula overflows.
    static constexpr int LEVEL_CEILING = 10000;
    // The price when no further upgrade exists.
    static constexpr int NO_PRICE = -1;

    PlayerAttribute(int level, int maxLevel, ValueFunction valueFunction, std::string unit, Costs costs);
    PlayerAttribute(PlayerAttribute&&) = default;
    PlayerAttribute& operator=(PlayerAttribute&&) = default;

    const Costs& getCosts() const { return _costs; }
    int getLevel() const { return _level; }
    // Levels outside 1 to the maximum (an edited or foreign store) are clamped into that range.
    void setLevel(int level) { _level = clampLevel(level, _maxLevel); }
    int getMaxLevel() const { return _maxLevel; }
    const ValueFunction& getValueFunction() const { return _valueFunction; }
    const std::string& getUnit() const { return _unit; }

    // The value at the current level.
    engine::Variant getValue() const { return _valueFunction(_level); }
    engine::Variant getValueAtLevel(int level) const { return _valueFunction(level); }
    bool isUpgradable() const { return _level < _highestLevel(_maxLevel); }
    // The price of the next level in the attribute's currency, or NO_PRICE at the highest level.
    int getUpgradePrice() const;

    static int clampLevel(int level, int maxLevel);

private:
    static int _highestLevel(int maxLevel) { return maxLevel == UNLIMITED ? LEVEL_CEILING : maxLevel; }

    Costs _costs;
    int _level;
    int _maxLevel;
    ValueFunction _valueFunction;
    std::string _unit;
};
