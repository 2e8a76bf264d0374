// ShopItems: building the pages and boxes, refreshing a box, the upgrade itself and the help overlay.
#include "scenes/shop/ShopItems.h"

#include <algorithm>
#include <cmath>

#include "engine/Actions.h"
#include "engine/Sprite.h"
#include "engine/base/Log.h"
#include "engine/base/RandomHelper.h"
#include "platform/PlatformBridge.h"
#include "player/Player.h"
#include "player/PlayerAttribute.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "scenes/shop/ItemData.h"
#include "scenes/shop/ShopPageTable.h"
#include "scenes/shop/ShopSceneInterface.h"
#include "scenes/shop/ShopStyle.h"
#include "sound/SoundEngine.h"
#include "util/StringHelpers.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/TweenNode.h"

using engine::EaseSineIn;
using engine::EaseSineInOut;
using engine::EaseSineOut;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Vec2;

namespace {

// Name of the badge of a completed item inside its container.
const char* const COMPLETE_ICON_NAME = "completeIcon";
// Where the badge of a completed item sits, in shares of the icon's size from its centre.
constexpr float BADGE_OFFSET_X = 0.4f;
constexpr float BADGE_OFFSET_Y = 0.3f;
// Value and unit labels stay centred for this long after an upgrade while the digits run.
constexpr float LABEL_LAYOUT_SECONDS = 1.0f;

// Opacity cascades, so fading a holder fades the sprites and labels inside it.
Node* createHolder() {
    Node* node = Node::create();
    node->setCascadeOpacityEnabled(true);
    return node;
}

// Null for a name that is not there. That is a normal state: unit labels exist only for attributes
// with a unit, and _completeItem takes the gain parts out.
Node* part(ShopItems::ItemParts& parts, const char* name) {
    const auto it = parts.find(name);
    return it == parts.end() ? nullptr : it->second;
}

// The cast is unchecked, so the name must be one of the label entries; a missing entry stays null.
vorn::Text* textPart(ShopItems::ItemParts& parts, const char* name) {
    return static_cast<vorn::Text*>(part(parts, name));
}

// Brings the node's running action with the tag to its end state at once.
void finishAction(Node* node, int tag) {
    // Stopping the action instead would leave the node half-way and drop callbacks still to come
    // in the sequence, such as the text change in _updatePrice. An action that is missing or has
    // no duration is left alone.
    auto* action = dynamic_cast<engine::ActionInterval*>(node->getActionByTag(tag));
    if (action != nullptr && !action->isDone()) action->step(action->getDuration() - action->getElapsed());
}

FiniteTimeAction* sineInOutScaleTo(float duration, float scale) {
    return EaseSineInOut::create(engine::ScaleTo::create(duration, scale));
}

FiniteTimeAction* sineInOutRotateTo(float duration, float degrees) {
    return EaseSineInOut::create(engine::RotateTo::create(duration, degrees));
}

float unitRandom() {
    return engine::RandomHelper::randomReal(0.0f, 1.0f);
}

// Value and unit side by side, centred together on their holder.
void centreValueAndUnit(Node* value, Node* unit) {
    // Only the unit's scale is counted, as the value label is not scaled. A value 60 wide and a
    // unit 20 wide total 80: the value is centred at -10 and spans -40 to 20, the unit is centred
    // at 30 and spans 20 to 40.
    const float unitWidth = unit->getContentSize().width * unit->getScale();
    const float valueWidth = value->getContentSize().width;
    const float total = unitWidth + valueWidth;
    value->setPositionX(-total / 2.0f + valueWidth / 2.0f);
    unit->setPositionX(total / 2.0f - unitWidth / 2.0f);
}

}  // namespace

ShopItems::ShopItems(ShopSceneInterface* scene) : _scene(scene) {}

ShopItems::~ShopItems() {
    // Pending layout removals and help animations call back into this object.
    for (auto& [key, parts] : _items) {
        // No null check is needed: _createItemBox fills in both entries for each item and nothing
        // erases them.
        part(parts, "container")->stopAllActions();
        part(parts, "helpLayer")->stopAllActions();
    }
}

