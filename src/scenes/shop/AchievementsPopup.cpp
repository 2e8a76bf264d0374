// AchievementsPopup: building the rows, showing and hiding, and the scrolling by touch.
#include "scenes/shop/AchievementsPopup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <utility>

#include "battle/Monster.h"
#include "engine/BlendFunc.h"
#include "engine/ClippingNode.h"
#include "engine/EaseActions.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/InstantActions.h"
#include "engine/LayerColor.h"
#include "engine/MoveActions.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "platform/PlatformBridge.h"
#include "player/AchievementData.h"
#include "player/Player.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/shop/ModalPopup.h"
#include "sound/SoundEngine.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/TweenNode.h"

using engine::Node;
using engine::Vec2;

namespace {

const char* const FONT = "default";
const engine::Color3B OUTLINE_COLOR(26, 36, 59);
const char* const STAR_NAMES[] = {"bronze", "silver", "gold"};
const char* const BUTTON_SOUND = "button";
constexpr float BUTTON_PRESS_DURATION = 0.1f;
constexpr float BUTTON_PRESS_SCALE = 1.075f;
constexpr float FLING_DURATION = 0.5f;
// Distance of a glide per unit of release speed: letting go at 1000 units a second carries the
// list 300 further, unless it meets an end first.
constexpr float FLING_FACTOR = 0.3f;
// After this long without a noticeable move the finger is resting, and letting go does not fling.
constexpr float REST_TIME = 0.1f;
constexpr float SWING_DURATION = 3.0f;
constexpr float SWING_ANGLE = 6.0f;

vorn::Text* createLabel(const std::string& text, float size, float letterSpacing) {
    vorn::Text* label = vorn::Text::create(text, FONT, size, engine::Color3B::WHITE, letterSpacing);
    label->setOutline(1, OUTLINE_COLOR, 255);
    return label;
}

// A picture scaled to the height; a missing frame (already logged by the cache) keeps its place as
// an empty node of that size, so the rows below still line up.
Node* createImage(const std::string& frameName, float height) {
    // The scale is uniform, so the width follows the height: a frame 200 high asked for at 50 gets
    // scale 0.25. A frame of zero height keeps its own scale, which avoids a division by zero.
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName)) {
        const float contentHeight = sprite->getContentSize().height;
        if (contentHeight > 0.0f) sprite->setScale(height / contentHeight);
        return sprite;
    }
    Node* placeholder = Node::create();
    placeholder->setContentSize(engine::Size(height, height));
    return placeholder;
}

// Counts the node's own scale and none from its parents, so a row rebuilt while the popup is still
// growing gets the same spacing as one built at full size.
float scaledHeight(const Node* node) {
    return node->getContentSize().height * node->getScaleY();
}

}  // namespace

// Must stay in ascending order: the last number serves as the goal in the progress text and as the
// cap of the counter.
const std::vector<int> AchievementsPopup::MULTIPLAYER_THRESHOLDS = {1, 25, 100};

