// The shop's pages and item boxes: page table, value and price texts, buying, completion and help.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ItemDataTestSupport.h"
#include "engine/base/RefPtr.h"
#include "player/Player.h"
#include "player/PlayerAttribute.h"
#include "player/PlayerAttributeTable.h"
#include "scenes/shop/ItemData.h"
#include "scenes/shop/ShopItems.h"
#include "scenes/shop/ShopPageTable.h"
#include "scenes/shop/ShopStyle.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/Text.h"
#include "vorn/storage/Storage.h"

using engine::Node;
using shop_pages_test::ShopPagesTest;

namespace {

// Checks what the shop sells, from the tables up to the boxes on screen. The plain tests query the
// page table and build ItemData for single attributes. The fixture tests write upgrade levels to
// the store, build the pages on a running headless scene, trigger a box's button and let frames
// pass. They then compare the box's labels with the entries on disk, the recorded sounds and the
// popup calls. Levels have to be stored before build(), because the boxes take their first values
// from them.
std::string text(ShopItems::ItemParts& parts, const char* name) {
    return static_cast<vorn::Text*>(parts.at(name))->getText();
}

// A missing key gives -1 rather than 0, since 0 is a real result here: a purchase for the exact
// price leaves 0 coins or gems.
int storedInt(const engine::VariantMap& entries, const std::string& key) {
    const auto it = entries.find(key);
    return it == entries.end() ? -1 : it->second.asInt();
}

// The scene stub that ShopItems points to is a member of the base class, so it is destroyed after
// _items and outlives it.
class ShopItemsTest : public ShopPagesTest {
protected:
    // The pages of a player at that level, on the running scene.
    void build(int level, int coins, int gems) {
        // The profile goes into the store first, so whatever reads the player while the boxes are
        // built finds these coins and gems. The level is used twice: stored as the profile's
        // highest level, and passed to buildPages to choose the pages.
        storeProfile(level, coins, gems);
        _items = std::make_unique<ShopItems>(&_scene);
        _items->buildPages(level, _pages, _previews);
        // The pages join the running scene, so the main loop that step() and wait() drive reaches
        // them. The previews are left without a parent, as these tests check no more than their
        // number.
        for (Node* page : _pages) _sceneRoot->addChild(page);
    }
    ShopItems::ItemParts& parts(const std::string& key) {
        ShopItems::ItemParts* found = _items->getItemParts(key);
        EXPECT_NE(found, nullptr) << key;
        return *found;
    }
    // The parts are kept as plain nodes and static_cast checks nothing at run time, so the entry
    // under "button" has to be a vorn::Button. A part that is absent makes at() throw.
    vorn::Button* button(const std::string& key) {
        return static_cast<vorn::Button*>(parts(key).at("button"));
    }

    std::unique_ptr<ShopItems> _items;
    std::vector<Node*> _pages;
    std::vector<Node*> _previews;
};

}  // namespace

TEST(ShopPageTableTest, PagesSellEveryAttributeOnceAndOpenWithTheLevel) {
    // A multiset keeps duplicates, so an attribute sold on two pages makes the comparison fail
    // just as a forgotten or unknown one does.
    std::multiset<std::string> sold;
    for (const auto& [page, lowestLevel] : ShopPageTable::getPages()) {
        for (const std::string& attribute : ShopPageTable::getAttributes(page)) {
            sold.insert(ShopPageTable::getItemKey(page, attribute));
        }
    }
    const std::vector<std::string>& names = PlayerAttributeTable::getNames();
    EXPECT_EQ(sold, std::multiset<std::string>(names.begin(), names.end()));
    EXPECT_EQ(ShopPageTable::getPages().size(), static_cast<size_t>(ShopPageTable::NUM_PAGES));

    // The count rises at levels 2, 3, 6 and 8. Levels 5 and 7 are the last before a rise, and
    // level 40 shows that nothing opens after 8. A change to the opening levels has to be repeated
    // here.
    const std::pair<int, size_t> pagesByLevel[] = {{1, 0},  {2, 1},  {3, 8},  {5, 8},
                                                   {6, 12}, {7, 12}, {8, 14}, {40, 14}};
    for (const auto& [level, count] : pagesByLevel) {
        EXPECT_EQ(ShopPageTable::getPagesForLevel(level).size(), count) << "level " << level;
    }
    EXPECT_EQ(ShopPageTable::getPagesForLevel(2), std::vector<std::string>{"elements"});
    EXPECT_EQ(ShopPageTable::getPagesForLevel(8).back(), "tower_violet");
}