// Appends one page and one preview per step, so equal indices belong together; RotaryLayer pairs
// them by index.
void ShopItems::buildPages(int level, std::vector<Node*>& pages, std::vector<Node*>& previews) {
    for (const std::string& page : ShopPageTable::getPagesForLevel(level)) {
        Node* pageNode = _createPage(page);
        _pages.emplace_back(pageNode);
        pages.push_back(pageNode);
        previews.push_back(_createPagePreview(page));
    }
}

Node* ShopItems::_createPage(const std::string& page) {
    const float width = static_cast<float>(SCREEN_WIDTH);
    const float height = static_cast<float>(SCREEN_HEIGHT);
    Node* pageNode = createHolder();
    pageNode->setName(page);
    engine::Sprite* picture = FrameSprite::createScaled("shop_ui/page_preview_" + page, 0.75f * height);
    const float pictureX = 0.2f * width;
    // On a narrow screen (4:3) the picture would reach under the right page arrow: it shrinks.
    const float room = 2.0f * (shop_style::maxPagePictureRight() - width / 2.0f - pictureX);
    const float pictureWidth = vorn::getNodeWorldWidth(picture);
    // The page's origin is the middle of the screen, so room is twice the distance from the
    // picture's centre to its right limit. With a width of 1000 and a limit of 900 that is 2 *
    // (900 - 500 - 200) = 400, and a picture 500 wide shrinks by 0.8. Without room the scale is
    // left alone, as it would drop to zero or below.
    if (pictureWidth > room && room > 0.0f) picture->setScale(picture->getScale() * room / pictureWidth);
    picture->setPosition(pictureX, -0.05f * height);
    pageNode->addChild(picture);

    const std::vector<std::string>& attributes = ShopPageTable::getAttributes(page);
    // Spreads the boxes evenly about the page's middle, the first on top: three attributes give
    // rows at +1, 0 and -1 box heights, two give +0.5 and -0.5.
    const float centre = (static_cast<float>(attributes.size()) - 1.0f) / 2.0f;
    for (size_t i = 0; i < attributes.size(); ++i) {
        const std::string key = ShopPageTable::getItemKey(page, attributes[i]);
        Node* container = _createItemBox(key, attributes[i]);
        // Relies on the box sprite being the first child that _createItemBox adds to the
        // container.
        const float boxHeight = vorn::getNodeWorldHeight(container->getChildren().front());
        container->setPosition(-0.22f * width, (centre - static_cast<float>(i)) * boxHeight);
        pageNode->addChild(container);
        // The box comes back with empty labels and is already registered in _items under this key,
        // so this call can find it and fill in the texts.
        updateItem(key, false);
    }
    return pageNode;
}

Node* ShopItems::_createPagePreview(const std::string& page) {
    // Divides by the fixed number of pages and not by those open at this level, so the previews
    // keep their size when more pages appear.
    const float height = std::min(0.85f * static_cast<float>(SCREEN_WIDTH) / ShopPageTable::NUM_PAGES,
                                  1.25f * shop_style::hudSize());
    Node* preview = createHolder();
    // Scripted runs turn to a page by tapping its preview.
    preview->setName(std::string(PAGE_PREVIEW_NAME_PREFIX) + page);
    engine::Sprite* picture = FrameSprite::createScaled("shop_ui/page_preview_" + page, height);
    preview->addChild(picture);
    // A plain holder has no size of its own, and RotaryLayer lines up the preview buttons by their
    // content width.
    preview->setContentSize(
        engine::Size(vorn::getNodeWorldWidth(picture), vorn::getNodeWorldHeight(picture)));
    return preview;
}