// Two-step construction: a popup whose _init fails is deleted at once and the caller gets null. A
// finished one is autoreleased, so the caller has to attach it to a parent to keep it.
AchievementsPopup* AchievementsPopup::create(Node* scene, std::function<void()> afterOk) {
    auto* popup = new AchievementsPopup();
    if (popup->_init(scene, std::move(afterOk))) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

// The order of the steps matters. The backdrop sets _width, _height and the scroll layer that the
// rows are placed with, the rows set the list height that decides whether a scrollbar is made, and
// the swing animation needs both buttons to exist.
bool AchievementsPopup::_init(Node* scene, std::function<void()> afterOk) {
    if (!Node::init()) return false;
    _scene = scene;
    _afterOk = std::move(afterOk);
    _addBackdrop();
    _addRows();
    _addFadeEdgesAndScrollbar();
    _addButtons();
    ActionUtil::bindPopupSwingAnimation(this, {_onlineButton, _okButton}, SWING_DURATION, SWING_ANGLE);
    setPosition(static_cast<float>(SCREEN_WIDTH / 2), static_cast<float>(SCREEN_HEIGHT / 2));
    setCascadeOpacityEnabled(true);
    // The hidden starting state: invisible, transparent and at half size. It is set after the
    // parts have been built and measured at full scale.
    setVisible(false);
    setOpacity(0);
    setScale(0.5f);
    // Needed for update(), which times the drag and moves the scrollbar.
    scheduleUpdate();
    return true;
}

void AchievementsPopup::_addBackdrop() {
    const float screenWidth = static_cast<float>(SCREEN_WIDTH);
    const float screenHeight = static_cast<float>(SCREEN_HEIGHT);
    engine::LayerColor* shade =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 128), 2.0f * screenWidth, 2.0f * screenHeight);
    // The shade is two screens wide and high and centred on the popup, because it shrinks along
    // with it: at the starting scale of 0.5 it still covers one whole screen.
    shade->setPosition(-screenWidth, -screenHeight);
    shade->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    addChild(shade);

    Node* background =
        createImage("ui/popup", std::min(19.0f * static_cast<float>(UI_U), 0.95f * screenHeight));
    addChild(background);
    // Kept for the fade edges, which are drawn at the background's scale so that they match it.
    _backgroundScale = background->getScale();
    // Nearly everything in the popup is placed as a fraction of these two sizes, with the origin
    // at the popup's centre.
    _width = vorn::getNodeWorldWidth(background);
    _height = vorn::getNodeWorldHeight(background);
    // This size is also the area in which _onTouchBegan accepts a finger.
    setContentSize(engine::Size(_width, _height));

    vorn::Text* title =
        createLabel(PlatformBridge::getLocaleString("menu_achievements_title"), 0.06f * _height, 0.0f);
    title->setPositionY(0.375f * _height);
    // Order 1 keeps the title and the offline line above the children added later at the default
    // order, such as the rows' clipping node and the fade edges.
    addChild(title, 1);
    _offlineLabel =
        createLabel(PlatformBridge::getLocaleString("menu_achievements_offline"), 0.028f * _height, 0.0f);
    _offlineLabel->setName("achievements_offline");
    _offlineLabel->setPositionY(0.33f * _height);
    _offlineLabel->setVisible(false);
    addChild(_offlineLabel, 1);

    // Only the middle of the popup shows rows; the clip follows the popup as it swings and scales.
    engine::LayerColor* stencil =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), _width, 0.65f * _height);
    // With a height of 1000 the window reaches from -325 to 325, which leaves the title at 375 and
    // the buttons at -350 outside it.
    stencil->setPosition(-_width / 2.0f, -0.325f * _height);
    engine::ClippingNode* clipping = engine::ClippingNode::create(stencil);
    // Opacity has to be passed on at every level between the popup and a row; without it here or
    // on the scroll layer the rows would not fade with the popup.
    clipping->setCascadeOpacityEnabled(true);
    addChild(clipping);
    _scrollLayer = Node::create();
    _scrollLayer->setCascadeOpacityEnabled(true);
    clipping->addChild(_scrollLayer);
}

// Builds the list from top to bottom, with k as the running place. It runs once from _init and
// again from showAccountValues, which empties the scroll layer first; called on a filled layer it
// would lay a second set of rows over the first.
void AchievementsPopup::_addRows() {
    Player* player = Player::getInstance();
    const std::vector<int>& single = AchievementData::ACHIEVEMENT_DATA.at("single");
    const std::vector<int>& all = AchievementData::ACHIEVEMENT_DATA.at(AchievementData::ALL);
    const auto progressText = [](int value, int goal) {
        return std::to_string(value) + "/" + std::to_string(goal);
    };

    int k = 0;
    // The higher of the two counters wins and is then capped at the last threshold. As
    // _accountValue gives at least 0, a step of -1 becomes 0 here.
    const int allValue = std::min(
        std::max(player->getAchievementStep(AchievementData::ALL), _accountValue(ALL_ROW)), all.back());
    _addRow(ALL_ROW, std::string("ui/achievements_monster_") + ALL_ROW, k++, allValue, all,
            progressText(allValue, all.back()));

    // Kinds are met in the order of their first level; a kind not met yet is skipped rather than
    // listed with a counter of -1, and the first of them is the teaser.
    const std::pair<std::string, int>* teaser = nullptr;
    // Kept in a local variable because teaser points at one of its elements and is read after the
    // loop.
    const auto kinds = Monster::getMonsterLevelPairs();
    for (const auto& kind : kinds) {
        const int step = player->getAchievementStep(kind.first);
        // This looks at the device's counter alone, so a kind that has a value in the account but
        // was not met here still gets no row.
        if (step == -1) {
            if (!teaser) teaser = &kind;
            continue;
        }
        const int value = std::min(std::max(step, _accountValue(kind.first)), single.back());
        _addRow(kind.first, "ui/achievements_monster_" + kind.first, k++, value, single,
                progressText(value, single.back()));
    }
    if (teaser) {
        // The empty threshold list is what leaves this row without stars; the value of -1 is not
        // shown. The text ends with the number paired with the kind.
        _addRow(TEASER_ROW, std::string("ui/achievements_monster_") + TEASER_ROW, k++, -1, {},
                PlatformBridge::getLocaleString("menu_achievements_monster_teaser") + " " +
                    std::to_string(teaser->second));
    }

    const int goal = MULTIPLAYER_THRESHOLDS.back();
    // For example 30 wins here and 137 in the account give min(max(30, 137), 100) = 100, shown as
    // "100/100".
    const int wins =
        std::min(std::max(player->getNumWonMultiplayerBattles(), _accountValue(MULTIPLAYER_ROW)), goal);
    _addRow(MULTIPLAYER_ROW, std::string("ui/achievements_") + MULTIPLAYER_ROW, k, wins,
            MULTIPLAYER_THRESHOLDS, progressText(wins, goal));
}

