// ShopScene: the hub between battles with the HUD, the upgrade pages, the popups and the two-player start.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/KeyCode.h"
#include "engine/Scene.h"
#include "engine/base/RefPtr.h"
#include "multiplayer/BridgeMultiplayerLink.h"
#include "multiplayer/MultiplayerHandshake.h"
#include "scenes/shop/AchievementsPopup.h"
#include "scenes/shop/GameServicesPopup.h"
#include "scenes/shop/LeaderboardPopup.h"
#include "scenes/shop/ShopSceneInterface.h"

namespace engine {
class Event;
class EventListenerKeyboard;
class Node;
class Sprite;
}  // namespace engine

namespace vorn {
class Button;
class Text;
class TweenNode;
}  // namespace vorn

class RotaryLayer;
class SettingsPopup;
class ShopItems;
class Tutorial;

// Between two battles the player comes here: the HUD shows the level and the currencies and starts
// the next battle, the wheel of upgrade pages spends the currencies, a rewarded video earns more,
// and now and then a popup asks for a rating. Every popup lives on the scene for its whole life and
// is only shown and hidden; while one is up it holds its own lock id on the rest of the scene, so
// the popups never need to know of each other.
class ShopScene : public engine::Scene, public ShopSceneInterface {
public:
    // Atlases of the "shop" texture group.
    static constexpr int NUM_TEXTURES = 4;
    // Node names that scripted runs tap.
    static constexpr const char* BATTLE_BUTTON_NAME = "battle";
    // The help button: its texts are up while a finger rests on it.
    static constexpr const char* HELP_BUTTON_NAME = "help";
    static constexpr const char* SETTINGS_BUTTON_NAME = "settingsButton";
    static constexpr const char* GAME_SERVICES_BUTTON_NAME = "gameServices";

    // Lock ids held on the scene's buttons. The others in use: 1 a complete item's upgrade button,
    // 7 the achievements list, 10 to 13 the game-services panel and its entries.
    static constexpr int LOCK_ENTERING = 0;
    static constexpr int LOCK_TUTORIAL = 6;
    static constexpr int LOCK_RATE_ME_POPUP = 8;
    static constexpr int LOCK_VIDEO_AD = 14;

    // Action tags.
    static constexpr int COUNTER_ACTION_TAG = 1;
    static constexpr int POPUP_ACTION_TAG = 3;

    // Seconds after entering before buttons and keys react.
    static constexpr float INPUT_DELAY = 0.3f;
    // With a tutorial its first step waits this much longer, and the next step after step 4 this long.
    static constexpr float TUTORIAL_START_DELAY = 0.25f;
    static constexpr float TUTORIAL_NEXT_STEP_DELAY = 0.7f;
    // The tutorial lies above the HUD; what a step points at is lifted above the tutorial.
    static constexpr int TUTORIAL_Z_ORDER = 4;
    static constexpr int TUTORIAL_RAISED_Z_ORDER = 10;
    // Rewards of one watched video.
    static constexpr int VIDEO_REWARD_COINS = 250;
    static constexpr int VIDEO_REWARD_GEMS = 2;
    // The video buttons and the game-services button appear from this level on.
    static constexpr int ONLINE_FEATURES_LEVEL = 3;
    // The rating request is offered only above this level.
    static constexpr int RATE_ME_MIN_LEVEL = 11;

    // Storage keys of the rating request.
    static constexpr const char* SHOW_RATE_ME_KEY = "show_rate_me";
    static constexpr const char* COUNT_TILL_RATE_ME_KEY = "count_till_rate_me";

    static ShopScene* create();
    // The hovering shop picture, not added anywhere (also the transition picture).
    static engine::Sprite* createAndPlaceBackground();

    ~ShopScene() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // The HUD drops in from above and the wheel rises from below; leaving reverses both.
    void onEnteringTransition();
    void onLeavingTransition();

