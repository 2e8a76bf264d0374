// GameServicesPopup: building the entries, their host calls, the login state, invitations, show and hide.
#include "scenes/shop/GameServicesPopup.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/BlendFunc.h"
#include "engine/DelayTime.h"
#include "engine/EaseActions.h"
#include "engine/InstantActions.h"
#include "engine/LayerColor.h"
#include "engine/RepeatActions.h"
#include "engine/RotateActions.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "multiplayer/MultiplayerHandshake.h"
#include "platform/PlatformBridge.h"
#include "player/Player.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "scenes/common/SceneUtil.h"
#include "scenes/shop/AchievementsPopup.h"
#include "scenes/shop/ModalPopup.h"
#include "scenes/shop/ShopStyle.h"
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

const char* const BUTTON_SOUND = "button";
// Key of the scheduled callbacks. The invitations button and the badge can share it because each
// is scheduled on its own node.
const char* const UPDATE_KEY = "update";
// Top to bottom; the invitations button sits beside "multiplayer" and is built last.
const char* const ENTRY_ORDER[] = {GameServicesPopup::LOGIN,        GameServicesPopup::MULTIPLAYER,
                                   GameServicesPopup::LEADERBOARDS, GameServicesPopup::SNAPSHOTS,
                                   GameServicesPopup::ACHIEVEMENTS, GameServicesPopup::OK,
                                   GameServicesPopup::INVITATIONS};
// Entries that need a signed-in player.
const char* const ONLINE_ENTRIES[] = {GameServicesPopup::LEADERBOARDS, GameServicesPopup::MULTIPLAYER,
                                      GameServicesPopup::SNAPSHOTS, GameServicesPopup::INVITATIONS,
                                      GameServicesPopup::ACHIEVEMENTS_ONLINE};
constexpr float BUTTON_PRESS_DURATION = 0.1f;
constexpr float BUTTON_PRESS_SCALE = 1.075f;
constexpr float ENTRY_SPACING = 0.1375f;
constexpr float INVITATIONS_OFFSET = 0.39f;
constexpr uint8_t SIGNED_OUT_OPACITY = 128;
const engine::Color3B LOGOUT_COLOR(171, 30, 58);
constexpr float LOGIN_LABEL_SCALE = 0.67f;
// A left-aligned entry label starts at -0.24 of its button's width and ends before the rim.
constexpr float ENTRY_LABEL_WIDTH = 0.68f;
// Who is signed in: a line between the panel's rim and the login entry, as wide as the entries.
constexpr float ACCOUNT_LABEL_Y = 0.437f;
constexpr float ACCOUNT_LABEL_SIZE = 0.04f;
// Stands for the player's name in the translated text; _showAccount replaces it.
const char* const NAME_MARK = "%";
// The wobble: eased turns of 0.1 s each to these angles, then a pause.
constexpr float WOBBLE_ANGLES[] = {15.0f, -12.0f, 9.0f, -6.0f, 3.0f, 0.0f};
constexpr float WOBBLE_TURN_DURATION = 0.1f;
// One round of the wobble lasts 1.6 s: six turns of 0.1 s and this pause.
constexpr float WOBBLE_PAUSE = 1.0f;

float screenWidth() {
    return static_cast<float>(SCREEN_WIDTH);
}
float screenHeight() {
    return static_cast<float>(SCREEN_HEIGHT);
}

// For the online entries _showLoginState adds "_disabled" to these names, so a new frame used by
// one of them needs such a twin.
std::string backFrame(const std::string& entry) {
    if (entry == GameServicesPopup::OK || entry == GameServicesPopup::ACHIEVEMENTS_ONLINE) return "ui/button";
    if (entry == GameServicesPopup::INVITATIONS) return "ui/button_circle";
    return "ui/button_wide";
}

}  // namespace