TEST(ShopPageTableTest, EveryItemFindsItsSharedHelpTextInTheLocaleTable) {
    std::ifstream file(PYRAVEL_SOURCE_DIR "/Resources/data/locale.csv");
    // Fatal, because without the table the loop below would report every attribute as missing its
    // text.
    ASSERT_TRUE(file.is_open());
    std::stringstream content;
    content << file.rdbuf();
    std::vector<Util::CSVRow> rows;
    Util::parseCSV(content.str(), rows);
    std::set<std::string> keys;
    // Rows are looked up by column title, and the column titled "#" holds the text keys.
    for (const Util::CSVRow& row : rows) keys.insert(row.at("#"));

    // The element or effect name drops out of the key, so one text serves the same attribute of
    // all elements: fire in "element_fire_tiles_num" leaves "help_element_tiles_num".
    EXPECT_EQ(ShopPageTable::getHelpTextKey("element_fire_tiles_num"), "help_element_tiles_num");
    EXPECT_EQ(ShopPageTable::getHelpTextKey("effect_frost_frosttime"), "help_effect_frosttime");
    EXPECT_EQ(ShopPageTable::getHelpTextKey("effect_tornado_damage"), "help_effect_damage");
    for (const std::string& name : PlayerAttributeTable::getNames()) {
        EXPECT_EQ(keys.count(ShopPageTable::getHelpTextKey(name)), 1u) << name;
    }
}

TEST(ItemDataTest, ValuesGainsAndPricesFollowTheAttribute) {
    struct Case {
        const char* name;
        int level;
        const char* value;
        const char* gain;
        int price;
    };
    // Prices worked out by hand from the balance formulas.
    const Case cases[] = {
        {"element_ice_damage", 1, "20", "+5", 51},      {"element_ice_pierce_chance", 1, "0", "+25", 73},
        {"element_ice_tiles_num", 1, "1", "+1", 52},    {"element_ice_tiles_num", 5, "5", "+1", 7796},
        {"element_ice_tiles_num", 6, "6", "", -1},      {"elements_cooldown", 1, "3.00", "-0.10", 248},
        {"tower_blue_cooldown", 1, "7.00", "-0.35", 3}, {"effect_healing_mana_costs", 1, "25", "-2", 103},
    };
    // The callback answers 1 for any name, so no store is needed here; each case then sets its own
    // level.
    std::map<std::string, PlayerAttribute> attributes =
        PlayerAttributeTable::create([](const std::string&) { return 1; }, "sec");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(c.level));
        PlayerAttribute& attribute = attributes.at(c.name);
        attribute.setLevel(c.level);
        // Built after setLevel, as its value, gain and price have to belong to the level of the
        // case. The tile count runs through levels 1, 5 and 6 on the same attribute object.
        const ItemData data(&attribute);
        // ItemData refers to the caller's attribute and holds no copy, so the attribute has to
        // outlive it.
        EXPECT_EQ(data.attribute, &attribute);
        // Whole numbers are written without decimals ("20") and fractional ones with two ("3.00").
        // Gains carry their sign, so a falling cooldown reads "-0.10".
        EXPECT_EQ(data.formatValue(data.currentValue), c.value);
        EXPECT_EQ(data.formatGain(), c.gain);
        EXPECT_EQ(data.nextCost, c.price);
        // A price of -1 means there is no further level. The tile count at level 6 is such a case,
        // and its gain text is empty too.
        EXPECT_EQ(data.hasNextLevel(), c.price != -1);
        EXPECT_EQ(data.nextCost, attribute.getUpgradePrice());
    }

    // Equal values: an integer gain of 0 has no sign; unlimited attributes never run out of levels.
    PlayerAttribute flat(
        1000, PlayerAttribute::UNLIMITED, [](int) { return engine::Variant(5); }, "",
        PlayerAttribute::Costs{true, [](float x) { return static_cast<int>(x) * 2; }});
    const ItemData flatData(&flat);
    EXPECT_EQ(flatData.formatGain(), "0");
    // The cost function doubles its argument, so 10 shows that it was given the value 5 and not
    // the level 1000, which would have cost 2000.
    EXPECT_EQ(flatData.nextCost, 10);
}