// Takes the highest value found under the row's three ids, so one of them is enough when the
// others are absent. The ids have to match the received ones character for character, otherwise
// the row falls back to 0.
int AchievementsPopup::_accountValue(const std::string& row) const {
    // The platform's ids for a row: one per tier, each carrying the same counter.
    std::vector<std::string> ids;
    if (row == ALL_ROW) {
        ids = {"500_kills", "2000_kills", "10000_kills"};
    } else if (row == MULTIPLAYER_ROW) {
        ids = {"first_mp_game", "25_mp_games", "100_mp_games"};
    } else {
        ids = {"200_" + row + "_kills", "1000_" + row + "_kills", "5000_" + row + "_kills"};
    }
    int value = 0;
    for (const std::string& id : ids) {
        const auto it = _accountValues.find(id);
        if (it != _accountValues.end()) value = std::max(value, it->second);
    }
    return value;
}

// Replaces the stored values as a whole, so an id absent from the new lines no longer counts. The
// map must be filled before the rows are rebuilt, since _addRows reads it. The scroll position
// belongs to the layer and not to its children, so it survives the rebuild.
void AchievementsPopup::showAccountValues(const std::string& lines, bool offline) {
    _accountValues.clear();
    std::istringstream text(lines);
    std::string line;
    while (std::getline(text, line)) {
        const size_t tab = line.find('\t');
        // A line without a tab is skipped and the others still count.
        if (tab == std::string::npos) continue;
        const std::string number = line.substr(tab + 1);
        int value = 0;
        // The whole rest of the line must be a number: "57" is taken, while "57x", an empty text,
        // a negative number or one too large for an int drops the line without throwing. If an id
        // comes twice, the later valid line wins.
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error == std::errc() && end == number.data() + number.size() && value >= 0)
            _accountValues[line.substr(0, tab)] = value;
    }
    // The same rows (the kinds met on this device), with the higher values.
    _scrollLayer->removeAllChildren();
    _addRows();
    _offlineLabel->setVisible(offline);
    // A popup that is already open is refreshed in place instead of playing its show animation
    // again.
    if (!_shown) display();
}

