// ShopScene: building the HUD and the pages, entering and leaving, keys, counters and host events.
#include "scenes/shop/ShopScene.h"

#include <algorithm>
#include <cstdlib>

#include "engine/EaseActions.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/MoveActions.h"
#include "engine/Sprite.h"
#include "engine/base/Log.h"
#include "platform/PlatformBridge.h"
#include "player/Player.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "scenes/common/MemoryHelper.h"
#include "scenes/common/SceneInput.h"
#include "scenes/common/SceneUtil.h"
#include "scenes/common/SettingsPopup.h"
#include "scenes/shop/RotaryLayer.h"
#include "scenes/shop/ShopItems.h"
#include "scenes/shop/ShopStyle.h"
#include "sound/SoundEngine.h"
#include "tutorial/Tutorial.h"
#include "util/StringHelpers.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/TweenNode.h"
#include "vorn/storage/Storage.h"

using engine::Node;
using engine::Vec2;
using shop_style::hudSize;

namespace {

const char* const BACKGROUND_FILE = "graphics/bg_shop.jpg";
const char* const MENU_MUSIC = "music_menu";
const char* const BUTTON_SOUND = "button";
// Names the scheduled poll in onEnter; START_CHECK_KEY does the same for the delayed start check,
// so the two callbacks are kept apart in the scheduler.
const char* const LOW_MEMORY_KEY = "listenToLowMemory";
const char* const START_CHECK_KEY = "startCheck";
constexpr float LOW_MEMORY_POLL_INTERVAL = 0.5f;
constexpr float MUSIC_FADE_DURATION = 0.3f;
constexpr float WHEEL_SLIDE_DURATION = 0.3f;
// The HUD slides this many HUD sizes above the screen.
constexpr float HUD_SLIDE_FACTOR = 2.15f;
constexpr int KEYBOARD_PRIORITY = 1;
constexpr int BUTTON_PRIORITY = 1;
constexpr float BUTTON_PRESS_DURATION = 0.1f;
// An amount stays on the counter's plaque, clear of the coin or gem in its right third.
constexpr float AMOUNT_WIDTH = 0.46f;

// The layout sums below work in float, so the unit and the screen size are converted here instead
// of at each use.
float unit() {
    return static_cast<float>(U);
}
float screenWidth() {
    return static_cast<float>(SCREEN_WIDTH);
}
float screenHeight() {
    return static_cast<float>(SCREEN_HEIGHT);
}

vorn::Text* createStandardLabel(const std::string& text, float size) {
    return shop_style::createLabel(text, size, engine::Color3B::WHITE);
}

// Acts on whichever music is running at the moment of the call, so a later change of music is not
// affected.
void fadeOutMusic() {
    SoundEngine::fadeSoundTo(SoundEngine::getRunningMusicId(), 0.0f, MUSIC_FADE_DURATION, true);
}

// The name of the last music stays after it was stopped, so the music must also still be tracked.
bool isMenuMusicRunning() {
    // A different name settles the question early; the same name still needs the search below,
    // which looks for a tracked sound that is music and carries the running music's id.
    if (SoundEngine::getRunningMusicFile() != MENU_MUSIC) return false;
    const auto& sounds = SoundEngine::getRunningSounds();
    return std::any_of(sounds.begin(), sounds.end(), [](const SoundEngine::SoundData& sound) {
        return sound.isMusic && sound.id == SoundEngine::getRunningMusicId();
    });
}

}  // namespace

// Static, so the count belongs to the class and outlives a single shop scene; a newly built shop
// finds the value the last one left.
int ShopScene::_multiplayerInvitationCount = 0;

// Wraps an image so that labels and icons can be added beside it. The content takes the image's
// size after scaling, because callers place their extras by fractions of that size and advance the
// HUD row by its width. An image scaled later would leave these numbers stale.
vorn::TweenNode* ShopScene::_createButtonContent(engine::Sprite* image) {
    vorn::TweenNode* content = vorn::TweenNode::create();
    content->setCascadeOpacityEnabled(true);
    content->addChild(image);
    content->setContentSize(engine::Size(vorn::getNodeWorldWidth(image), vorn::getNodeWorldHeight(image)));
    return content;
}