    // Host events, forwarded while this scene runs.
    void onReceivedVideoAdEvent(const std::string& state);
    void onReceivedGameServicesLoginState(const std::string& state);
    // A saved game replaced the store: back to the menu, which reads the new profile.
    void onLoadedSnapshot();

    // Pending two-player invitations (the platform bridge reports them).
    static void setMultiplayerInvitationCount(int count) { _multiplayerInvitationCount = count; }
    static int getMultiplayerInvitationCount() { return _multiplayerInvitationCount; }

    // ShopSceneInterface.
    bool isHelpShown() const override;
    bool hasTutorial() const override { return _tutorial != nullptr; }
    bool isModalPopupShown() const override {
        return _rateMePopupShown || _achievementsPopup->isShown() || _gameServicesPopup->isShown() ||
               _leaderboardPopup->isShown();
    }
    void displayTooExpensivePopup(bool coins) override { _displayTooExpensivePopup(coins); }
    void hideTooExpensivePopups() override { _hideTooExpensivePopup(); }

    // The HUD, in the order of the transitions.
    engine::Node* getLevelNode() const { return _levelNode; }
    vorn::Button* getBattleButton() const { return _battleButton; }
    vorn::Button* getGameServicesButton() const { return _gameServicesButton; }
    vorn::Text* getGameServicesLabel() const { return _gameServicesLabel; }
    engine::Sprite* getInvitationBadge() const { return _invitationBadge; }
    AchievementsPopup* getAchievementsPopup() const { return _achievementsPopup; }
    LeaderboardPopup* getLeaderboardPopup() const { return _leaderboardPopup; }
    GameServicesPopup* getGameServicesPopup() const { return _gameServicesPopup; }
    vorn::Button* getCoinsCounter() const { return _coinsCounter; }
    vorn::Button* getCoinsVideoButton() const { return _coinsVideoButton; }
    vorn::Button* getGemsCounter() const { return _gemsCounter; }
    vorn::Button* getGemsVideoButton() const { return _gemsVideoButton; }
    vorn::Button* getHelpButton() const { return _helpButton; }
    SettingsPopup* getSettingsPopup() const { return _settingsPopup; }
    vorn::Text* getCoinsLabel() const { return _coinsLabel; }
    vorn::Text* getGemsLabel() const { return _gemsLabel; }
    engine::Node* getBackground() const { return _background; }
    // Null when the player has not opened a page yet.
    RotaryLayer* getRotaryLayer() const { return _rotaryLayer; }
    ShopItems& getItems() { return *_items; }
    // Null when no tutorial step applies, and again once the last step has ended.
    Tutorial* getTutorial() const { return _tutorial; }

    // Popups: index 0 coins, 1 gems.
    engine::Node* getTooExpensivePopup(bool coins) const { return _tooExpensivePopups[coins ? 0 : 1]; }
    bool isTooExpensivePopupShown(bool coins) const { return _tooExpensivePopupShown[coins ? 0 : 1]; }
    engine::Node* getRateMePopup() const { return _rateMePopup; }
    vorn::Button* getRateMeYesButton() const { return _rateMeYesButton; }
    vorn::Button* getRateMeCloseButton() const { return _rateMeCloseButton; }
    bool isRateMePopupShown() const { return _rateMePopupShown; }

    int getShownCoins() const { return _shownCoins; }
    int getShownGems() const { return _shownGems; }
    bool isVideoAdRunning() const { return _videoAdRunning; }
    bool isLoggedIn() const { return _loggedIn; }
    bool areGameServicesUnavailable() const { return _gameServicesUnavailable; }
    const MultiplayerHandshake& getMultiplayerHandshake() const { return _handshake; }

private:
    ShopScene();

    // A tween node holding the image, sized like the image on screen: every button's content.
    static vorn::TweenNode* _createButtonContent(engine::Sprite* image);
    // Passes opacity on; every tap plays the button sound after the action.
    static vorn::Button* _createButton(std::function<void()> action, engine::Node* content, float pressScale);