// Builds everything an item can show, placed around the container's centre in shares of the box's
// width, and files the nodes by name in _items for the other methods. Texts that depend on the
// player's progress stay empty until updateItem runs. An existing entry under the same key is
// overwritten.
Node* ShopItems::_createItemBox(const std::string& key, const std::string& attributeName) {
    PlayerAttribute* attribute = Player::getInstance()->getAttribute(key);
    const ItemData data(attribute);
    const float itemSize = shop_style::itemSize();
    const float textSize = shop_style::textSize();
    const float valueSize = data.isInteger() ? textSize : shop_style::decimalTextSize();
    ItemParts parts;

    Node* container = createHolder();
    parts["container"] = container;
    engine::Sprite* box = FrameSprite::createScaled("shop_ui/itembox", itemSize);
    container->addChild(box);
    const float boxWidth = vorn::getNodeWorldWidth(box);
    // Icon, button and help plate take over the box's scale, so the artwork keeps its proportions
    // to the box.
    const float boxScale = box->getScale();

    engine::Sprite* icon = FrameSprite::create("shop_ui/item_" + attributeName);
    icon->setScale(boxScale);
    icon->setPositionX(-0.36f * boxWidth);
    container->addChild(icon);
    parts["icon"] = icon;

    Node* currentHolder = createHolder();
    currentHolder->setPosition(-0.11f * boxWidth, 0.4f * textSize);
    // The value holders are drawn at order 1: over the box and icon at 0, and under the help layer
    // once showHelpLayers lifts it to 2.
    container->addChild(currentHolder, 1);
    vorn::Text* currentLabel = shop_style::createLabel("", valueSize, engine::Color3B::WHITE);
    currentHolder->addChild(currentLabel);
    parts["currentValueContainer"] = currentHolder;
    parts["currentValueLabel"] = currentLabel;

    Node* gainHolder = createHolder();
    gainHolder->setPosition(currentHolder->getPositionX(), -0.4f * textSize);
    container->addChild(gainHolder, 1);
    vorn::Text* gainLabel = shop_style::createLabel("", valueSize, shop_style::GAIN_COLOR);
    gainHolder->addChild(gainLabel);
    parts["diffValueContainer"] = gainHolder;
    parts["diffValueLabel"] = gainLabel;

    if (!attribute->getUnit().empty()) {
        const std::pair<Node*, const char*> holders[] = {{currentHolder, "currentValueUnitLabel"},
                                                         {gainHolder, "diffValueUnitLabel"}};
        for (const auto& [holder, partName] : holders) {
            // The value label is the holder's first child at this point; the unit takes its
            // colour.
            const auto* value = static_cast<vorn::Text*>(holder->getChildren().front());
            vorn::Text* unit = shop_style::createLabel(attribute->getUnit(), valueSize, value->getColor());
            const engine::Size size = unit->getContentSize();
            // A unit may be at most 0.7 text sizes wide and is not enlarged. With a text size of
            // 40 the limit is 28, so a unit 56 wide gets scale 0.5; if it is 40 high, it moves
            // down by 0.275 * 20 = 5.5.
            const float scale = size.width > 0.0f ? std::min(1.0f, 0.7f * textSize / size.width) : 1.0f;
            unit->setScale(scale);
            // A shrunk unit keeps its baseline with the value.
            unit->setPositionY(-0.275f * (size.height - size.height * scale));
            holder->addChild(unit);
            parts[partName] = unit;
        }
    }

    vorn::TweenNode* buttonContent = vorn::TweenNode::create();
    buttonContent->setCascadeOpacityEnabled(true);
    // upgradeItem reads the same flag to choose the balance it charges, so the button's picture
    // matches the currency.
    const bool coins = attribute->getCosts().paidInCoins;
    engine::Sprite* buttonImage =
        FrameSprite::create(std::string("shop_ui/button_upgrade_") + (coins ? "coin" : "gem"));
    buttonImage->setScale(boxScale);
    buttonContent->addChild(buttonImage);
    buttonContent->setContentSize(
        engine::Size(vorn::getNodeWorldWidth(buttonImage), vorn::getNodeWorldHeight(buttonImage)));
    vorn::Text* priceLabel = shop_style::createLabel("", textSize, engine::Color3B::WHITE);
    priceLabel->setPosition(-0.15f * buttonContent->getContentSize().width,
                            0.02f * buttonContent->getContentSize().height);
    buttonContent->addChild(priceLabel);
    // The key is copied into the callback because it outlives this call. The callback also uses
    // this object, which therefore has to exist for as long as the button can be pressed.
    vorn::Button* button =
        vorn::Button::create([this, key] { upgradeItem(key); }, buttonContent,
                             vorn::Button::createScalePressBehaviour(0.1f, 0.95f), UPGRADE_BUTTON_PRIORITY);
    button->setCascadeOpacityEnabled(true);
    button->setName(UPGRADE_BUTTON_NAME_PREFIX + key);
    button->setPositionX(0.28f * boxWidth);
    container->addChild(button);
    parts["button"] = button;
    parts["buttonLabel"] = priceLabel;

    Node* helpLayer = createHolder();
    // The layer starts at the box's left edge with zero width, so scaling it up unrolls the help
    // text to the right. hideHelpLayers returns it to this same state: hidden, transparent, scale
    // 0 by 0.75.
    helpLayer->setPositionX(-0.5f * boxWidth);
    helpLayer->setVisible(false);
    helpLayer->setOpacity(0);
    helpLayer->setScale(0.0f, 0.75f);
    engine::Sprite* textbox = FrameSprite::create("shop_ui/textbox");
    textbox->setScale(boxScale);
    textbox->setPositionX(0.5f * boxWidth);
    helpLayer->addChild(textbox);
    vorn::Text* helpText = shop_style::createLabel("", 0.195f * itemSize, engine::Color3B::WHITE, -0.2f);
    helpText->setAlignment(-1);
    helpText->setPositionX(0.29f * boxWidth);
    // From where the text starts to the plate's right end, less a margin as wide as the left one.
    // (The layer itself waits at zero width, so the plate is measured in the layer's units.)
    const float helpRoom = textbox->getContentSize().width * textbox->getScaleX() - 0.35f * boxWidth;
    // With a box and a plate both 400 wide, the text starts at 0.29 * 400 = 116 and may take 400 -
    // 140 = 260, so it ends at 376, which is 24 short of the plate's end.
    shop_style::wrapToWidth(helpText, PlatformBridge::getLocaleString(ShopPageTable::getHelpTextKey(key)),
                            helpRoom);
    helpLayer->addChild(helpText);
    container->addChild(helpLayer);
    parts["helpLayer"] = helpLayer;

    _items[key] = std::move(parts);
    return container;
}