// Damage starts at 20 and gains 5 a level, so the stored level 3 has to show 30, and its next step
// costs 53.
TEST_F(ShopItemsTest, BoxesShowValuesUnitsAndPricesOfTheStoredLevels) {
    vorn::Storage::write("element_ice_damage", engine::Variant(3));
    vorn::Storage::write("element_ice_tiles_num", engine::Variant(6));
    build(8, 0, 0);
    // Fatal, since the next lines index into the pages. At level 8 all 14 pages are open, which is
    // why the boxes can be counted against the full list of attributes.
    ASSERT_EQ(_pages.size(), 14u);
    ASSERT_EQ(_previews.size(), 14u);
    EXPECT_EQ(_pages[1]->getName(), "element_ice");
    EXPECT_EQ(_items->getItems().size(), PlayerAttributeTable::getNames().size());

    ShopItems::ItemParts& damage = parts("element_ice_damage");
    EXPECT_EQ(text(damage, "currentValueLabel"), "30");
    EXPECT_EQ(text(damage, "diffValueLabel"), "+5");
    EXPECT_EQ(text(damage, "buttonLabel"), "53");
    // Unit labels exist just for attributes that have a unit, so code that reads this part has to
    // test for it first.
    EXPECT_EQ(damage.count("currentValueUnitLabel"), 0u) << "damage has no unit";
    EXPECT_FALSE(button("element_ice_damage")->isLocked());

    ShopItems::ItemParts& cooldown = parts("elements_cooldown");
    EXPECT_EQ(text(cooldown, "currentValueUnitLabel"), "sec");
    EXPECT_EQ(text(cooldown, "diffValueUnitLabel"), "sec");
    EXPECT_EQ(text(cooldown, "diffValueLabel"), "-0.10");
    EXPECT_EQ(text(parts("element_fire_crit_chance"), "currentValueUnitLabel"), "%");

    // Built at its highest level: complete from the start.
    ShopItems::ItemParts& tiles = parts("element_ice_tiles_num");
    EXPECT_EQ(text(tiles, "currentValueLabel"), "6");
    EXPECT_EQ(text(tiles, "buttonLabel"), "-");
    // The gain is missing from the parts altogether rather than hidden, and the value takes the
    // middle of the box at height 0.
    EXPECT_EQ(tiles.count("diffValueContainer"), 0u);
    EXPECT_EQ(tiles.at("currentValueContainer")->getPositionY(), 0.0f);
    EXPECT_TRUE(button("element_ice_tiles_num")->isLocked());
    EXPECT_NE(tiles.at("container")->getChildByName("completeIcon"), nullptr);

    // The boxes of a page form a column, the first on top.
    const float first = parts("element_ice_health").at("container")->getPositionY();
    const float last = parts("element_ice_pierce_chance").at("container")->getPositionY();
    EXPECT_GE(first, 0.0f);
    // The column is centred on the page's origin, so the first box lies as far above it as the
    // last lies below.
    EXPECT_FLOAT_EQ(first, -last);
}

TEST_F(ShopItemsTest, BuyingChargesTheRightCurrencyOnlyWhenItSuffices) {
    struct Case {
        const char* key;
        int coins;
        int gems;
        // Empty when the price is not covered.
        const char* valueAfter;
        const char* gainAfter;
        int coinsAfter;
        int gemsAfter;
        const char* popup;
    };
    // Damage costs 51 coins and a tile 52 gems. Each is tried with the exact price, which leaves
    // 0, and with one too few while the other currency is plentiful, so paying from the wrong
    // purse would show up.
    const Case cases[] = {
        {"element_ice_damage", 51, 7, "25", "+5", 0, 7, nullptr},
        {"element_ice_damage", 50, 1000, "", "", 50, 1000, "display coins"},
        {"element_ice_tiles_num", 9, 52, "2", "+1", 9, 0, nullptr},
        {"element_ice_tiles_num", 1000, 51, "", "", 1000, 51, "display gems"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " with " + std::to_string(c.coins) + " coins, " +
                     std::to_string(c.gems) + " gems");
        // Every case starts from an empty store and a new Player. A Player kept from the case
        // before would still hold the old balance, whatever build() writes.
        vorn::Storage::clear("");
        Player::destroyInstance();
        _scene.calls.clear();
        _audio.calls.clear();
        build(8, c.coins, c.gems);
        // Taken after build(), so entries written while setting up do not count as a change made
        // by the tap.
        const engine::VariantMap before = _store.entriesOnDisk();
        const bool bought = c.popup == nullptr;

        button(c.key)->trigger();
        // Comes to 73 frames of a sixtieth of a second, enough for the labels to arrive at the new
        // level.
        wait(1.2f);

        const engine::VariantMap after = _store.entriesOnDisk();
        EXPECT_EQ(storedInt(after, Player::NUM_COINS_KEY), c.coinsAfter);
        EXPECT_EQ(storedInt(after, Player::NUM_GEMS_KEY), c.gemsAfter);
        // Fatal, because front() on an empty vector is undefined.
        ASSERT_FALSE(_scene.calls.empty());
        EXPECT_EQ(_scene.calls.front(), "hide") << "a tap first hides the popups";
        EXPECT_TRUE(played("button"));
        EXPECT_EQ(played("item_upgrade"), bought);
        if (bought) {
            EXPECT_EQ(storedInt(after, c.key), 2);
            // One call means the "hide" alone, with no popup after it.
            EXPECT_EQ(_scene.calls.size(), 1u);
            EXPECT_EQ(text(parts(c.key), "currentValueLabel"), c.valueAfter);
            EXPECT_EQ(text(parts(c.key), "diffValueLabel"), c.gainAfter);
        } else {
            // Comparing the whole store covers both balances and the attribute's level at once.
            EXPECT_EQ(after, before) << "nothing is charged or upgraded";
            EXPECT_EQ(_scene.calls.back(), c.popup);
        }
        // The pages leave the scene while ShopItems still exists. Their pointers may dangle after
        // that, so both vectors are emptied before the next build() fills them.
        for (Node* page : _pages) page->removeFromParent();
        _pages.clear();
        _previews.clear();
        _items.reset();
    }
}