    bool _init();
    // HUD construction (ShopScene.cpp).
    void _addLevelNode(float& cursor);
    void _addBattleButton(float& cursor);
    void _addGameServicesButton(float cursor);
    void _addCurrencyCounters();
    void _addPages();
    void _addHelpButton();
    // The settings button above the help button, and its popup.
    void _addSettings();
    // Level node, battle button, game-services button, coins counter and video button, gems
    // counter and video button: the order in which the transitions move them.
    std::array<engine::Node*, 7> _hudNodes() const;
    void _startCheck();
    // The tutorial's side in the shop (ShopSceneTutorial.cpp).
    void _createTutorial();
    void _prepareForTutorial();
    void _startTutorialAfterDelay();
    void _startTutorialStep();
    void _removeTutorial();
    // Step 4 lifts the cooldown upgrade over the veil; returns the point the hand shows and how
    // to put the button back.
    engine::Vec2 _liftCooldownUpgrade(std::function<void()>& putBack);
    // Steps 9 to 12: turn the wheel to the page the tip is about and wiggle its item icons.
    void _showPageForTip(const std::vector<std::string>& pages, const std::string& attribute);
    void _decideRateMe();
    void _startVideoAd(bool coins);
    void _onKeyReleased(engine::KeyCode key, engine::Event* event);
    void _followCurrency(bool coins);
    void _goToBattle();
    void _subscribeToHostEvents();
    void _unsubscribeFromHostEvents();

    // Popups (ShopScenePopups.cpp).
    void _addTooExpensivePopups();
    void _addRateMePopup();
    void _addGameServicesPopups();
    void _displayTooExpensivePopup(bool coins);
    void _hideTooExpensivePopup();
    void _displayRateMePopup();
    void _hideRateMePopup();
    void _displayPopup(engine::Node* popup, int lockId);
    void _hidePopup(engine::Node* popup, int lockId);
    void _displayVideoAdRewardToast();

    static int _multiplayerInvitationCount;

    int _level = 0;
    int _shownCoins = 0;
    int _shownGems = 0;
    engine::Node* _background = nullptr;
    engine::Node* _levelNode = nullptr;
    vorn::Button* _battleButton = nullptr;
    vorn::Button* _gameServicesButton = nullptr;
    vorn::Text* _gameServicesLabel = nullptr;
    engine::Sprite* _invitationBadge = nullptr;
    AchievementsPopup* _achievementsPopup = nullptr;
    LeaderboardPopup* _leaderboardPopup = nullptr;
    GameServicesPopup* _gameServicesPopup = nullptr;
    vorn::Button* _coinsCounter = nullptr;
    vorn::Button* _coinsVideoButton = nullptr;
    vorn::Button* _gemsCounter = nullptr;
    vorn::Button* _gemsVideoButton = nullptr;
    vorn::Button* _helpButton = nullptr;
    vorn::Button* _settingsButton = nullptr;
    SettingsPopup* _settingsPopup = nullptr;
    vorn::Text* _coinsLabel = nullptr;
    vorn::Text* _gemsLabel = nullptr;
    std::unique_ptr<ShopItems> _items;
    RotaryLayer* _rotaryLayer = nullptr;
    Tutorial* _tutorial = nullptr;

    std::array<engine::Node*, 2> _tooExpensivePopups{};
    std::array<bool, 2> _tooExpensivePopupShown{};
    engine::Node* _rateMePopup = nullptr;
    vorn::Button* _rateMeYesButton = nullptr;
    vorn::Button* _rateMeCloseButton = nullptr;
    bool _rateMePopupShown = false;

    bool _videoAdRunning = false;
    bool _videoRewardIsCoins = false;
    bool _loggedIn = false;
    bool _gameServicesUnavailable = true;

    BridgeMultiplayerLink _multiplayerLink;
    MultiplayerHandshake _handshake;
    std::vector<int> _hostEventSubscriptions;
    engine::RefPtr<engine::EventListenerKeyboard> _keyboardListener;
};