ShopItems::ItemParts* ShopItems::getItemParts(const std::string& key) {
    const auto it = _items.find(key);
    return it == _items.end() ? nullptr : &it->second;
}

// Brings a box in line with the player's attribute, which must already hold its new level. Without
// animation the texts change at once, as when the page is built; with it, the old gain flies into
// the value while the digits run.
void ShopItems::updateItem(const std::string& key, bool animated) {
    ItemParts* found = getItemParts(key);
    if (found == nullptr) {
        engine::log("shop: no item box %s", key.c_str());
        return;
    }
    ItemParts& parts = *found;
    const ItemData data(Player::getInstance()->getAttribute(key));
    if (animated && !_scene->hasTutorial()) _animateContainer(part(parts, "container"));
    _updateCurrentValue(parts, data.formatValue(data.currentValue), data, animated);
    // Has to come before the gain label gets its next text or is removed below, because the flying
    // copy takes the text that the label still shows.
    if (animated && part(parts, "diffValueLabel") != nullptr) _flyGainIntoValue(parts);
    // A next cost below 1 marks an item with nothing left to buy: its gain row goes, and its price
    // becomes a dash.
    if (data.nextCost < 1) {
        _completeItem(parts, animated);
    } else if (vorn::Text* gainLabel = textPart(parts, "diffValueLabel")) {
        gainLabel->setText(data.formatGain());
    }
    _updatePrice(parts, data.nextCost < 1 ? std::string("-") : vorn::intToString(data.nextCost), animated);
    // Comes last, because the layout measures the labels whose texts were set above.
    _queueLabelLayout(key, part(parts, "container"), animated);
}

void ShopItems::_animateContainer(Node* container) {
    // The box tips 1 to 4 degrees to a random side, then 1 to 4 degrees to the other, and ends
    // upright. Both sequences last 0.8 s and finish at scale 1 and angle 0, so repeated upgrades
    // do not add up.
    const float sign = unitRandom() > 0.5f ? 1.0f : -1.0f;
    const float firstAngle = sign * (1.0f + 3.0f * unitRandom());
    const float secondAngle = -sign * (1.0f + 3.0f * unitRandom());
    FiniteTimeAction* scaling =
        engine::Sequence::create(sineInOutScaleTo(0.15f, 1.15f), sineInOutScaleTo(0.25f, 0.9f),
                                 sineInOutScaleTo(0.2f, 1.05f), sineInOutScaleTo(0.2f, 1.0f));
    FiniteTimeAction* rotation =
        engine::Sequence::create(sineInOutRotateTo(0.2f, firstAngle), sineInOutRotateTo(0.3f, secondAngle),
                                 sineInOutRotateTo(0.3f, 0.0f));
    ActionUtil::replaceAction(container, ITEM_ACTION_TAG, engine::Spawn::create(scaling, rotation));
}

