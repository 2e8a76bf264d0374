// LeaderboardPopup: the shop's leaderboard, page by page: the top players and the player's own place.
#include "scenes/shop/LeaderboardPopup.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>

#include "engine/BlendFunc.h"
#include "engine/LayerColor.h"
#include "engine/Sprite.h"
#include "platform/PlatformBridge.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/shop/ModalPopup.h"
#include "scenes/shop/ShopStyle.h"
#include "sound/SoundEngine.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/TweenNode.h"

using engine::Node;

namespace {

// Draws a ranked list one page at a time on a panel that is built once and starts hidden. Text
// from the host passes through parseRows into rows. The display method stores them, picks the page
// holding the player's own rank and opens the panel through modal_popup. The page buttons lead
// back into _showPage, which rebuilds the row nodes from the stored list, so the list has to be
// set before a page is drawn. The panel's own buttons stay locked under LOCK_ID until the show
// step releases them.
const char* const BUTTON_SOUND = "button";
constexpr float BUTTON_PRESS_DURATION = 0.1f;
constexpr float BUTTON_PRESS_SCALE = 1.075f;
constexpr float SWING_DURATION = 3.0f;
constexpr float SWING_ANGLE = 6.0f;

// Accepts a text only if all of it is a non-negative decimal int. from_chars stops at the first
// character that doesn't fit, so the comparison with the end rejects "12a". Empty text and values
// too large for int come back as an error.
std::optional<int> _number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

}  // namespace

// Cuts each line at its first two tabs. In "3\tAnn\t12" they sit at 1 and 5, so the name is the 3
// characters from index 2. A further tab ends up in the level text and drops the line. Rows keep
// the order of the text; nothing is sorted here.
std::vector<LeaderboardPopup::Row> LeaderboardPopup::parseRows(const std::string& text) {
    std::vector<Row> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t first = line.find('\t');
        // A missing first tab is passed on as npos, so the single check below covers both tabs.
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) continue;
        const auto rank = _number(line.substr(0, first));
        const auto level = _number(line.substr(second + 1));
        if (!rank || !level) continue;
        rows.push_back({*rank, line.substr(first + 1, second - first - 1), *level});
    }
    return rows;
}

LeaderboardPopup* LeaderboardPopup::create(Node* scene) {
    auto* popup = new LeaderboardPopup();
    // The popup joins the autorelease pool only after a successful setup; a failed one is still
    // solely owned here and is deleted directly.
    if (popup->_init(scene)) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool LeaderboardPopup::_init(Node* scene) {
    if (!Node::init()) return false;
    _scene = scene;
    const float screenWidth = static_cast<float>(SCREEN_WIDTH);
    const float screenHeight = static_cast<float>(SCREEN_HEIGHT);
    // Twice the screen in each direction, centred on the popup: at the starting scale of 0.5 it
    // still spans one full screen.
    engine::LayerColor* shade =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 128), 2.0f * screenWidth, 2.0f * screenHeight);
    shade->setPosition(-screenWidth, -screenHeight);
    shade->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    addChild(shade);
    if (engine::Sprite* background = engine::Sprite::createWithSpriteFrameName("ui/popup")) {
        const float height = std::min(19.0f * static_cast<float>(UI_U), 0.95f * screenHeight);
        if (background->getContentSize().height > 0.0f)
            background->setScale(height / background->getContentSize().height);
        addChild(background);
        _width = vorn::getNodeWorldWidth(background);
        _height = vorn::getNodeWorldHeight(background);
    } else {
        // Everything below is placed in fractions of these two sizes, so the panel keeps a usable
        // layout without its background sprite.
        _width = 0.6f * screenWidth;
        _height = 0.8f * screenHeight;
    }
    setContentSize(engine::Size(_width, _height));

    vorn::Text* title = shop_style::createLabel(PlatformBridge::getLocaleString("menu_leaderboard_title"),
                                                0.06f * _height, engine::Color3B::WHITE);
    title->setPositionY(0.375f * _height);
    addChild(title, 1);
    _offlineLabel = shop_style::createLabel(PlatformBridge::getLocaleString("menu_leaderboard_offline"),
                                            0.032f * _height, engine::Color3B::WHITE);
    _offlineLabel->setName("leaderboard_offline");
    _offlineLabel->setPositionY(0.31f * _height);
    shop_style::fitToWidth(_offlineLabel, _offlineLabel->getContentSize().width, 0.8f * _width);
    addChild(_offlineLabel, 1);
    // Rows get their own layer so that _showPage can clear them without touching the title, the
    // offline note or the buttons.
    _rowsLayer = Node::create();
    _rowsLayer->setCascadeOpacityEnabled(true);
    addChild(_rowsLayer, 1);

    const float buttonY = -0.35f * _height;
    _previousButton = _createButton("<", "leaderboard_previous", [this] { _showPage(_page - 1); });
    _previousButton->setPosition(-0.3f * _width, buttonY);
    _okButton =
        _createButton(PlatformBridge::getLocaleString("menu_ok"), "leaderboard_ok", [this] { hide(); });
    _okButton->setPosition(0.0f, buttonY);
    _nextButton = _createButton(">", "leaderboard_next", [this] { _showPage(_page + 1); });
    _nextButton->setPosition(0.3f * _width, buttonY);
    ActionUtil::bindPopupSwingAnimation(this, {_previousButton, _okButton, _nextButton}, SWING_DURATION,
                                        SWING_ANGLE);

    setPosition(screenWidth / 2.0f, screenHeight / 2.0f);
    setCascadeOpacityEnabled(true);
    setVisible(false);
    setOpacity(0);
    setScale(0.5f);
    return true;
}