// The handshake is used just to register a callback and is not stored. The scene and the
// achievements popup are kept as plain pointers and so must outlive their use here. A failed _init
// gives null.
GameServicesPopup* GameServicesPopup::create(Node* scene, AchievementsPopup* achievementsPopup,
                                             MultiplayerHandshake& handshake,
                                             std::function<int()> invitationCount) {
    auto* popup = new GameServicesPopup();
    if (popup->_init(scene, achievementsPopup, handshake, std::move(invitationCount))) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

// The backdrop comes first because the entries are sized from _width and _height. The account
// label and the achievements popup's button parts must be in place before _showLoginState runs at
// the end, since it writes to them.
bool GameServicesPopup::_init(Node* scene, AchievementsPopup* achievementsPopup,
                              MultiplayerHandshake& handshake, std::function<int()> invitationCount) {
    if (!Node::init()) return false;
    _scene = scene;
    _achievementsPopup = achievementsPopup;
    _invitationCount = std::move(invitationCount);
    _addBackdrop();
    int index = 0;
    // The index sets the row of an entry. The invitations button ignores it and takes its place
    // from the multiplayer button, which therefore has to be built earlier.
    for (const char* name : ENTRY_ORDER) _addEntry(name, index++);
    _addAccountLabel();
    // Copies the pointers, so the online button of the other popup is greyed and locked along with
    // this panel's own entries. Without that popup the entry is absent and later skipped.
    if (_achievementsPopup) _entries[ACHIEVEMENTS_ONLINE] = _achievementsPopup->getOnlineButtonAssets();
    _addInvitationCountFollower();
    // Whatever ends the connection (a failure, the peer leaving, the handshake giving up) makes
    // the two-player entries usable again; a started battle leaves the shop instead.
    handshake.setDisconnectedCallback([this] { _setConnectingLock(false); });

    setPosition(static_cast<float>(SCREEN_WIDTH / 2), static_cast<float>(SCREEN_HEIGHT / 2));
    setCascadeOpacityEnabled(true);
    // Starts hidden, at half size and transparent, after the parts have been measured at full
    // scale.
    setVisible(false);
    setOpacity(0);
    setScale(0.5f);
    // Until the host's first answer the player counts as signed out, so the online entries start
    // greyed and locked rather than usable.
    _showLoginState();
    return true;
}

void GameServicesPopup::_addBackdrop() {
    engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 128),
                                                           2.0f * screenWidth(), 2.0f * screenHeight());
    // Centred on the panel and two screens in each direction, so that it covers the screen even
    // while the panel is at half size.
    shade->setPosition(-screenWidth(), -screenHeight());
    shade->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    addChild(shade);
    engine::Sprite* background = FrameSprite::createScaled(
        "ui/popup", std::min(19.0f * static_cast<float>(UI_U), 0.95f * screenHeight()));
    addChild(background);
    // Sizes and positions of the entries are fractions of these two, measured from the panel's
    // centre.
    _width = vorn::getNodeWorldWidth(background);
    _height = vorn::getNodeWorldHeight(background);
    setContentSize(engine::Size(_width, _height));
}

// Builds one button and files its nodes in _entries under their part names, where the login state
// and the invitation count find them again. The map holds plain pointers; the nodes live in the
// panel's tree.
void GameServicesPopup::_addEntry(const std::string& name, int index) {
    const bool ok = name == OK;
    const bool invitations = name == INVITATIONS;
    vorn::TweenNode* content = vorn::TweenNode::create();
    content->setCascadeOpacityEnabled(true);
    engine::Sprite* back =
        FrameSprite::createScaled(backFrame(name), (invitations ? 0.122f : 0.105f) * _height);
    content->addChild(back);
    const float cw = vorn::getNodeWorldWidth(back);
    const float ch = vorn::getNodeWorldHeight(back);
    content->setContentSize(engine::Size(cw, ch));

    // The invitations button shows a number instead of a translated text; its follower replaces
    // this one when the count changes.
    std::string text = "0";
    if (ok) {
        text = PlatformBridge::getLocaleString("menu_ok");
    } else if (!invitations) {
        text = PlatformBridge::getLocaleString("menu_game_services_" + name);
    }
    vorn::Text* label = shop_style::createLabel(text, (ok ? 0.6f : 0.5f) * ch, engine::Color3B::WHITE);
    Parts parts{{BACK_PART, back}, {LABEL_PART, label}};
    if (invitations) label->setPosition(0.22f * cw, -0.22f * ch);
    // The ok button has no icon part, so getEntryPart returns null when asked for it.
    if (!ok) {
        engine::Sprite* icon = FrameSprite::createScaled("shop_ui/icon_game_services_" + name,
                                                         (invitations ? 0.75f : 0.87f) * ch);
        if (!invitations) {
            icon->setPosition(-0.37f * cw, -0.04f * ch);
            label->setAlignment(-1);
            label->setPositionX(-0.24f * cw);
            // With a button width of 500 the text starts at -120 and may be 340 wide, so it ends
            // at 220 at the latest, short of the rim at 250.
            shop_style::fitToWidth(label, label->getContentSize().width, ENTRY_LABEL_WIDTH * cw);
        }
        content->addChild(icon);
        parts[ICON_PART] = icon;
    }
    // Added after the icon so that the invitation count is drawn on top of it.
    content->addChild(label);

    vorn::Button* button = vorn::Button::create(
        [action = _entryAction(name)] {
            action();
            SoundEngine::playSound(BUTTON_SOUND, false, false, false);
        },
        content, vorn::Button::createScalePressBehaviour(BUTTON_PRESS_DURATION, BUTTON_PRESS_SCALE),
        BUTTON_TOUCH_PRIORITY);
    button->setCascadeOpacityEnabled(true);
    if (invitations) {
        const Node* multiplayer = getEntryButton(MULTIPLAYER);
        button->setPosition(multiplayer->getPositionX() + INVITATIONS_OFFSET * _width,
                            multiplayer->getPositionY());
    } else {
        // The six rows lie evenly around the centre: with a height of 1000, index 0 sits at 343.75
        // and index 5 at -343.75.
        button->setPosition(0.0f, (2.5f - static_cast<float>(index)) * ENTRY_SPACING * _height);
    }
    // The panel is still hidden. This lock is released through _setOwnButtonsLocked, independently
    // of the signed-out, signing-in and connecting locks.
    button->lock(LOCK_ID);
    // Named for scripted runs: "gameServices_multiplayer" and so on.
    button->setName("gameServices_" + name);
    addChild(button);
    parts[BUTTON_PART] = button;
    _entries[name] = std::move(parts);
}