void ShopItems::_updateCurrentValue(ItemParts& parts, const std::string& text, const ItemData& data,
                                    bool animated) {
    vorn::Text* label = textPart(parts, "currentValueLabel");
    if (!animated) {
        label->setText(text);
        return;
    }
    // A digit run left over from a quick earlier upgrade is completed before the new one takes
    // over its tag. The new digits run from 0.275 s to 0.575 s, starting while the flying gain,
    // which takes 0.5 s, is still on its way.
    finishAction(label, ITEM_ACTION_TAG);
    ActionUtil::replaceAction(label, ITEM_ACTION_TAG,
                              engine::Sequence::create(engine::DelayTime::create(0.275f),
                                                       ActionUtil::createDigitRunAction(
                                                           label, data.currentValue, "", false, 0.3f)));
}

void ShopItems::_flyGainIntoValue(ItemParts& parts) {
    vorn::Text* gainLabel = textPart(parts, "diffValueLabel");
    gainLabel->stopActionByTag(ITEM_ACTION_TAG);
    // The label fades back in from nothing, by then with the next gain, while a separate copy
    // carries the old one away.
    gainLabel->setOpacity(0);
    ActionUtil::replaceAction(gainLabel, ITEM_ACTION_TAG, engine::FadeTo::create(0.2f, 255));

    Node* currentHolder = part(parts, "currentValueContainer");
    vorn::Text* copy = shop_style::createLabel(gainLabel->getText(), gainLabel->getContentSize().height,
                                               gainLabel->getColor(), gainLabel->getLetterSpacing());
    // The copy hangs under another holder than the label, so the position goes through world space
    // to make it start exactly over the original.
    const Vec2 world = part(parts, "diffValueContainer")->convertToWorldSpace(gainLabel->getPosition());
    copy->setPosition(currentHolder->convertToNodeSpace(world));
    currentHolder->addChild(copy);

    const Vec2 target = part(parts, "currentValueLabel")->getPosition();
    engine::BezierConfig path;
    // The gain lies below the value, so the copy's y is negative and this point is above it: a
    // copy at -40 gets a control point at +80. The path therefore swings out to the left and over
    // the value before it drops onto it.
    path.controlPoint_1 = Vec2(-6.0f * static_cast<float>(U), -2.0f * copy->getPositionY());
    path.controlPoint_2 = target;
    path.endPosition = target;
    // The fade (0.35 + 0.15) and the scaling (0.25 + 0.25) end together with the 0.5 s flight;
    // then the copy removes itself from the holder.
    copy->runAction(engine::Sequence::create(
        engine::Spawn::create(
            EaseSineInOut::create(engine::BezierTo::create(0.5f, path)),
            engine::Sequence::create(engine::DelayTime::create(0.35f), engine::FadeTo::create(0.15f, 0)),
            engine::Sequence::create(sineInOutScaleTo(0.25f, 1.5f), sineInOutScaleTo(0.25f, 1.0f))),
        engine::RemoveSelf::create()));
}