// Places the parts by hand and sets the layer's height to k + 1 rows. Each call overwrites that
// height, so rows must be added in rising k, with the last one at the bottom; otherwise the list
// could not be scrolled to its end.
void AchievementsPopup::_addRow(const std::string& name, const std::string& frameName, int k, int value,
                                const std::vector<int>& thresholds, const std::string& progress) {
    const bool multiplayer = name == MULTIPLAYER_ROW;
    Node* picture = createImage(frameName, 0.15f * _height);
    picture->setName(pictureName(name));
    const float pictureHeight = scaledHeight(picture);
    // With a height of 1000 a picture is 150 high, so row 0 sits at 240 and row 1 at 90. The
    // two-player row with k = 3 takes the place of row 4, at -360.
    const float y = 0.24f * _height - static_cast<float>(k + (multiplayer ? 1 : 0)) * pictureHeight;
    picture->setPosition(-0.29f * _width, y);
    _scrollLayer->addChild(picture);
    // The caption's gap above the two-player row is not counted: at the furthest scroll that row
    // sits just above the buttons.
    _scrollLayer->setContentSize(engine::Size(0.0f, static_cast<float>(k + 1) * pictureHeight));

    if (multiplayer) {
        vorn::Text* caption =
            createLabel(PlatformBridge::getLocaleString("menu_achievements_mp_games"), 0.05f * _height, 0.0f);
        caption->setName(captionName(name));
        // Lands in the free place above the row: for a row at -360 with a picture of 150 the
        // caption is at -240.
        caption->setPositionY(y + 0.8f * pictureHeight);
        _scrollLayer->addChild(caption);
    }

    const float starY = y - 0.01f * _height;
    // The second limit protects STAR_NAMES, which has three entries, so NUM_TIERS must not grow
    // beyond 3 without new names. An empty threshold list ends the loop at once.
    for (int j = 0; j < static_cast<int>(thresholds.size()) && j < AchievementData::NUM_TIERS; ++j) {
        // With a width of 1000 the three stars stand at -120, -35 and 50.
        const Vec2 position((-0.12f + 0.085f * static_cast<float>(j)) * _width, starY);
        const std::string star = std::string("ui/achievements_star_");
        if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName(star + "back")) {
            back->setName(starBackName(name, j));
            back->setScale(picture->getScale());
            back->setPosition(position);
            _scrollLayer->addChild(back);
        }
        // The back is drawn before this check, so a tier not reached yet shows as an empty star. A
        // value of 30 against 1, 25 and 100 fills the first two and leaves the third empty.
        if (value < thresholds[static_cast<size_t>(j)]) continue;
        if (engine::Sprite* reached = engine::Sprite::createWithSpriteFrameName(star + STAR_NAMES[j])) {
            reached->setName(starName(name, j));
            reached->setScale(picture->getScale());
            reached->setPosition(position);
            _scrollLayer->addChild(reached);
        }
    }

    vorn::Text* label = createLabel(progress, 0.05f * _height, -0.5f);
    label->setName(progressName(name));
    // Lines the texts up at their right edge: with a width of 1000 a label 100 wide is centred at
    // 320 and ends at 370, whatever its number of digits.
    label->setPosition(0.37f * _width - label->getContentSize().width / 2.0f, starY);
    _scrollLayer->addChild(label);
}

void AchievementsPopup::_addFadeEdgesAndScrollbar() {
    for (const char* edge : {"top", "bottom"}) {
        const std::string frameName = std::string("shop_ui/achievements_popup_fade_layer_") + edge;
        // Both images stay at the popup's origin, so the artwork itself decides where the fading
        // lies. They are added after the clipping node and therefore cover the rows. A missing
        // frame merely leaves its edge out.
        if (engine::Sprite* fade = engine::Sprite::createWithSpriteFrameName(frameName)) {
            fade->setScale(_backgroundScale);
            addChild(fade);
        }
    }
    // Asking for an endless scroll returns the furthest allowed one, and 0 means that the list
    // fits. _scrollbar then stays null, which update() checks for.
    if (_scrollLayerPositionYInBounds(std::numeric_limits<float>::max()) == 0.0f) return;
    Node* bar = createImage("shop_ui/achievements_popup_scrollbar", 0.15f * _height);
    _scrollbar = Node::create();
    _scrollbar->setCascadeOpacityEnabled(true);
    _scrollbar->addChild(bar);
    _scrollbar->setContentSize(engine::Size(vorn::getNodeWorldWidth(bar), vorn::getNodeWorldHeight(bar)));
    _scrollbar->setPosition(0.42f * _width, 0.25f * _height);
    addChild(_scrollbar);
}

void AchievementsPopup::_addButtons() {
    _onlineButton = _createButton("menu_game_services_online", true);
    _onlineButton->setPosition(-0.175f * _width, -0.35f * _height);
    _okButton = _createButton("menu_ok", false);
    _okButton->setPosition(0.175f * _width, -0.35f * _height);
}