void GameServicesPopup::_addAccountLabel() {
    // Dark on the panel's paper, as its rim: a line of information, not a button.
    _accountLabel = vorn::Text::create("", shop_style::FONT, ACCOUNT_LABEL_SIZE * _height,
                                       shop_style::OUTLINE_COLOR, 0.0f);
    _accountLabel->setName(ACCOUNT_LABEL_NAME);
    _accountLabel->setPositionY(ACCOUNT_LABEL_Y * _height);
    addChild(_accountLabel);
}

// Polls the count from a callback on the button instead of waiting to be told. Work is done only
// when the number differs from the one shown; otherwise the text would be set and the wobble
// restarted on each call.
void GameServicesPopup::_addInvitationCountFollower() {
    Node* button = getEntryButton(INVITATIONS);
    button->schedule(
        [this](float) {
            // No count function was given: treated as no invitations.
            const int count = _invitationCount ? _invitationCount() : 0;
            if (count == _shownInvitationCount) return;
            _shownInvitationCount = count;
            static_cast<vorn::Text*>(getEntryPart(INVITATIONS, LABEL_PART))->setText(std::to_string(count));
            // Depends on the login as well as on the count, so _showLoginState makes the same call
            // when the login changes.
            setInvitationAnimation(getEntryPart(INVITATIONS, ICON_PART), _invitationsPending());
        },
        UPDATE_KEY);
}

// The two-player entries differ just in the flag they pass to _connect. A name that matches none
// of the cases, which includes the ok button, closes the panel.
std::function<void()> GameServicesPopup::_entryAction(const std::string& name) {
    if (name == LOGIN) return [this] { _login(); };
    if (name == MULTIPLAYER) return [this] { _connect(false); };
    if (name == INVITATIONS) return [this] { _connect(true); };
    if (name == LEADERBOARDS) return [] { PlatformBridge::showLeaderboard(); };
    if (name == SNAPSHOTS) return [] { PlatformBridge::showSnapshots(); };
    if (name == ACHIEVEMENTS) {
        // Closes this panel before opening the other. Without an achievements popup it merely
        // closes.
        return [this] {
            hide();
            if (_achievementsPopup) _achievementsPopup->display();
        };
    }
    return [this] { hide(); };
}

// One entry serves both ways. _loggedIn is not changed here: the host's next login state does that
// and also renews the label.
void GameServicesPopup::_login() {
    if (_loggedIn) {
        PlatformBridge::logoutOfGameServices();
        return;
    }
    // The entry is locked after this call, so the answer has to arrive once this method has
    // returned; an earlier one would find no lock to release.
    PlatformBridge::loginToGameServices(true);
    // One sign-in at a time: the next login state, whatever it says, releases the entry.
    getEntryButton(LOGIN)->lock(SIGNING_IN_LOCK_ID);
}

// A second press cannot start a second connection: both two-player entries, and the login entry
// that would pull the services away underneath, stay locked until the connection ends.
void GameServicesPopup::_connect(bool invitations) {
    // Locked before the connection starts, so that one which ends at once already finds the locks
    // it has to release.
    _setConnectingLock(true);
    PlatformBridge::MultiplayerClient::connect(invitations, Player::getInstance()->getMaxLevel());
}