// Shared recipe for the HUD buttons: the action runs first and the click sound follows, so an
// action that starts a scene change still gets its sound. The sound also plays when the action is
// empty, as for the help button. The action is moved into the button's callback, so whatever it
// captures must live as long as the button.
vorn::Button* ShopScene::_createButton(std::function<void()> action, Node* content, float pressScale) {
    vorn::Button* button = vorn::Button::create(
        [action = std::move(action)] {
            action();
            SoundEngine::playSound(BUTTON_SOUND, false, false, false);
        },
        content, vorn::Button::createScalePressBehaviour(BUTTON_PRESS_DURATION, pressScale), BUTTON_PRIORITY);
    button->setCascadeOpacityEnabled(true);
    return button;
}

ShopScene::ShopScene() : _handshake(_multiplayerLink) {}

ShopScene::~ShopScene() = default;

// Two-phase construction: a scene whose _init succeeds is handed to the autorelease pool, so the
// caller must retain or run it. A failed one is deleted here and the caller gets nullptr.
ShopScene* ShopScene::create() {
    auto* scene = new ShopScene();
    if (scene->_init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

// Returns the picture placed but not yet added to a parent. It is scaled 4 units wider than the
// screen and starts 2 units left of it, which leaves a margin on both sides for the hovering
// animation. With a 1000 wide screen and a unit of 10, it is 1040 wide and reaches from -20 to
// 1020.
engine::Sprite* ShopScene::createAndPlaceBackground() {
    engine::Sprite* background = engine::Sprite::create(BACKGROUND_FILE);
    if (!background) {
        // The transition needs a picture; an empty one keeps the way into the shop open.
        engine::log("ShopScene: missing %s", BACKGROUND_FILE);
        background = engine::Sprite::create();
    }
    const float contentWidth = background->getContentSize().width;
    // The width is zero when the fallback sprite has no picture; the check keeps the division from
    // producing an infinite scale.
    if (contentWidth > 0.0f) background->setScale((screenWidth() + 4.0f * unit()) / contentWidth);
    // With the anchor in the top left corner, the position below names that corner, so the overlap
    // at the left and top does not depend on the picture's height.
    background->setAnchorPoint(Vec2(0.0f, 1.0f));
    background->setPosition(-2.0f * unit(), screenHeight() + 1.5f * unit());
    background->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    return background;
}

// The order of the steps matters. The balances are read before the counters that print them, the
// level node sets the cursor that the two buttons after it use, and the settings button is placed
// relative to the help button. A failing base class ends it before anything is built.
bool ShopScene::_init() {
    if (!Scene::init()) return false;
    Player* player = Player::getInstance();
    _level = player->getMaxLevel();
    // The counters start at the current balance, so the first frame finds no difference and runs
    // no digits or particles.
    _shownCoins = player->getNumCoins();
    _shownGems = player->getNumGems();

    _background = createAndPlaceBackground();
    addChild(_background);
    ActionUtil::runBackgroundHoveringAnimation(_background, 1.0f);

    // The x position where the next node of the left HUD row begins; each step of the row reads or
    // moves it.
    float cursor = 0.0f;
    _addLevelNode(cursor);
    _addBattleButton(cursor);
    _addGameServicesButton(cursor);
    _addCurrencyCounters();
    _addPages();
    _addHelpButton();
    _addSettings();
    _addTooExpensivePopups();
    _addRateMePopup();
    _addGameServicesPopups();
    _createTutorial();
    _prepareForTutorial();

    // An agreed seed leads to the same place as the battle button. The seed's value is not used
    // here, just the fact that there is one.
    _handshake.setSeedAgreedCallback([this](int32_t) { _goToBattle(); });
    scheduleUpdate();
    return true;
}

// Sets the cursor rather than adding to it, since this node opens the row. With a unit of 10 and
// an image 100 wide, the node's centre is at 70 and the cursor ends at 140, a gap of 2 units
// behind the right edge at 120.
void ShopScene::_addLevelNode(float& cursor) {
    const float s = hudSize();
    _levelNode = Node::create();
    _levelNode->setCascadeOpacityEnabled(true);
    engine::Sprite* image = FrameSprite::createScaled("ui/level_number", 0.83f * s);
    _levelNode->addChild(image);
    vorn::Text* label = createStandardLabel(
        PlatformBridge::getLocaleString("menu_level") + " " + vorn::intToString(_level), 0.4f * s);
    label->setPositionY(0.02f * vorn::getNodeWorldHeight(image));
    _levelNode->addChild(label);
    const float width = vorn::getNodeWorldWidth(image);
    _levelNode->setPosition(2.0f * unit() + width / 2.0f, screenHeight() - unit() - s / 2.0f);
    addChild(_levelNode);
    cursor = 2.0f * unit() + width + 2.0f * unit();
}

// Expects the cursor at its left edge and moves it past itself plus a gap of 2 units.
void ShopScene::_addBattleButton(float& cursor) {
    const float s = hudSize();
    vorn::TweenNode* content = _createButtonContent(FrameSprite::createScaled("ui/button", s));
    content->addChild(createStandardLabel(PlatformBridge::getLocaleString("menu_go"), 0.65f * s));
    _battleButton = _createButton(
        [this] {
            _hideTooExpensivePopup();
            _goToBattle();
        },
        content, 1.075f);
    _battleButton->setName(BATTLE_BUTTON_NAME);
    const float width = content->getContentSize().width;
    // The button's centre sits 0.136 HUD sizes lower than the level node's: 13.6 when the HUD size
    // is 100. The game services button uses the same offset, so the two stay in line.
    _battleButton->setPosition(cursor + width / 2.0f, screenHeight() - unit() - s / 2.0f - 0.8f * 0.17f * s);
    addChild(_battleButton);
    cursor += width + 2.0f * unit();
}

// Takes the cursor by value because nothing follows it in the left row.
void ShopScene::_addGameServicesButton(float cursor) {
    const float s = hudSize();
    vorn::TweenNode* content = _createButtonContent(FrameSprite::createScaled("ui/button", s));
    const engine::Size size = content->getContentSize();
    // Stays empty until the login state arrives; onReceivedGameServicesLoginState then sets the
    // text and scales it to the button.
    _gameServicesLabel = createStandardLabel("", 0.65f * s);
    content->addChild(_gameServicesLabel);
    engine::Sprite* icon = FrameSprite::createScaled("shop_ui/icon_game_services", 0.65f * size.height);
    icon->setPosition(0.45f * size.width, -0.4f * size.height);
    content->addChild(icon);
    _invitationBadge =
        FrameSprite::createScaled("shop_ui/icon_game_services_mp_invitations", 0.42f * size.height);
    _invitationBadge->setPosition(-0.4f * size.width, -0.4f * size.height);
    _invitationBadge->setVisible(false);
    content->addChild(_invitationBadge);
    _gameServicesButton = _createButton(
        [this] {
            _hideTooExpensivePopup();
            // Without game services the achievements list is all there is to show.
            _gameServicesUnavailable ? _achievementsPopup->display() : _gameServicesPopup->display();
        },
        content, 1.075f);
    _gameServicesButton->setName(GAME_SERVICES_BUTTON_NAME);
    _gameServicesButton->setPosition(cursor + size.width / 2.0f,
                                     screenHeight() - unit() - s / 2.0f - 0.8f * 0.17f * s);
    // Below the level for online features the button is hidden but still built, so the transitions
    // and the login handler can use it without a null check.
    _gameServicesButton->setVisible(_level >= ONLINE_FEATURES_LEVEL);
    addChild(_gameServicesButton);
}

// Builds from the right edge inwards, gems first and coins to their left, with the cursor marking
// the free right edge. On a 1000 wide screen with a unit of 10 and counters 100 wide, the gems are
// centred at 930, the cursor drops to 860 and the coins are centred at 810.
void ShopScene::_addCurrencyCounters() {
    const float s = hudSize();
    float cursor = screenWidth() - 2.0f * unit();
    for (const bool coins : {false, true}) {
        const std::string currency = coins ? "coins" : "gems";
        engine::Sprite* image = FrameSprite::createScaled("ui/" + currency, 0.83f * s);
        vorn::TweenNode* content = _createButtonContent(image);
        vorn::Text* amount =
            createStandardLabel(vorn::intToString(coins ? _shownCoins : _shownGems), 0.4f * s);
        // The holder shrinks a long amount to the plaque; the label's own scale is the digit run's pop.
        Node* amountHolder = Node::create();
        amountHolder->setCascadeOpacityEnabled(true);
        // Moved left of the centre because the coin or gem takes up the right part of the image.
        amountHolder->setPosition(-0.1f * vorn::getNodeWorldWidth(image),
                                  0.02f * vorn::getNodeWorldHeight(image));
        amountHolder->addChild(amount);
        content->addChild(amountHolder);
        vorn::Button* counter = _createButton([this] { _hideTooExpensivePopup(); }, content, 1.05f);
        const float width = content->getContentSize().width;
        counter->setPosition(cursor - width / 2.0f, screenHeight() - unit() - s / 2.0f);
        addChild(counter);
        cursor -= 2.0f * unit() + width;

        // The currency is captured by value: the loop variable is gone by the time the button is
        // tapped.
        vorn::Button* video = _createButton([this, coins] { _startVideoAd(coins); },
                                            _createButtonContent(FrameSprite::createScaled(
                                                "shop_ui/button_" + currency + "_video", 0.83f * s)),
                                            1.05f);
        // One full HUD size below the counter, whose centre is half a size under the top margin.
        video->setPosition(counter->getPositionX(), screenHeight() - unit() - 1.5f * s);
        video->setVisible(_level >= ONLINE_FEATURES_LEVEL);
        addChild(video);

        (coins ? _coinsCounter : _gemsCounter) = counter;
        (coins ? _coinsVideoButton : _gemsVideoButton) = video;
        (coins ? _coinsLabel : _gemsLabel) = amount;
    }
}

// The items object is created even when no page is open, because update() uses it without a check.
// With no pages the wheel is not built, which is why both transitions test _rotaryLayer first.
void ShopScene::_addPages() {
    _items = std::make_unique<ShopItems>(this);
    std::vector<Node*> pages;
    std::vector<Node*> previews;
    _items->buildPages(_level, pages, previews);
    if (pages.empty()) return;
    _rotaryLayer = RotaryLayer::create(this, pages, previews);
    addChild(_rotaryLayer);
}

void ShopScene::_addHelpButton() {
    const float s = hudSize();
    vorn::TweenNode* content = _createButtonContent(FrameSprite::createScaled("ui/button_circle", s));
    const engine::Size size = content->getContentSize();
    vorn::Text* mark = createStandardLabel("?", 0.8f * size.height);
    mark->setPosition(0.1f * size.width, 0.04f * size.height);
    content->addChild(mark);
    ActionUtil::bindWobbleAnimation(content, 2.0f, 0.95f);
    // The help is up while the finger rests on the button; the tap itself does nothing.
    _helpButton = _createButton([] {}, content, 1.1f);
    _helpButton->setName(HELP_BUTTON_NAME);
    // Captures the scene and reads _items at the time of the hover, so the items must already
    // exist when the button can be touched; _addPages runs earlier in _init.
    _helpButton->registerOnHoverAndOnUnhover([this] { _items->showHelpLayers(); },
                                             [this] { _items->hideHelpLayers(); });
    _helpButton->setPosition(2.0f * unit() + size.width / 2.0f, 2.0f * unit() + size.height / 2.0f);
    addChild(_helpButton);
}

// Must run after _addHelpButton, since it takes its position from that button.
void ShopScene::_addSettings() {
    const float s = hudSize();
    vorn::TweenNode* content = _createButtonContent(FrameSprite::createScaled("ui/button_circle", s));
    const engine::Size size = content->getContentSize();
    vorn::Text* mark =
        createStandardLabel(PlatformBridge::getLocaleString("menu_settings_icon"), 0.62f * size.height);
    mark->setPosition(0.1f * size.width, 0.04f * size.height);
    content->addChild(mark);
    _settingsPopup = SettingsPopup::create([this] {
        // Built again, the shop speaks the new language.
        Util::replaceSceneWithTransition([this] { onLeavingTransition(); }, "shop");
    });
    // Added with its own z order, so where it draws among the scene's children does not depend on
    // when it was added.
    addChild(_settingsPopup, SettingsPopup::Z_ORDER);
    _settingsButton = _createButton([this] { _settingsPopup->display(); }, content, 1.1f);
    _settingsButton->setName(SETTINGS_BUTTON_NAME);
    // Above the help button.
    _settingsButton->setPosition(_helpButton->getPositionX(),
                                 _helpButton->getPositionY() + size.height + unit());
    addChild(_settingsButton);
}

// Also answers before _addPages has created the items: no items means no help is shown.
bool ShopScene::isHelpShown() const {
    return _items && _items->isHelpShown();
}

// Connects the scene to the outside: multiplayer link, keys, music and host events. Input stays
// locked until _startCheck runs after INPUT_DELAY. What is registered here is undone in onExit, so
// a new registration needs its counterpart there.
void ShopScene::onEnter() {
    Scene::onEnter();
    _multiplayerLink.registerConnectionCallback(
        [this](bool connected, const std::string& name) { _handshake.onConnectionChanged(connected, name); });
    _multiplayerLink.registerMessageReceiver(
        [this](const std::string& name, const std::vector<uint8_t>& data) {
            _handshake.onMessage(name, data);
        });

    // The listener starts disabled, so the back key cannot leave the shop while it is still
    // sliding in; _startCheck enables it.
    _keyboardListener = SceneInput::addDisabledKeyboardListener(
        KEYBOARD_PRIORITY, [this](engine::KeyCode key, engine::Event* event) { _onKeyReleased(key, event); });

    // Reaches the buttons that exist at this moment, so it has to come after _init has built them.
    // _startCheck releases the lock under the same id.
    Util::setLockOnAllDescendantButtons(this, true, LOCK_ENTERING);
    scheduleOnce([this](float) { _startCheck(); }, INPUT_DELAY, START_CHECK_KEY);

    // Menu music that is already playing goes on without a restart, for example when the shop is
    // rebuilt after a language change.
    if (!isMenuMusicRunning()) SoundEngine::playSound(MENU_MUSIC, true, true, false);
    // Twice a second the low-memory flag is read; when it is set, the battle scene's textures are
    // given up, as the shop does not show them.
    schedule(
        [](float) {
            if (MemoryHelper::readLowMemoryFlag()) MemoryHelper::unloadSceneTextures("battle");
        },
        LOW_MEMORY_POLL_INTERVAL, LOW_MEMORY_KEY);
    // Subscribed before the login state is requested, so that a prompt answer already finds its
    // handler.
    _subscribeToHostEvents();
    PlatformBridge::requestGameServicesLoginState();
}

// The callbacks capture this scene, so they must be gone before it is destroyed; otherwise a late
// host event or network message would call into freed memory.
void ShopScene::onExit() {
    Scene::onExit();
    _multiplayerLink.unregisterConnectionCallback();
    _multiplayerLink.unregisterMessageReceiver();
    _unsubscribeFromHostEvents();
    getEventDispatcher()->removeEventListener(_keyboardListener);
}

// Keeps the id of every handler for _unsubscribeFromHostEvents. Handlers receive three strings
// whose meaning depends on the event; those a handler does not need are left unnamed.
void ShopScene::_subscribeToHostEvents() {
    _hostEventSubscriptions.push_back(PlatformBridge::addEventHandler(
        "videoAdEvent", [this](const std::string& state, const std::string&, const std::string&) {
            onReceivedVideoAdEvent(state);
        }));
    _hostEventSubscriptions.push_back(PlatformBridge::addEventHandler(
        "receivedGameServicesLoginState",
        [this](const std::string& state, const std::string&, const std::string&) {
            onReceivedGameServicesLoginState(state);
        }));
    _hostEventSubscriptions.push_back(PlatformBridge::addEventHandler(
        LeaderboardPopup::EVENT,
        [this](const std::string& rows, const std::string& ownRank, const std::string& note) {
            // The host sends text: std::atoi turns a rank without leading digits into 0, and a
            // note of exactly "offline" marks the rows as such.
            _leaderboardPopup->display(LeaderboardPopup::parseRows(rows), std::atoi(ownRank.c_str()),
                                       note == "offline");
        }));
    _hostEventSubscriptions.push_back(PlatformBridge::addEventHandler(
        AchievementsPopup::ACCOUNT_EVENT,
        [this](const std::string& lines, const std::string& note, const std::string&) {
            _achievementsPopup->showAccountValues(lines, note == "offline");
        }));
    _hostEventSubscriptions.push_back(PlatformBridge::addEventHandler(
        "loadedSnapshot", [this](const std::string&, const std::string&, const std::string&) {
            onLoadedSnapshot();
            PlatformBridge::showMessage(PlatformBridge::getLocaleString("system_snapshot_restore_success"));
        }));
}

void ShopScene::_unsubscribeFromHostEvents() {
    for (const int id : _hostEventSubscriptions) PlatformBridge::removeEventHandler(id);
    // Emptied so that entering again starts a fresh list and no id is removed twice.
    _hostEventSubscriptions.clear();
}

// Decides who gets the input first. With a tutorial it returns before the buttons and keys are
// released and leaves the rest to the tutorial's start; without one the shop opens up and may ask
// for a rating.
void ShopScene::_startCheck() {
    if (_tutorial) {
        _startTutorialAfterDelay();
        return;
    }
    Util::setLockOnAllDescendantButtons(this, false, LOCK_ENTERING);
    _keyboardListener->setEnabled(true);
    _decideRateMe();
}

// The first visit from level 12 on asks after a won battle; later requests need more than nine
// further visits and a won battle, and the count starts again.
void ShopScene::_decideRateMe() {
    // A missing setting counts as true, so the player is asked until the key is stored as false.
    if (_level <= RATE_ME_MIN_LEVEL ||
        !vorn::Storage::read(SHOW_RATE_ME_KEY, engine::Variant(true)).asBool()) {
        return;
    }
    const bool won = Player::getInstance()->hasWonLastLevel();
    // A copy: for an absent key the store hands back the temporary default itself.
    const engine::Variant stored = vorn::Storage::read(COUNT_TILL_RATE_ME_KEY, engine::Variant());
    // No count yet means this is the first visit that gets this far. The count is created whether
    // or not the battle was won, so a lost one uses up this first chance and the player waits for
    // the counted visits.
    if (stored.isNull()) {
        if (won) _displayRateMePopup();
        vorn::Storage::write(COUNT_TILL_RATE_ME_KEY, engine::Variant(0));
        return;
    }
    int count = stored.asInt();
    // From a stored 0, ten visits raise the count to 10 and the eleventh can ask. If that battle
    // was lost, the count just goes on growing and the next won one asks. After asking, 1 is
    // stored, so the next request can come ten visits later.
    if (won && count > 9) {
        _displayRateMePopup();
        count = 0;
    }
    vorn::Storage::write(COUNT_TILL_RATE_ME_KEY, engine::Variant(count + 1));
}

// Remembers which currency was chosen, because the later "completed" event carries only its state.
// The buttons stay locked until "ended" or "unavailable" arrives.
void ShopScene::_startVideoAd(bool coins) {
    _hideTooExpensivePopup();
    _videoAdRunning = true;
    _videoRewardIsCoins = coins;
    Util::setLockOnAllDescendantButtons(this, true, LOCK_VIDEO_AD);
    PlatformBridge::playVideoAd(!SoundEngine::areSoundsMute());
}

// Follows the ad through its states. Releasing the shop and paying the reward are separate:
// "ended" unlocks but pays nothing, "completed" pays but leaves the lock alone. Unknown states are
// ignored.
void ShopScene::onReceivedVideoAdEvent(const std::string& state) {
    if (state == "started") {
        SoundEngine::pauseSound(SoundEngine::getRunningMusicId());
    } else if (state == "ended" || state == "unavailable") {
        // Shared by both outcomes, because an ad that never started would otherwise leave the
        // buttons locked and the back key dead.
        _videoAdRunning = false;
        Util::setLockOnAllDescendantButtons(this, false, LOCK_VIDEO_AD);
        if (state == "ended") {
            SoundEngine::resumeSound(SoundEngine::getRunningMusicId());
        } else {
            PlatformBridge::showMessage(PlatformBridge::getLocaleString("system_no_video_ad_available"));
        }
    } else if (state == "completed") {
        // Only the balance changes here; the counter notices the difference in the next update and
        // runs its digits up.
        Player* player = Player::getInstance();
        if (_videoRewardIsCoins) {
            player->setNumCoins(player->getNumCoins() + VIDEO_REWARD_COINS);
        } else {
            player->setNumGems(player->getNumGems() + VIDEO_REWARD_GEMS);
        }
        _displayVideoAdRewardToast();
    }
}

// The shop's own part of the login state: the flags and the game-services button's text. The
// panel's entries follow the same state once the panel is part of the shop.
void ShopScene::onReceivedGameServicesLoginState(const std::string& state) {
    const bool loggedIn = state == "success";
    // Runs on the change from logged out to logged in, so a repeated "success" does not upload the
    // score again. A logout in between makes it run once more.
    if (!_loggedIn && loggedIn) {
        PlatformBridge::uploadScore(Player::getInstance()->getMaxLevel());
        Player::getInstance()->syncOnlineAchievements();
    }
    _loggedIn = loggedIn;
    _gameServicesUnavailable = state == "unavailable";

    _gameServicesLabel->setText(PlatformBridge::getLocaleString(
        _gameServicesUnavailable ? "menu_game_services_achievements" : "menu_game_services"));
    // The text is set first because its size decides the scale. A 300 by 40 label on a 200 by 50
    // button gets 0.8 * 0.667, about 0.53. A 100 by 30 label would get 1.33 and stays at 1, since
    // text is shrunk but not enlarged.
    const engine::Size& image = _gameServicesButton->getContent()->getContentSize();
    const engine::Size& label = _gameServicesLabel->getContentSize();
    float scale = 1.0f;
    // An empty text has no size to divide by and keeps the scale of 1.
    if (label.width > 0.0f && label.height > 0.0f) {
        const float fit = 0.8f * std::min(image.width / label.width, image.height / label.height);
        if (fit < 1.0f) scale = fit;
    }
    _gameServicesLabel->setScale(scale);
}

void ShopScene::onLoadedSnapshot() {
    Util::replaceSceneWithTransition([this] { onLeavingTransition(); }, "menu");
}

void ShopScene::_goToBattle() {
    // A seed agreed while the player is already on the way to the menu changes nothing.
    if (Util::isReplacingScene()) return;
    Util::replaceSceneWithTransition([this] { onLeavingTransition(); }, "battle");
    // The battle does not keep the menu music; leaving by the back key does not fade it, so it can
    // play on.
    fadeOutMusic();
}

// Closes one thing per press, in a fixed order, and leaves for the menu when nothing is open. The
// popups are used without a null check, so _init must have created them before the listener is
// enabled.
void ShopScene::_onKeyReleased(engine::KeyCode key, engine::Event*) {
    if (key != engine::KeyCode::KEY_BACK) return;
    // A shown step with a button ends by the key; a step without one leaves it to the shop.
    if (_tutorial && _tutorial->handleBackKey()) return;
    // While an ad runs the key is swallowed, as the shop must still be there for the ad's closing
    // events.
    if (_videoAdRunning) return;
    if (_leaderboardPopup->isShown()) {
        _leaderboardPopup->hide();
    } else if (_achievementsPopup->isShown()) {
        // The achievements list is normally opened from the game services panel, so closing it
        // goes back there. Without game services the list was opened directly and there is no
        // panel to return to.
        _achievementsPopup->hide();
        if (!_gameServicesUnavailable) _gameServicesPopup->display();
    } else if (_rateMePopupShown) {
        _hideRateMePopup();
    } else if (_gameServicesPopup->isShown()) {
        _gameServicesPopup->hide();
    } else if (!_tooExpensivePopupShown[0] && !_tooExpensivePopupShown[1]) {
        Util::replaceSceneWithTransition([this] { onLeavingTransition(); }, "menu");
    } else {
        _hideTooExpensivePopup();
    }
}

// Runs every frame after scheduleUpdate in _init. The counters compare balances here, so code that
// spends or earns need not tell them.
void ShopScene::update(float dt) {
    _items->updateItemLabelPositions();
    _followCurrency(true);
    _followCurrency(false);
    _handshake.update(dt);
}

// The shown amount follows the balance and keeps to its plaque; a lower balance was spent: the
// number runs down and pieces fly off the counter.
void ShopScene::_followCurrency(bool coins) {
    Player* player = Player::getInstance();
    const int value = coins ? player->getNumCoins() : player->getNumGems();
    int& shown = coins ? _shownCoins : _shownGems;
    vorn::Text* label = coins ? _coinsLabel : _gemsLabel;
    const vorn::Button* counter = coins ? _coinsCounter : _gemsCounter;
    // Done before the early return on purpose: the digits keep running, and the label keeps
    // changing width, for many frames after the shown value has caught up.
    shop_style::fitToWidth(label->getParent(), label->getContentSize().width,
                           AMOUNT_WIDTH * counter->getContentSize().width);
    if (value == shown) return;
    // Replaces a run that is still going, so two purchases in quick succession do not have two
    // animations writing to the same label.
    ActionUtil::replaceAction(
        label, COUNTER_ACTION_TAG,
        ActionUtil::createDigitRunAction(label, engine::Variant(value), "", true, 0.5f));
    // A gain runs the digits without particles. The pieces start 0.35 widths right of the centre,
    // over the coin or gem.
    if (value < shown) {
        const Vec2 position(counter->getPositionX() + 0.35f * counter->getContentSize().width,
                            counter->getPositionY());
        ActionUtil::runCoinsOrGemsParticleAnimation(this, position, 0.83f * hudSize(), true, coins, 3);
    }
    // Set to the target at once, not to the digits on screen. When 100 falls to 70 the run and the
    // particles start in this frame, and the next frame sees 70 twice and does nothing.
    shown = value;
}

// The order counts: the transitions derive each node's fraction from its index, from 0 for the
// level node to 6/7 for the gems video button.
std::array<Node*, 7> ShopScene::_hudNodes() const {
    return {_levelNode,        _battleButton, _gameServicesButton, _coinsCounter,
            _coinsVideoButton, _gemsCounter,  _gemsVideoButton};
}

void ShopScene::onEnteringTransition() {
    const auto hud = _hudNodes();
    for (size_t i = 0; i < hud.size(); ++i) {
        ActionUtil::runSceneTransitionHudComponentAction(
            hud[i], HUD_SLIDE_FACTOR * hudSize(), static_cast<float>(i) / static_cast<float>(hud.size()),
            true);
    }
    // The help and settings buttons stand at the bottom left, so the distance is negative and they
    // come from below, both with fraction 0.
    ActionUtil::runSceneTransitionHudComponentAction(_helpButton, -2.0f * hudSize(), 0.0f, true);
    ActionUtil::runSceneTransitionHudComponentAction(_settingsButton, -2.0f * hudSize(), 0.0f, true);
    if (_rotaryLayer) {
        // The resting place must be read before the wheel is moved a screen height down, since the
        // slide ends there.
        const Vec2 home = _rotaryLayer->getPosition();
        _rotaryLayer->setPositionY(home.y - screenHeight());
        _rotaryLayer->runAction(
            engine::EaseQuinticActionOut::create(engine::MoveTo::create(WHEEL_SLIDE_DURATION, home)));
    }
}

// Mirrors onEnteringTransition with the same distances and fractions, the last argument turned to
// false. It is passed as a callback to every scene change started in this code.
void ShopScene::onLeavingTransition() {
    const auto hud = _hudNodes();
    for (size_t i = 0; i < hud.size(); ++i) {
        ActionUtil::runSceneTransitionHudComponentAction(
            hud[i], HUD_SLIDE_FACTOR * hudSize(), static_cast<float>(i) / static_cast<float>(hud.size()),
            false);
    }
    ActionUtil::runSceneTransitionHudComponentAction(_helpButton, -2.0f * hudSize(), 0.0f, false);
    ActionUtil::runSceneTransitionHudComponentAction(_settingsButton, -2.0f * hudSize(), 0.0f, false);
    if (_rotaryLayer) {
        // A relative move, so the wheel leaves from wherever it is, even if its entrance has not
        // finished.
        _rotaryLayer->runAction(engine::EaseQuinticActionIn::create(
            engine::MoveBy::create(WHEEL_SLIDE_DURATION, Vec2(0.0f, -screenHeight()))));
    }
}