TEST_F(ShopItemsTest, TheLastLevelCompletesTheBoxAndLocksItsButton) {
    vorn::Storage::write("element_ice_tiles_num", engine::Variant(5));
    // Tiles end at level 6, so from the stored 5 a single purchase reaches the top. It costs 7796
    // of the 10000 gems.
    build(8, 0, 10000);
    ShopItems::ItemParts& tiles = parts("element_ice_tiles_num");
    // Held: taking the gain off the box may free it, and the check below still looks at it.
    engine::RefPtr<Node> gainHolder(tiles.at("diffValueContainer"));
    Node* container = tiles.at("container");
    EXPECT_EQ(text(tiles, "buttonLabel"), "7796");

    button("element_ice_tiles_num")->trigger();
    wait(1.2f);
    EXPECT_EQ(Player::getInstance()->getNumGems(), 10000 - 7796);
    EXPECT_EQ(text(tiles, "currentValueLabel"), "6");
    EXPECT_EQ(text(tiles, "buttonLabel"), "-");
    EXPECT_EQ(tiles.count("diffValueContainer"), 0u);
    EXPECT_EQ(gainHolder->getParent(), nullptr) << "the gain is taken off the box";
    EXPECT_NEAR(tiles.at("currentValueContainer")->getPositionY(), 0.0f, 1e-4f);
    EXPECT_TRUE(button("element_ice_tiles_num")->isLocked());
    Node* badge = container->getChildByName("completeIcon");
    ASSERT_NE(badge, nullptr);
    // After the wait the badge has to stand at full opacity and its normal size.
    EXPECT_EQ(badge->getOpacity(), 255);
    EXPECT_FLOAT_EQ(badge->getScale(), 1.0f);

    // Should the locked button fire anyway, nothing is sold.
    const engine::VariantMap before = _store.entriesOnDisk();
    // Forgets the sound of the real purchase, which played() would otherwise still find below.
    _audio.calls.clear();
    button("element_ice_tiles_num")->trigger();
    step();
    EXPECT_EQ(_store.entriesOnDisk(), before);
    EXPECT_FALSE(played("item_upgrade"));
}

TEST_F(ShopItemsTest, ASecondQuickUpgradeFadesOutTheFirstSound) {
    build(8, 1000, 0);
    button("element_ice_damage")->trigger();
    // Read in the same frame as the tap: the sound starts at once, and -1 stands for none.
    const int first = _items->getUpgradeSoundId();
    ASSERT_NE(first, -1);
    step(5);
    button("element_ice_damage")->trigger();
    EXPECT_NE(_items->getUpgradeSoundId(), first);
    // The fade has to end between the two checks: 13 frames after the second tap the first sound
    // still plays, 26 frames after it is gone.
    wait(0.2f);
    EXPECT_EQ(_audio.playingEffects.count(first), 1u) << "still fading";
    wait(0.2f);
    EXPECT_EQ(_audio.playingEffects.count(first), 0u);
    wait(1.0f);
    EXPECT_EQ(text(parts("element_ice_damage"), "currentValueLabel"), "30");
    EXPECT_EQ(text(parts("element_ice_damage"), "buttonLabel"), "53");
    // The second tap came five frames after the first, yet both count: 51 and 52 coins are paid,
    // 897 remain and the value has gone from 20 through 25 to 30.
    EXPECT_EQ(Player::getInstance()->getNumCoins(), 1000 - 51 - 52);
}

