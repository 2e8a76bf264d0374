// GameServicesPopup: the shop's panel for sign-in, leaderboard, saved games and two-player battles.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/Node.h"

namespace vorn {
class Button;
class Text;
}  // namespace vorn

class AchievementsPopup;
class MultiplayerHandshake;

// Everything the platform's game services offer sits behind this one popup of the shop: signing in
// and out, the leaderboard, the saved games, a quick match or an invitation for a two-player battle,
// and the way to the achievements list. Which entries work depends on the login state that the host
// reports, so the panel listens for it itself and greys and locks what needs a signed-in player
// (also the achievements list's online button, which it takes over from that popup). The panel is
// built once with the shop and only shown and hidden; while shown it locks the rest of the scene.
class GameServicesPopup : public engine::Node {
public:
    // Lock ids: the panel's (its own buttons while hidden, the scene's while shown), entries that
    // need a signed-in player, the login entry while a sign-in is under way, and the two-player
    // entries while a connection is being made.
    static constexpr int LOCK_ID = 10;
    static constexpr int SIGNED_OUT_LOCK_ID = 11;
    static constexpr int SIGNING_IN_LOCK_ID = 12;
    static constexpr int CONNECTING_LOCK_ID = 13;
    // Action tags: the show and hide animation on the panel, the invitation wobble on an icon.
    static constexpr int SHOW_ACTION_TAG = 3;
    static constexpr int INVITATION_ACTION_TAG = 7;
    static constexpr int BUTTON_TOUCH_PRIORITY = 1;
    // Host event with the login state ("success", "unavailable", anything else: signed out) and,
    // signed in, the name the player is signed in as (may be empty).
    static constexpr const char* LOGIN_STATE_EVENT = "receivedGameServicesLoginState";
    // The line above the entries that says who is signed in, named for scripted runs.
    static constexpr const char* ACCOUNT_LABEL_NAME = "gameServices_account";

    // Entry names, and the parts each entry keeps ("icon" is missing for "ok").
    static constexpr const char* LOGIN = "login";
    static constexpr const char* MULTIPLAYER = "multiplayer";
    static constexpr const char* LEADERBOARDS = "leaderboards";
    static constexpr const char* SNAPSHOTS = "snapshots";
    static constexpr const char* ACHIEVEMENTS = "achievements";
    static constexpr const char* OK = "ok";
    static constexpr const char* INVITATIONS = "mp_invitations";
    static constexpr const char* ACHIEVEMENTS_ONLINE = "achievements_online";
    static constexpr const char* BUTTON_PART = "button";
    static constexpr const char* BACK_PART = "back";
    static constexpr const char* LABEL_PART = "label";
    static constexpr const char* ICON_PART = "icon";

    using Parts = std::map<std::string, engine::Node*>;
    using Entries = std::unordered_map<std::string, Parts>;

    // scene: the shop, whose buttons the panel locks while shown (not retained). achievementsPopup:
    // opened by the "achievements" entry; its online button follows the login state (may be null).
    // handshake: the shop's seed agreement; the panel takes its disconnected callback to release
    // the two-player entries. invitationCount: the number of pending invitations, read every frame.
    static GameServicesPopup* create(engine::Node* scene, AchievementsPopup* achievementsPopup,
                                     MultiplayerHandshake& handshake, std::function<int()> invitationCount);

    void display();
    void hide();
    bool isShown() const { return _shown; }

    // The entries follow the host's login state; the panel calls this itself for every login-state
    // event while it is on the running scene.
    void onReceivedGameServicesLoginState(const std::string& state, const std::string& name = "");
    bool isLoggedIn() const { return _loggedIn; }
    // Empty while signed out.
    const std::string& getSignedInName() const { return _signedInName; }
    vorn::Text* getAccountLabel() const { return _accountLabel; }
    bool areGameServicesUnavailable() const { return _unavailable; }

    // Lets the shop's game-services button badge announce invitations: a per-frame callback on the
    // badge (key "update") shows it and wobbles it while signed in with pending invitations.
    void bindInvitationBadge(engine::Node* badge);
    // The invitation wobble under INVITATION_ACTION_TAG, or its end with the rotation back at 0.
    static void setInvitationAnimation(engine::Node* node, bool on);

    const Entries& getEntries() const { return _entries; }
    // Null for an unknown entry or part.
    engine::Node* getEntryPart(const std::string& entry, const std::string& part) const;
    vorn::Button* getEntryButton(const std::string& entry) const;

    void onEnter() override;
    void onExit() override;

private:
    GameServicesPopup() = default;

    bool _init(engine::Node* scene, AchievementsPopup* achievementsPopup, MultiplayerHandshake& handshake,
               std::function<int()> invitationCount);
    void _addBackdrop();
    void _addEntry(const std::string& name, int index);
    void _addAccountLabel();
    void _addInvitationCountFollower();
    std::function<void()> _entryAction(const std::string& name);
    void _login();
    void _connect(bool invitations);
    void _setConnectingLock(bool locked);
    void _showLoginState();
    void _showAccount();
    void _setOwnButtonsLocked(bool locked);
    bool _invitationsPending() const;

    engine::Node* _scene = nullptr;
    AchievementsPopup* _achievementsPopup = nullptr;
    std::function<int()> _invitationCount;
    float _width = 0.0f;
    float _height = 0.0f;
    Entries _entries;
    // The count the invitation label shows.
    int _shownInvitationCount = 0;
    bool _shown = false;
    bool _loggedIn = false;
    bool _unavailable = true;
    std::string _signedInName;
    vorn::Text* _accountLabel = nullptr;
    int _loginStateSubscription = -1;
};