// Builds the button around its label and adds it to the panel; the caller sets the position. It
// starts locked because the panel starts hidden.
vorn::Button* LeaderboardPopup::_createButton(const std::string& text, const std::string& name,
                                              std::function<void()> action) {
    const float uiUnit = static_cast<float>(UI_U);
    vorn::TweenNode* content = vorn::TweenNode::create();
    content->setCascadeOpacityEnabled(true);
    float width = 4.0f * uiUnit;
    float height = 1.8f * uiUnit;
    if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("ui/button")) {
        if (back->getContentSize().height > 0.0f) back->setScale(height / back->getContentSize().height);
        content->addChild(back);
        width = vorn::getNodeWorldWidth(back);
        height = vorn::getNodeWorldHeight(back);
    }
    // The page buttons are narrower: half a button, enough for their arrow.
    const bool arrow = text.size() == 1;
    if (arrow) content->setScaleX(0.5f);
    content->setContentSize(engine::Size(width, height));
    vorn::Text* label = shop_style::createLabel(text, 1.05f * uiUnit, engine::Color3B::WHITE);
    // Cancels the content's horizontal scale (0.5 * 2 = 1), so the arrow keeps its proportions on
    // the narrowed back.
    if (arrow) label->setScaleX(2.0f);
    content->addChild(label);
    vorn::Button* button = vorn::Button::create(
        [action = std::move(action)] {
            action();
            SoundEngine::playSound(BUTTON_SOUND, false, false, false);
        },
        content, vorn::Button::createScalePressBehaviour(BUTTON_PRESS_DURATION, BUTTON_PRESS_SCALE),
        BUTTON_TOUCH_PRIORITY);
    button->setName(name);
    button->setCascadeOpacityEnabled(true);
    button->lock(LOCK_ID);
    addChild(button, 1);
    return button;
}

// Rounds up: 7 rows make 13 / 7 = 1 page, 8 rows make 14 / 7 = 2. An empty list still counts as
// one page, which keeps the clamp range in _showPage valid.
int LeaderboardPopup::getPageCount() const {
    return std::max(1, static_cast<int>((_rows.size() + ROWS_PER_PAGE - 1) / ROWS_PER_PAGE));
}