// Builds the image and label around a common centre and wraps them in a button that starts locked,
// as the popup is hidden. The online variant also gets an icon and publishes its parts for the
// game-services panel.
vorn::Button* AchievementsPopup::_createButton(const std::string& localeKey, bool online) {
    const float uiUnit = static_cast<float>(UI_U);
    vorn::TweenNode* content = vorn::TweenNode::create();
    content->setCascadeOpacityEnabled(true);
    Node* back = createImage("ui/button", 1.8f * uiUnit);
    content->addChild(back);
    const float contentWidth = vorn::getNodeWorldWidth(back);
    const float contentHeight = vorn::getNodeWorldHeight(back);
    content->setContentSize(engine::Size(contentWidth, contentHeight));
    vorn::Text* label = createLabel(PlatformBridge::getLocaleString(localeKey), 1.05f * uiUnit, 0.0f);
    content->addChild(label);

    std::function<void()> action;
    if (online) {
        // Leaves the popup open while the platform does its part.
        action = [] {
            PlatformBridge::showAchievements();
            SoundEngine::playSound(BUTTON_SOUND, false, false, false);
        };
    } else {
        action = [this] {
            // Hiding comes first, so isShown() is already false when _afterOk opens something
            // else. The callback may be empty.
            hide();
            if (_afterOk) _afterOk();
            SoundEngine::playSound(BUTTON_SOUND, false, false, false);
        };
    }
    vorn::Button* button = vorn::Button::create(
        std::move(action), content,
        vorn::Button::createScalePressBehaviour(BUTTON_PRESS_DURATION, BUTTON_PRESS_SCALE),
        BUTTON_TOUCH_PRIORITY);
    button->setCascadeOpacityEnabled(true);
    // Released through _setOwnButtonsLocked with the same id. Locks under other ids, such as the
    // one the game-services panel sets while signed out, are kept apart from this one.
    button->lock(LOCK_ID);
    addChild(button);

    if (online) {
        Node* icon = createImage("shop_ui/icon_game_services_achievements", 0.87f * contentHeight);
        // Centred just outside the left edge, so the icon straddles the button's rim.
        icon->setPosition(-0.51f * contentWidth, -0.04f * contentHeight);
        content->addChild(icon);
        // GameServicesPopup copies this map when it is created, so the button must be complete by
        // then.
        _onlineButtonAssets = {{"button", button}, {"back", back}, {"label", label}, {"icon", icon}};
    }
    return button;
}

void AchievementsPopup::display() {
    // Set before the animation starts, so the list can be dragged while the popup is still
    // growing; the buttons wait for the callback.
    _shown = true;
    modal_popup::show(this, _scene, LOCK_ID, SHOW_ACTION_TAG,
                      [this](bool locked) { _setOwnButtonsLocked(locked); });
}

void AchievementsPopup::hide() {
    // Makes a second call harmless, for instance when the popup is already on its way out.
    if (!_shown) return;
    _shown = false;
    modal_popup::hide(this, _scene, LOCK_ID, SHOW_ACTION_TAG,
                      [this](bool locked) { _setOwnButtonsLocked(locked); });
}

void AchievementsPopup::_setOwnButtonsLocked(bool locked) {
    for (vorn::Button* button : {_onlineButton, _okButton}) {
        if (locked) {
            button->lock(LOCK_ID);
        } else {
            button->unlock(LOCK_ID);
        }
    }
}

// The scroll position at which the last row stops. With a height of 1000, six rows of 150 give 900
// - 420 = 480, and the two-player row, built at -660, then rests at -180. A short list gives a
// negative result: two rows make 300 - 420 = -120.
float AchievementsPopup::_furthestScroll() const {
    return _scrollLayer->getContentSize().height - 0.42f * _height;
}

// Limits a position to the range from 0 to the furthest scroll: with a furthest scroll of 480, 600
// becomes 480 and -50 becomes 0. When the furthest scroll is negative the result is 0, so a short
// list stays put.
float AchievementsPopup::_scrollLayerPositionYInBounds(float y) const {
    const float bounded = std::min(y, _furthestScroll());
    return bounded > 0.0f ? bounded : 0.0f;
}

// A listener with a fixed priority is not tied to the node's life. It is therefore registered here
// and removed in onExit, as its callbacks hold a plain pointer to this popup.
void AchievementsPopup::onEnter() {
    Node::onEnter();
    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(false);
    _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return _onTouchBegan(touch, event);
    };
    _touchListener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) {
        _onTouchMoved(touch, event);
    };
    _touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) {
        _onTouchEnded(touch, event);
    };
    // A cancelled drag just stops; it does not fling.
    _touchListener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { _dragging = false; };
    getEventDispatcher()->addEventListenerWithFixedPriority(_touchListener, TOUCH_PRIORITY);
}

