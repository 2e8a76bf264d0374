// ShopPageTable: the shop's upgrade pages, the level that opens each one and their attributes.
#include "scenes/shop/ShopPageTable.h"

#include <map>

namespace {

// Holds the shop's page data as constant tables and derives from them the page lists and text
// keys. getPages() alone fixes the wheel order, because the attribute map is sorted by page name.
// Both tables are built on the first call and then handed out by reference to const. A page added
// to one table needs a row in the other, or getAttributes() throws for it.
const std::vector<std::string> ELEMENT_ATTRIBUTES = {"health", "damage", "crit_chance", "pierce_chance"};
const std::vector<std::string> TILE_ATTRIBUTES = {"damage", "num", "crit_chance"};
const std::vector<std::string> TOWER_ATTRIBUTES = {"cooldown", "splash_chance", "damage", "crit_chance"};

// Removed from an item key to find its help text, each at most once and in this order.
const char* const SPECIFIC_NAMES[] = {"_ice",    "_nature",  "_fire",  "_stone",  "_blue",
                                      "_violet", "_healing", "_frost", "_tornado"};

}  // namespace

const std::vector<std::pair<std::string, int>>& ShopPageTable::getPages() {
    static const std::vector<std::pair<std::string, int>> pages = {
        {"elements", 2},           {"element_ice", 3},
        {"element_nature", 3},     {"element_fire", 3},
        {"element_stone", 3},      {"effect_healing", 3},
        {"effect_frost", 3},       {"effect_tornado", 3},
        {"element_ice_tiles", 6},  {"element_nature_tiles", 6},
        {"element_fire_tiles", 6}, {"element_stone_tiles", 6},
        {"tower_blue", 8},         {"tower_violet", 8},
    };
    return pages;
}

const std::vector<std::string>& ShopPageTable::getAttributes(const std::string& page) {
    // The shared vectors above are copied in on the first call, so that call must come after this
    // file's static objects are built.
    static const std::map<std::string, std::vector<std::string>> attributes = {
        {"elements", {"cooldown"}},
        {"element_ice", ELEMENT_ATTRIBUTES},
        {"element_nature", ELEMENT_ATTRIBUTES},
        {"element_fire", ELEMENT_ATTRIBUTES},
        {"element_stone", ELEMENT_ATTRIBUTES},
        {"effect_healing", {"recharge_time", "healingrate", "mana_costs"}},
        {"effect_frost", {"recharge_time", "frosttime", "mana_costs"}},
        {"effect_tornado", {"recharge_time", "damage", "mana_costs"}},
        {"element_ice_tiles", TILE_ATTRIBUTES},
        {"element_nature_tiles", TILE_ATTRIBUTES},
        {"element_fire_tiles", TILE_ATTRIBUTES},
        {"element_stone_tiles", TILE_ATTRIBUTES},
        {"tower_blue", TOWER_ATTRIBUTES},
        {"tower_violet", TOWER_ATTRIBUTES},
    };
    return attributes.at(page);
}

// Filters without reordering: level 1 gives an empty list, level 2 only "elements", level 3 eight
// pages and level 8 all fourteen.
std::vector<std::string> ShopPageTable::getPagesForLevel(int level) {
    std::vector<std::string> pages;
    for (const auto& [page, lowestLevel] : getPages()) {
        if (level >= lowestLevel) pages.push_back(page);
    }
    return pages;
}

std::string ShopPageTable::getItemKey(const std::string& page, const std::string& attribute) {
    return page + "_" + attribute;
}

std::string ShopPageTable::getHelpTextKey(const std::string& itemKey) {
    std::string key = "help_" + itemKey;
    for (const char* name : SPECIFIC_NAMES) {
        // Only the first match goes: "help_effect_healing_healingrate" becomes
        // "help_effect_healingrate", and "help_element_ice_tiles_damage" becomes
        // "help_element_tiles_damage". A key without a match stays whole.
        const size_t position = key.find(name);
        if (position != std::string::npos) key.erase(position, std::char_traits<char>::length(name));
    }
    return key;
}