// Can be called while the panel is open: the rows and page are replaced, but the show step with
// its locking isn't run a second time.
void LeaderboardPopup::display(std::vector<Row> rows, int ownRank, bool offline) {
    _rows = std::move(rows);
    _ownRank = ownRank;
    _offlineLabel->setVisible(offline);
    const auto own =
        std::find_if(_rows.begin(), _rows.end(), [ownRank](const Row& row) { return row.rank == ownRank; });
    // Index 9 gives 9 / 7 = 1, the second page. If no row has the player's rank, the first page
    // opens.
    _showPage(own == _rows.end() ? 0 : static_cast<int>((own - _rows.begin()) / ROWS_PER_PAGE));
    if (_shown) return;
    _shown = true;
    modal_popup::show(this, _scene, LOCK_ID, SHOW_ACTION_TAG,
                      [this](bool locked) { _setOwnButtonsLocked(locked); });
}

void LeaderboardPopup::hide() {
    if (!_shown) return;
    _shown = false;
    modal_popup::hide(this, _scene, LOCK_ID, SHOW_ACTION_TAG,
                      [this](bool locked) { _setOwnButtonsLocked(locked); });
}

void LeaderboardPopup::_showPage(int page) {
    _page = std::clamp(page, 0, getPageCount() - 1);
    _rowsLayer->removeAllChildren();
    const float rowHeight = 0.085f * _height;
    const float textSize = 0.05f * _height;
    const size_t first = static_cast<size_t>(_page) * ROWS_PER_PAGE;
    for (size_t i = first; i < std::min(_rows.size(), first + ROWS_PER_PAGE); ++i) {
        const Row& row = _rows[i];
        const int k = static_cast<int>(i - first);
        // A gap in the ranks (the player's neighbours below the top) shows as a thin line above.
        const bool gap = i > 0 && _rows[i - 1].rank + 1 != row.rank;
        const engine::Color3B color = row.rank == _ownRank ? shop_style::GAIN_COLOR : engine::Color3B::WHITE;
        Node* line = Node::create();
        line->setName(rowName(k));
        line->setCascadeOpacityEnabled(true);
        // Seven lines run from 0.22 down to 0.22 - 6 * 0.085 = -0.29 of the height, above the
        // button centres at -0.35.
        line->setPositionY(0.22f * _height - static_cast<float>(k) * rowHeight);
        _rowsLayer->addChild(line);
        // The previous row is looked up in the whole list, so a gap across a page break is marked
        // too: rank 57 after rank 10 gets the line even as first row of its page.
        if (gap) {
            engine::LayerColor* rule =
                engine::LayerColor::create(engine::Color4B(255, 255, 255, 96), 0.7f * _width, 2.0f);
            rule->setPosition(-0.35f * _width, 0.5f * rowHeight);
            line->addChild(rule);
        }
        vorn::Text* rank = shop_style::createLabel(std::to_string(row.rank) + ".", textSize, color);
        rank->setName(rowName(k) + "_rank");
        rank->setAlignment(1);
        rank->setPositionX(-0.22f * _width);
        line->addChild(rank);
        vorn::Text* name = shop_style::createLabel(row.name, textSize, color);
        name->setName(rowName(k) + "_name");
        name->setAlignment(-1);
        name->setPositionX(-0.18f * _width);
        // Limits long names to end by -0.18 + 0.42 = 0.24 of the width, short of the level's
        // position at 0.34.
        shop_style::fitToWidth(name, name->getContentSize().width, 0.42f * _width);
        line->addChild(name);
        vorn::Text* level = shop_style::createLabel(std::to_string(row.level), textSize, color);
        level->setName(rowName(k) + "_level");
        level->setAlignment(1);
        level->setPositionX(0.34f * _width);
        line->addChild(level);
    }
    _previousButton->setVisible(_page > 0);
    _nextButton->setVisible(_page + 1 < getPageCount());
}

// Covers the page buttons even while they are invisible, since a later _showPage may reveal them
// without changing any lock.
void LeaderboardPopup::_setOwnButtonsLocked(bool locked) {
    for (vorn::Button* button : {_previousButton, _okButton, _nextButton}) {
        if (locked) {
            button->lock(LOCK_ID);
        } else {
            button->unlock(LOCK_ID);
        }
    }
}