// Can be called again for an item already completed: the gain parts are then gone from the map,
// and the check for the badge keeps a second one from being added.
void ShopItems::_completeItem(ItemParts& parts, bool animated) {
    if (Node* gainHolder = part(parts, "diffValueContainer")) {
        // Removing the holder takes its labels out of the tree with it, so their map entries must
        // go too. Other methods take a null part as the sign that there is no gain row.
        gainHolder->removeFromParent();
        parts.erase("diffValueContainer");
        parts.erase("diffValueLabel");
        parts.erase("diffValueUnitLabel");
    }
    Node* currentHolder = part(parts, "currentValueContainer");
    if (animated) {
        // With the gain row gone, the value moves to the vertical middle of the box.
        currentHolder->runAction(
            EaseSineInOut::create(engine::MoveTo::create(0.25f, Vec2(currentHolder->getPositionX(), 0.0f))));
    } else {
        currentHolder->setPositionY(0.0f);
    }
    static_cast<vorn::Button*>(part(parts, "button"))->lock(COMPLETE_LOCK_ID);

    Node* container = part(parts, "container");
    if (container->getChildByName(COMPLETE_ICON_NAME) != nullptr) return;
    // The badge sits in a holder so that its pop-in ends at the icon's scale, not at scale 1.
    Node* icon = part(parts, "icon");
    Node* badge = createHolder();
    engine::Sprite* image = FrameSprite::create("shop_ui/item_upgrade_complete_icon");
    image->setScale(icon->getScale());
    badge->addChild(image);
    // On the icon's upper right corner: further right it would cover the value, now centred at y 0.
    const engine::Size iconSize = icon->getContentSize() * icon->getScale();
    badge->setPosition(icon->getPosition() +
                       Vec2(BADGE_OFFSET_X * iconSize.width, BADGE_OFFSET_Y * iconSize.height));
    container->addChild(badge, 2, COMPLETE_ICON_NAME);
    if (animated) {
        badge->setOpacity(0);
        badge->setScale(0.5f);
        badge->runAction(ActionUtil::createPopupShowAnimation(true));
    }
}

void ShopItems::_updatePrice(ItemParts& parts, const std::string& text, bool animated) {
    vorn::Text* label = textPart(parts, "buttonLabel");
    if (!animated) {
        label->setText(text);
        return;
    }
    // An unfinished change is completed first, so the label does not start the new one with an
    // outdated price. The text is swapped after 0.15 s, at the moment when the label is fully
    // transparent.
    finishAction(label, ITEM_ACTION_TAG);
    ActionUtil::replaceAction(
        label, ITEM_ACTION_TAG,
        engine::Sequence::create(
            engine::Spawn::create(EaseSineIn::create(engine::ScaleTo::create(0.15f, 0.5f)),
                                  engine::FadeTo::create(0.15f, 0)),
            engine::CallFunc::create([label, text] { label->setText(text); }),
            engine::Spawn::create(EaseSineOut::create(engine::ScaleTo::create(0.15f, 1.0f)),
                                  engine::FadeTo::create(0.15f, 255))));
}

// While a key is queued, each call of updateItemLabelPositions centres its labels again, which the
// running digits need as their width changes. An animated update keeps the key for 1 s, longer
// than the 0.575 s of the digits; a plain one lays out once and takes it off.
void ShopItems::_queueLabelLayout(const std::string& key, Node* container, bool animated) {
    _labelLayoutQueue.push_back(key);
    if (animated) {
        // Run without the item tag, so that the next wobble of the container does not cancel the
        // removal.
        container->runAction(engine::Sequence::create(
            engine::DelayTime::create(LABEL_LAYOUT_SECONDS),
            engine::CallFunc::create([this, key] { _removeFromLabelLayoutQueue(key); })));
        return;
    }
    updateItemLabelPositions();
    _removeFromLabelLayoutQueue(key);
}

// Takes out one entry only. Two quick upgrades queue the key twice, and the layout goes on until
// the second delay has ended.
void ShopItems::_removeFromLabelLayoutQueue(const std::string& key) {
    for (auto it = _labelLayoutQueue.rbegin(); it != _labelLayoutQueue.rend(); ++it) {
        if (*it == key) {
            // Erase needs a forward iterator, and base() points one element past the reverse one;
            // stepping on first makes it point at the match.
            _labelLayoutQueue.erase(std::next(it).base());
            return;
        }
    }
}

void ShopItems::updateItemLabelPositions() {
    for (const std::string& key : _labelLayoutQueue) {
        // at() would throw for an unknown key, but updateItem queues only keys whose box it has
        // found.
        ItemParts& parts = _items.at(key);
        Node* unit = part(parts, "currentValueUnitLabel");
        // Without a unit the value is alone on its holder and needs no shifting. Where this unit
        // exists, the gain's unit was created along with it, so the gain holder is all that needs
        // checking below.
        if (unit == nullptr) continue;
        centreValueAndUnit(part(parts, "currentValueLabel"), unit);
        if (part(parts, "diffValueContainer") != nullptr) {
            centreValueAndUnit(part(parts, "diffValueLabel"), part(parts, "diffValueUnitLabel"));
        }
    }
}

