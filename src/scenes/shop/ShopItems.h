// ShopItems: the shop's upgrade pages and item boxes, their refresh, the upgrade and the help overlay.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/base/RefPtr.h"

class ItemData;
class ShopSceneInterface;

// The shop scene owns one of these for its whole life. It builds every page the player has opened
// with one box per attribute, keeps each box's parts by name so that the tutorial and the help
// overlay can reach them, refreshes a box after an upgrade (with the value counting up and the
// gain flying into it), and buys upgrades from the player's coins or gems.
class ShopItems {
public:
    // A box's nodes by part name: "container", "icon", "currentValueContainer",
    // "currentValueLabel", "currentValueUnitLabel", "diffValueContainer", "diffValueLabel",
    // "diffValueUnitLabel", "button", "buttonLabel", "helpLayer". A part that does not exist (no
    // unit, or no gain at the highest level) is absent from the map.
    using ItemParts = std::map<std::string, engine::Node*>;

    // Tag of a box's refresh animations and of its labels' digit and price animations.
    static constexpr int ITEM_ACTION_TAG = 2;
    // Tag of the help overlay's show and hide animations.
    static constexpr int HELP_ACTION_TAG = 5;
    // Lock id of an upgrade button whose item is at its highest level.
    static constexpr int COMPLETE_LOCK_ID = 1;
    // Touch priority of the upgrade buttons: after the wheel (2), which sees every touch first.
    static constexpr int UPGRADE_BUTTON_PRIORITY = 4;
    // An upgrade button's node name is this followed by its item key; scripted runs tap it.
    static constexpr const char* UPGRADE_BUTTON_NAME_PREFIX = "upgrade_";
    // A page preview is named after its page: "page_elements", "page_effect_frost", ...
    static constexpr const char* PAGE_PREVIEW_NAME_PREFIX = "page_";

    explicit ShopItems(ShopSceneInterface* scene);
    ~ShopItems();
    ShopItems(const ShopItems&) = delete;
    ShopItems& operator=(const ShopItems&) = delete;

    // Builds the pages the level has opened (wheel order) and a preview per page; the pages are
    // named after their page and kept alive by this object as well.
    void buildPages(int level, std::vector<engine::Node*>& pages, std::vector<engine::Node*>& previews);

    // Shows the item's current state; animated after an upgrade.
    void updateItem(const std::string& key, bool animated);
    // Centres value and unit of the boxes whose numbers are still changing; the scene calls this
    // every frame.
    void updateItemLabelPositions();
    // The upgrade button's action: pays and upgrades, or shows the too-expensive popup.
    void upgradeItem(const std::string& key);

    // The help button's hover and unhover: every box turns into its help text and back.
    void showHelpLayers();
    void hideHelpLayers();
    bool isHelpShown() const { return _helpShown; }

    // Every built box by item key.
    std::map<std::string, ItemParts>& getItems() { return _items; }
    // The parts of one box, or nullptr for an item that is not built.
    ItemParts* getItemParts(const std::string& key);
    // The sound id of the last "item_upgrade" sound, -1 before the first upgrade.
    int getUpgradeSoundId() const { return _upgradeSoundId; }

private:
    engine::Node* _createPage(const std::string& page);
    engine::Node* _createPagePreview(const std::string& page);
    engine::Node* _createItemBox(const std::string& key, const std::string& attribute);
    void _animateContainer(engine::Node* container);
    void _updateCurrentValue(ItemParts& parts, const std::string& text, const ItemData& data, bool animated);
    void _flyGainIntoValue(ItemParts& parts);
    void _completeItem(ItemParts& parts, bool animated);
    void _updatePrice(ItemParts& parts, const std::string& text, bool animated);
    void _queueLabelLayout(const std::string& key, engine::Node* container, bool animated);
    void _removeFromLabelLayoutQueue(const std::string& key);

    ShopSceneInterface* _scene;
    std::map<std::string, ItemParts> _items;
    // Item keys whose labels are re-centred every frame while their digits run.
    std::vector<std::string> _labelLayoutQueue;
    std::vector<engine::RefPtr<engine::Node>> _pages;
    int _upgradeSoundId = -1;
    bool _helpShown = false;
};