TEST_F(ShopItemsTest, HelpOverlaysReplaceTheValuesAndBlockBuying) {
    build(3, 1000, 1000);
    ShopItems::ItemParts& damage = parts("element_ice_damage");
    Node* help = damage.at("helpLayer");
    EXPECT_FALSE(help->isVisible());
    // The text comes from the small locale table in the fixture's SetUp, under the shared key
    // "help_element_damage". It is the overlay's second child, so reordering the children breaks
    // this line.
    EXPECT_EQ(static_cast<vorn::Text*>(help->getChildren().at(1))->getText(), "Damage of each shot.");

    _items->showHelpLayers();
    // The state changes at once, while the overlay still needs some frames to open.
    EXPECT_TRUE(_items->isHelpShown());
    wait(0.2f);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->getOpacity(), 255);
    EXPECT_FALSE(damage.at("currentValueContainer")->isVisible());
    EXPECT_FALSE(damage.at("button")->isVisible());
    // The overlay lies above the values but below the icon, which stays in view.
    EXPECT_EQ(help->getLocalZOrder(), 2);
    EXPECT_EQ(damage.at("icon")->getLocalZOrder(), 3);

    const engine::VariantMap before = _store.entriesOnDisk();
    // 1000 coins would cover the price of 51, so nothing but the open help can be what stops the
    // sale.
    button("element_ice_damage")->trigger();
    step();
    EXPECT_EQ(_store.entriesOnDisk(), before);

    // Let go before the overlay finished opening: it still ends hidden, values back.
    _items->hideHelpLayers();
    _items->showHelpLayers();
    step(3);
    _items->hideHelpLayers();
    EXPECT_FALSE(_items->isHelpShown());
    wait(0.3f);
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(damage.at("currentValueContainer")->isVisible());
    EXPECT_TRUE(damage.at("diffValueContainer")->isVisible());
    EXPECT_TRUE(damage.at("button")->isVisible());
    // Closing also gives back the drawing order, not just the visibility.
    EXPECT_EQ(help->getLocalZOrder(), 0);
}

TEST_F(ShopItemsTest, ValueAndUnitAreCentredTogether) {
    if (!shop_pages_test::ATLASES.areBuilt()) GTEST_SKIP() << "needs the built font";
    // Level 2 opens the "elements" page alone, which is enough as it holds the cooldown.
    build(2, 0, 0);
    ShopItems::ItemParts& cooldown = parts("elements_cooldown");
    const std::pair<const char*, const char*> pairs[] = {{"currentValueLabel", "currentValueUnitLabel"},
                                                         {"diffValueLabel", "diffValueUnitLabel"}};
    for (const auto& [valueName, unitName] : pairs) {
        Node* value = cooldown.at(valueName);
        Node* unit = cooldown.at(unitName);
        const float valueWidth = value->getContentSize().width;
        // The unit is drawn at its own scale, so its content width has to be multiplied by it; the
        // value's width is taken as it is.
        const float unitWidth = unit->getContentSize().width * unit->getScale();
        // With widths of 0 the comparisons below would hold without proving anything.
        ASSERT_GT(valueWidth, 0.0f);
        ASSERT_GT(unitWidth, 0.0f);
        // Positions are the labels' centres. With a value 60 wide and a unit 20 wide, the pair
        // runs from -40 to 40: the value sits at -10 and ends at 20, where the unit, centred at
        // 30, begins without a gap.
        EXPECT_NEAR(value->getPositionX() - valueWidth / 2.0f, -(valueWidth + unitWidth) / 2.0f, 1e-3f);
        EXPECT_NEAR(value->getPositionX() + valueWidth / 2.0f, unit->getPositionX() - unitWidth / 2.0f,
                    1e-3f);
    }
    // The box is drawn from the art at the item size.
    EXPECT_NEAR(vorn::getNodeWorldHeight(cooldown.at("container")->getChildren().front()),
                shop_style::itemSize(), 1e-3f);
}