void ShopItems::upgradeItem(const std::string& key) {
    // Set as soon as the help starts to open, so this also refuses taps while the buttons are
    // still visible under it.
    if (_helpShown) return;
    _scene->hideTooExpensivePopups();
    Player* player = Player::getInstance();
    PlayerAttribute* attribute = player->getAttribute(key);
    const ItemData data(attribute);
    // A completed item's button is locked; should it fire anyway, there is nothing to sell.
    if (data.hasNextLevel()) {
        const bool coins = attribute->getCosts().paidInCoins;
        const int balance = coins ? player->getNumCoins() : player->getNumGems();
        // The item data was read before the upgrade, so nextCost is still the price of the level
        // being bought. A balance of 120 and a cost of 50 leave 70; a balance equal to the cost is
        // enough.
        if (balance >= data.nextCost) {
            player->upgradeAttribute(key);
            if (coins) {
                player->setNumCoins(balance - data.nextCost);
            } else {
                player->setNumGems(balance - data.nextCost);
            }
            // Runs after the level has changed, so that the box reads the new value and the next
            // cost.
            updateItem(key, true);
            // Fades out the sound of the previous upgrade, so quick purchases do not pile up; -1
            // means none has been played yet.
            if (_upgradeSoundId != -1) SoundEngine::fadeSoundTo(_upgradeSoundId, 0.0f, 0.3f, true);
            _upgradeSoundId = SoundEngine::playSound("item_upgrade", false, false, false);
        } else {
            _scene->displayTooExpensivePopup(coins);
        }
    }
    // The click is heard whether or not the purchase went through; only a tap during the help
    // stays silent.
    SoundEngine::playSound("button", false, false, false);
}

void ShopItems::showHelpLayers() {
    for (auto& [key, parts] : _items) {
        Node* container = part(parts, "container");
        Node* helpLayer = part(parts, "helpLayer");
        // Lifts the help plate over the value labels at order 1 and the icon over the plate, so
        // the icon stays visible beside the text.
        container->reorderChild(helpLayer, 2);
        container->reorderChild(part(parts, "icon"), 3);
        // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
        const std::string itemKey = key;
        ActionUtil::replaceAction(
            helpLayer, HELP_ACTION_TAG,
            engine::Sequence::create(
                engine::Show::create(),
                engine::Spawn::create(
                    engine::Sequence::create(EaseSineOut::create(engine::ScaleTo::create(0.12f, 1.03f, 1.0f)),
                                             sineInOutScaleTo(0.03f, 1.0f)),
                    engine::FadeTo::create(0.15f, 255)),
                engine::CallFunc::create([this, itemKey] {
                    // Runs once the plate has fully opened after 0.15 s, so nothing vanishes in
                    // plain view. The parts are looked up at that moment, and the gain holder may
                    // be absent.
                    ItemParts& shown = _items.at(itemKey);
                    part(shown, "currentValueContainer")->setVisible(false);
                    if (Node* gainHolder = part(shown, "diffValueContainer")) gainHolder->setVisible(false);
                    part(shown, "button")->setVisible(false);
                })));
    }
    _helpShown = true;
}

void ShopItems::hideHelpLayers() {
    for (auto& [key, parts] : _items) {
        Node* container = part(parts, "container");
        Node* helpLayer = part(parts, "helpLayer");
        Node* icon = part(parts, "icon");
        // Must come before the parts are shown again: if the help is still opening, its last
        // callback hides them, and running later it would undo the three calls below.
        finishAction(helpLayer, HELP_ACTION_TAG);
        part(parts, "currentValueContainer")->setVisible(true);
        if (Node* gainHolder = part(parts, "diffValueContainer")) gainHolder->setVisible(true);
        part(parts, "button")->setVisible(true);
        ActionUtil::replaceAction(
            helpLayer, HELP_ACTION_TAG,
            engine::Sequence::create(
                engine::Spawn::create(engine::EaseBackIn::create(engine::ScaleTo::create(0.15f, 0.0f, 0.75f)),
                                      engine::FadeTo::create(0.15f, 0)),
                engine::Hide::create(), engine::CallFunc::create([container, helpLayer, icon] {
                    // The drawing order is reset only after the plate is hidden; done earlier, the
                    // labels would show through on top of it while it closes.
                    container->reorderChild(icon, 0);
                    container->reorderChild(helpLayer, 0);
                })));
    }
    _helpShown = false;
}