// Uses its own lock id, so ending a connection does not open an entry that is still locked for
// being signed out. Called from _connect and from the handshake's disconnect callback.
void GameServicesPopup::_setConnectingLock(bool locked) {
    for (const char* name : {LOGIN, MULTIPLAYER, INVITATIONS}) {
        vorn::Button* button = getEntryButton(name);
        if (!button) continue;
        if (locked) {
            button->lock(CONNECTING_LOCK_ID);
        } else {
            button->unlock(CONNECTING_LOCK_ID);
        }
    }
}

// Two states are told apart by name and anything else counts as signed out. The name is dropped
// unless the sign-in succeeded, so an old one cannot reappear.
void GameServicesPopup::onReceivedGameServicesLoginState(const std::string& state, const std::string& name) {
    _loggedIn = state == "success";
    _unavailable = state == "unavailable";
    _signedInName = _loggedIn ? name : "";
    _showLoginState();
}

// Brings the whole panel in line with the stored login state. It sets every property in both
// directions, so it can run repeatedly and from any earlier state, as it does at the start and
// after each answer of the host.
void GameServicesPopup::_showLoginState() {
    const uint8_t opacity = _loggedIn ? 255 : SIGNED_OUT_OPACITY;
    for (const char* name : ONLINE_ENTRIES) {
        // The achievements popup's button is missing when there is no such popup.
        if (!_entries.count(name)) continue;
        if (auto* button = getEntryButton(name)) {
            if (_loggedIn) {
                button->unlock(SIGNED_OUT_LOCK_ID);
            } else {
                button->lock(SIGNED_OUT_LOCK_ID);
            }
            // With game services unavailable the button disappears altogether; when merely signed
            // out it stays visible but greyed and locked.
            if (std::string(name) == ACHIEVEMENTS_ONLINE) button->setVisible(!_unavailable);
        }
        // The online button's image can be a plain placeholder node when its frame was missing.
        // The cast then gives null and there is no frame to exchange.
        if (auto* back = dynamic_cast<engine::Sprite*>(getEntryPart(name, BACK_PART))) {
            back->setSpriteFrame(backFrame(name) + (_loggedIn ? "" : "_disabled"));
        }
        Node* label = getEntryPart(name, LABEL_PART);
        if (label) {
            label->setOpacity(opacity);
            // The number is hidden while signed out, though its text keeps being updated.
            if (std::string(name) == INVITATIONS) label->setVisible(_loggedIn);
        }
        if (Node* icon = getEntryPart(name, ICON_PART)) {
            icon->setOpacity(opacity);
            // The follower reacts to a changed count alone, so a login with the same count would
            // otherwise leave the icon still.
            if (std::string(name) == INVITATIONS) setInvitationAnimation(icon, _invitationsPending());
        }
    }

    vorn::Button* login = getEntryButton(LOGIN);
    if (!login) return;
    // Released for failures too, so that the player can try again.
    login->unlock(SIGNING_IN_LOCK_ID);
    auto* label = static_cast<vorn::Text*>(getEntryPart(LOGIN, LABEL_PART));
    label->setText(PlatformBridge::getLocaleString(std::string("menu_game_services_") +
                                                   (_loggedIn ? "logout" : "login")));
    const Node* back = getEntryPart(LOGIN, BACK_PART);
    // The new text has another width and must be fitted again. The room is worked out from the
    // image's own size and scale, which stay the same while the panel grows or shrinks in its
    // animation.
    shop_style::fitToWidth(label, label->getContentSize().width,
                           ENTRY_LABEL_WIDTH * back->getContentSize().width * back->getScaleX(),
                           _loggedIn ? 1.0f : LOGIN_LABEL_SCALE);
    label->setColor(_loggedIn ? LOGOUT_COLOR : engine::Color3B::WHITE);
    _showAccount();
}

// Chooses between three texts: signed out, signed in without a known name, and signed in with the
// name.
void GameServicesPopup::_showAccount() {
    std::string text;
    if (!_loggedIn) {
        text = PlatformBridge::getLocaleString("menu_game_services_signed_out");
    } else if (_signedInName.empty()) {
        text = PlatformBridge::getLocaleString("menu_game_services_signed_in");
    } else {
        text = PlatformBridge::getLocaleString("menu_game_services_signed_in_as");
        const size_t mark = text.find(NAME_MARK);
        const std::string name = Util::stringToUpperCase(_signedInName);
        // A translation without the mark gets the name at its end: "SIGNED IN AS" and "player1"
        // become "SIGNED IN AS PLAYER1". With a mark just the first one is replaced, and a "%"
        // within the name stays as it is.
        if (mark == std::string::npos) {
            text += " " + name;
        } else {
            text.replace(mark, 1, name);
        }
    }
    _accountLabel->setText(text);
    const Node* back = getEntryPart(LOGIN, BACK_PART);
    // Long names are fitted to the width of the login entry above which the line stands.
    shop_style::fitToWidth(_accountLabel, _accountLabel->getContentSize().width,
                           back->getContentSize().width * back->getScaleX());
}

