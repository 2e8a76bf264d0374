// ShopPageTable: the shop's upgrade pages, the level that opens each one and their attributes.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Fixed game data: the wheel's page order, when each page opens, and which attributes a page sells
// (top to bottom). A box's item key, page + "_" + attribute, is the player attribute's name.
class ShopPageTable {
public:
    // Rows of the page table, whether or not a player has opened them.
    static constexpr int NUM_PAGES = 14;

    ShopPageTable() = delete;

    // (page name, lowest level) in wheel order.
    static const std::vector<std::pair<std::string, int>>& getPages();
    // The attribute names of a page; an unknown page throws std::out_of_range (a programming error).
    static const std::vector<std::string>& getAttributes(const std::string& page);
    // The pages a player of that level sees, in wheel order.
    static std::vector<std::string> getPagesForLevel(int level);
    static std::string getItemKey(const std::string& page, const std::string& attribute);
    // The locale key of an item's help text: one text serves every element, tower or spell.
    static std::string getHelpTextKey(const std::string& itemKey);
};
