// PlayerAttributeTable: the game's balance data for all upgradeable attributes.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "player/PlayerAttribute.h"

// Values and prices are tuned numbers, kept as one table so that the shop and the battle can never
// disagree about them. All arithmetic is single precision: prices must come out exactly as balanced.
class PlayerAttributeTable {
public:
    PlayerAttributeTable() = delete;

    // Gives the stored level of an attribute by name.
    using LevelSource = std::function<int(const std::string& name)>;

    // Every attribute name, in the order the profile creates them.
    static const std::vector<std::string>& getNames();

    // Builds all attributes, each at the level levelOf gives; secondsUnit is the unit text of times.
    static std::map<std::string, PlayerAttribute> create(const LevelSource& levelOf,
                                                         const std::string& secondsUnit);
};