// The checks run from left to right, so the count function is called only when signed in and when
// there is one.
bool GameServicesPopup::_invitationsPending() const {
    return _loggedIn && _invitationCount && _invitationCount() > 0;
}

// Makes a node outside this panel follow the pending invitations. The callback keeps a plain
// pointer to this panel, which must therefore live as long as the badge is scheduled.
void GameServicesPopup::bindInvitationBadge(Node* badge) {
    badge->schedule(
        [this, badge](float) {
            const bool pending = _invitationsPending();
            // The badge's visibility doubles as the remembered state. Other code should not switch
            // it, or the wobble would no longer match.
            if (pending == badge->isVisible()) return;
            badge->setVisible(pending);
            setInvitationAnimation(badge, pending);
        },
        UPDATE_KEY);
}

// Accepts null, so callers can pass on a part that may be missing. Turning it on again replaces
// the running wobble under its tag instead of adding a second one.
void GameServicesPopup::setInvitationAnimation(Node* node, bool on) {
    if (!node) return;
    if (!on) {
        node->stopActionByTag(INVITATION_ACTION_TAG);
        // Stopping can catch the node in the middle of a turn, which would leave it tilted.
        node->setRotation(0.0f);
        return;
    }
    std::vector<engine::FiniteTimeAction*> turns;
    for (const float angle : WOBBLE_ANGLES) {
        // The angles are absolute and end with 0, so the node stands upright during the pause and
        // the next round begins from there.
        turns.push_back(engine::EaseSineInOut::create(engine::RotateTo::create(WOBBLE_TURN_DURATION, angle)));
    }
    turns.push_back(engine::DelayTime::create(WOBBLE_PAUSE));
    ActionUtil::replaceAction(node, INVITATION_ACTION_TAG,
                              engine::RepeatForever::create(engine::Sequence::create(turns)));
}

// Returns null for an unknown entry as well as for a missing part. Looking up with find leaves the
// map untouched, where the [] operator would insert an empty entry.
Node* GameServicesPopup::getEntryPart(const std::string& entry, const std::string& part) const {
    const auto found = _entries.find(entry);
    if (found == _entries.end()) return nullptr;
    const auto node = found->second.find(part);
    return node == found->second.end() ? nullptr : node->second;
}

vorn::Button* GameServicesPopup::getEntryButton(const std::string& entry) const {
    return dynamic_cast<vorn::Button*>(getEntryPart(entry, BUTTON_PART));
}

void GameServicesPopup::display() {
    // Set before the animation; the buttons are locked and released by the callback passed below.
    _shown = true;
    modal_popup::show(this, _scene, LOCK_ID, SHOW_ACTION_TAG,
                      [this](bool locked) { _setOwnButtonsLocked(locked); });
}

void GameServicesPopup::hide() {
    // Without this a second press during the hide animation would start it again.
    if (!_shown) return;
    _shown = false;
    modal_popup::hide(this, _scene, LOCK_ID, SHOW_ACTION_TAG,
                      [this](bool locked) { _setOwnButtonsLocked(locked); });
}

// Reaches the buttons through the tree, so a newly added entry is included without a change here.
// Other lock ids stay: after the show animation a signed-out entry is still locked.
void GameServicesPopup::_setOwnButtonsLocked(bool locked) {
    Util::setLockOnAllDescendantButtons(this, locked, LOCK_ID);
}

void GameServicesPopup::onEnter() {
    Node::onEnter();
    // The panel listens while it is in a running scene; the handler's third argument is not used.
    // The id is kept for onExit, which must remove the handler because it captures this.
    _loginStateSubscription = PlatformBridge::addEventHandler(
        LOGIN_STATE_EVENT, [this](const std::string& state, const std::string& name, const std::string&) {
            onReceivedGameServicesLoginState(state, name);
        });
}

void GameServicesPopup::onExit() {
    Node::onExit();
    PlatformBridge::removeEventHandler(_loginStateSubscription);
    // Marks that no handler is registered until the next onEnter.
    _loginStateSubscription = -1;
}