void AchievementsPopup::onExit() {
    Node::onExit();
    if (_touchListener) {
        getEventDispatcher()->removeEventListener(_touchListener);
        _touchListener.reset();
    }
}

bool AchievementsPopup::_onTouchBegan(engine::Touch* touch, engine::Event*) {
    // Returning false turns down the whole touch, so no move or end follows for it. A second
    // finger is ignored this way.
    if (touch->getId() != 0 || !_shown || !vorn::isWorldPointInNode(touch->getLocation(), this)) return false;
    // Without a direction a plain tap cannot fling when the finger is lifted.
    _direction = 0;
    _startY = touch->getLocation().y;
    if (_inertiaRunning) {
        // A finger put down catches the gliding list. The stopped action no longer reaches its
        // final callback, so the flag has to be cleared by hand.
        _inertiaRunning = false;
        _scrollLayer->stopActionByTag(FLING_ACTION_TAG);
    }
    return true;
}

// _startY has two uses: until the drag begins it is where the finger came down, and afterwards
// where the current stroke in one direction began. The speed of a fling is measured from the
// latter.
void AchievementsPopup::_onTouchMoved(engine::Touch* touch, engine::Event*) {
    const float y = touch->getLocation().y;
    const float uiUnit = static_cast<float>(UI_U);
    if (!_dragging) {
        // Small trembling during a tap on a button must not move the list. With a unit of 40 the
        // finger has to travel 30 first.
        if (std::fabs(y - _startY) < 0.75f * uiUnit) return;
        _dragging = true;
    }
    const float dy = touch->getDelta().y;
    if (std::fabs(dy) >= 0.1f * uiUnit) _timeSinceNoticeableMove = 0.0f;
    // A turn starts a new stroke with fresh time and origin. After 300 up and 50 down, only the
    // way down counts towards the fling.
    if (_direction == 0 || (_direction == -1 && dy > 0.0f) || (_direction == 1 && dy < 0.0f)) {
        _dragTime = 0.0f;
        _startY = y;
        _direction = dy < 0.0f ? -1 : 1;
    }
    _scrollLayer->setPositionY(_scrollLayerPositionYInBounds(_scrollLayer->getPositionY() + dy));
}

void AchievementsPopup::_onTouchEnded(engine::Touch* touch, engine::Event*) {
    // Without a direction the finger was tapping or resting. A time of 0 means no update has run
    // since the stroke began, and dividing by it would give no usable speed.
    if (_direction != 0 && _dragTime != 0.0f) {
        // For example 200 units in 0.1 s are 2000 a second, which asks for 600 more. From position
        // 100 that is 700, cut to 480 if the list ends there, so the glide slows down exactly at
        // the end.
        const float speed = (touch->getLocation().y - _startY) / _dragTime;
        const float target =
            _scrollLayerPositionYInBounds(_scrollLayer->getPositionY() + FLING_FACTOR * speed);
        ActionUtil::replaceAction(
            _scrollLayer, FLING_ACTION_TAG,
            engine::Sequence::create(engine::EaseCubicActionOut::create(
                                         engine::MoveTo::create(FLING_DURATION, Vec2(0.0f, target))),
                                     engine::CallFunc::create([this] { _inertiaRunning = false; })));
        _inertiaRunning = true;
    }
    _dragging = false;
}

void AchievementsPopup::update(float dt) {
    if (_dragging) {
        // The finger has rested too long. Clearing the direction prevents a fling and makes the
        // next move begin a new stroke.
        if (_timeSinceNoticeableMove >= REST_TIME) {
            _direction = 0;
        } else {
            _timeSinceNoticeableMove += dt;
            _dragTime += dt;
        }
    }
    if (_scrollbar) {
        // Maps the scroll range onto a track from 0.25 to -0.25 of the height: with a height of
        // 1000, position 240 of 480 puts the bar at 0. It is derived from the layer's position, so
        // it follows drags and glides alike. The bar is created only when there is something to
        // scroll.
        _scrollbar->setPositionY(0.25f * _height -
                                 0.5f * _height * (_scrollLayer->getPositionY() / _furthestScroll()));
    }
}
