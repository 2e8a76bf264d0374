// AchievementsPopup: the shop's scrolling list of achievement tiers, with the online and ok buttons.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/base/RefPtr.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

namespace vorn {
class Button;
class Text;
}  // namespace vorn

// Shows the player how far each kill counter has come: one row for all monsters together, one per
// kind met so far, a teaser for the next kind and one for won two-player battles, each with three
// stars and its progress. The list is taller than the popup's window, so it scrolls by dragging and
// keeps gliding after a flick. The popup is built once with the shop and only shown and hidden;
// while shown it locks the rest of the scene, and its own buttons wait for the show animation.
class AchievementsPopup : public engine::Node {
public:
    // Lock id of the popup: its own buttons while hidden, the scene's while shown.
    static constexpr int LOCK_ID = 7;
    // Action tags: the show and hide animation on the popup, the fling on the scroll layer.
    static constexpr int SHOW_ACTION_TAG = 3;
    static constexpr int FLING_ACTION_TAG = 4;
    // The list's touch listener comes after the buttons and lets touches through.
    static constexpr int TOUCH_PRIORITY = 2;
    static constexpr int BUTTON_TOUCH_PRIORITY = 1;
    // Won two-player battles for the bronze, silver and gold star.
    static const std::vector<int> MULTIPLAYER_THRESHOLDS;
    // Row names besides the monster kinds.
    static constexpr const char* ALL_ROW = "all";
    static constexpr const char* TEASER_ROW = "unknown";
    static constexpr const char* MULTIPLAYER_ROW = "mp_games";

    // scene: the shop, whose buttons the popup locks while shown (not retained). afterOk runs when
    // the ok button has started to hide the popup; the shop passes the way back to its
    // game-services panel there (and does nothing while game services are unavailable).
    static AchievementsPopup* create(engine::Node* scene, std::function<void()> afterOk = {});

    void display();
    void hide();
    // The host's answer to the online button: the account's values from every device
    // (lines "ID\tVALUE", the platform's achievement ids). Each row then shows the higher of this
    // device's counter and the account's, and the popup says when only this computer's could be had.
    static constexpr const char* ACCOUNT_EVENT = "receivedAccountAchievements";
    void showAccountValues(const std::string& lines, bool offline);
    bool isShown() const { return _shown; }

    // "button" (the online button), "back" (its image), "label", "icon": the game-services panel
    // keeps them in step with the login state.
    const std::map<std::string, engine::Node*>& getOnlineButtonAssets() const { return _onlineButtonAssets; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    // The node that holds every row; its y is the scroll position (0 shows the top of the list).
    engine::Node* getScrollLayer() const { return _scrollLayer; }
    // None while the list fits the window.
    engine::Node* getScrollbar() const { return _scrollbar; }
    vorn::Button* getOkButton() const { return _okButton; }

    // Node names of a row's parts inside the scroll layer, row being "all", a kind, "unknown" or
    // "mp_games"; stars count 0 (bronze) to 2 (gold).
    static std::string pictureName(const std::string& row) { return row + "_picture"; }
    static std::string starBackName(const std::string& row, int star) {
        return row + "_star_back_" + std::to_string(star);
    }
    static std::string starName(const std::string& row, int star) {
        return row + "_star_" + std::to_string(star);
    }
    static std::string progressName(const std::string& row) { return row + "_progress"; }
    static std::string captionName(const std::string& row) { return row + "_caption"; }

private:
    AchievementsPopup() = default;

    bool _init(engine::Node* scene, std::function<void()> afterOk);
    void _addBackdrop();
    void _addRows();
    // The account's value for a row's counter (0 when it has none).
    int _accountValue(const std::string& row) const;
    // One row with its picture, stars (none without thresholds) and progress text in place k of
    // the list; the two-player row leaves one more row's height free for its caption.
    void _addRow(const std::string& name, const std::string& frameName, int k, int value,
                 const std::vector<int>& thresholds, const std::string& progress);
    void _addFadeEdgesAndScrollbar();
    void _addButtons();
    vorn::Button* _createButton(const std::string& localeKey, bool online);
    float _scrollLayerPositionYInBounds(float y) const;
    float _furthestScroll() const;
    void _setOwnButtonsLocked(bool locked);

    bool _onTouchBegan(engine::Touch* touch, engine::Event* event);
    void _onTouchMoved(engine::Touch* touch, engine::Event* event);
    void _onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Node* _scene = nullptr;
    std::function<void()> _afterOk;
    float _width = 0.0f;
    float _height = 0.0f;
    float _backgroundScale = 1.0f;
    engine::Node* _scrollLayer = nullptr;
    engine::Node* _scrollbar = nullptr;
    vorn::Button* _onlineButton = nullptr;
    vorn::Button* _okButton = nullptr;
    bool _shown = false;

    bool _dragging = false;
    float _startY = 0.0f;
    int _direction = 0;
    float _dragTime = 0.0f;
    float _timeSinceNoticeableMove = 0.0f;
    bool _inertiaRunning = false;

    std::map<std::string, engine::Node*> _onlineButtonAssets;
    std::map<std::string, int> _accountValues;
    vorn::Text* _offlineLabel = nullptr;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
};
