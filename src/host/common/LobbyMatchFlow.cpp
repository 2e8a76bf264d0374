// LobbyMatchFlow: the panel's two-player entries played through the lobby, with the host's dialogs.
#include "host/common/LobbyMatchFlow.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/base/RandomHelper.h"
#include "host/common/MessageFrame.h"

using lobby::MessageKind;
using State = LobbyMultiplayerLink::State;

namespace {

// Runs the two-player dialogs as a state machine beside the link's own. connect() goes online and
// sets the first step; update(), scheduled each frame, compares the step with the link's state and
// opens, renews or closes dialogs, while button actions send requests or cancel. The link's events
// pass through a wrapper on their way to the game's sink, which also notes who sent the last
// invitation. That name is written on the network thread and so has a mutex; steps and dialog ids
// have none. A dialog id of 0 means that none is open.
constexpr const char* FOLLOW_KEY = "hostLobbyFollow";
constexpr const char* BATTLE_UPDATE_MESSAGE = "battleUpdate";

}  // namespace

// With the default name "Player", both "Player" and a name the frame check rejects become
// something like "Player 4821", while a valid name of the player's own stays as typed.
std::string LobbyMatchFlow::onlineName(const std::string& playerName, const std::string& defaultName) {
    const std::string name = MessageFrame::isValidPlayerName(playerName) ? playerName : defaultName;
    if (name != defaultName) return name;
    return name + " " + std::to_string(engine::RandomHelper::randomInt(1000, 9999));
}

LobbyMatchFlow::LobbyMatchFlow(DialogOverlay& dialogs, HostEventSink sink, TextLookup text,
                               std::string playerName, std::string lobbyHost, int lobbyPort,
                               const LobbyConnector& connector)
    : _dialogs(dialogs),
      _sink(sink),
      _text(std::move(text)),
      _link(
          [this, sink](const std::string& name, const std::string& a1, const std::string& a2,
                       const std::string& a3) {
              // The link also reports mpInvited with an empty name, on the lobby's welcome;
              // skipping those keeps the last real inviter.
              if (name == "mpInvited" && !a2.empty()) {
                  // The lock ends before the sink is called, so a sink that leads back to
                  // _inviter() cannot deadlock.
                  std::lock_guard lock(_inviterMutex);
                  _lastInviter = a2;
              }
              if (sink) sink(name, a1, a2, a3);
          },
          std::move(playerName), connector),
      _lobbyHost(std::move(lobbyHost)),
      _lobbyPort(lobbyPort) {}

LobbyMatchFlow::~LobbyMatchFlow() {
    shutdown();
}

void LobbyMatchFlow::goOnline() {
    // A link that is connecting, ready or in a match is left as it is. The level 0 only goes with
    // the hello; the real one follows with the request.
    if (_link.getState() == State::OFFLINE) _link.open(_lobbyHost, _lobbyPort, 0);
    if (_following) return;
    _following = true;
    // The callback holds this, so shutdown() has to remove it, under the same key and target,
    // before the object goes.
    engine::Director::getInstance()->getScheduler()->schedule([this](float) { update(); }, this, 0.0f, false,
                                                              FOLLOW_KEY);
}

// May run twice, as the destructor calls it again: a stopped link has no end left to report, and
// _following guards the unscheduling.
void LobbyMatchFlow::shutdown() {
    _link.stop();
    if (!_following) return;
    engine::Director::getInstance()->getScheduler()->unschedule(FOLLOW_KEY, this);
    _following = false;
}

// Ignored while an earlier attempt is still in progress. goOnline() comes before update() because
// an OFFLINE link counts as a failure in the CONNECTING step; calling update() here shows the
// first dialog at once when the link is ready already.
void LobbyMatchFlow::connect(bool openInvitations, int level) {
    if (_step != Step::NONE) return;
    _openInvitations = openInvitations;
    _level = level;
    goOnline();
    _step = Step::CONNECTING;
    update();
}

// The dialogs and the step are settled before leave(), which may report to the game at once; a
// game that answers with connect() then finds the step at NONE.
void LobbyMatchFlow::disconnect() {
    _closeWaiting();
    _closeOpponent();
    _step = Step::NONE;
    _link.leave("disconnected");
}

bool LobbyMatchFlow::send(const std::string& name, const std::vector<uint8_t>& payload) {
    // The first update goes out once this side's battle runs, which is when both were ready.
    if (name == BATTLE_UPDATE_MESSAGE) _battleStarted();
    return _link.send(name, payload);
}

void LobbyMatchFlow::update() {
    // Read once, as the network thread may change it while the branches below compare it.
    const State state = _link.getState();
    switch (_step) {
        case Step::NONE:
        case Step::CHOOSING:
            return;
        case Step::MATCHED:
            // The match fell through before its battle began.
            if (state != State::CONNECTED) {
                // No report to the game here: the link sent "disconnected" when the match ended.
                _closeOpponent();
                _step = Step::NONE;
            }
            return;
        case Step::CONNECTING:
            if (state == State::CONNECTING) return;
            if (state != State::READY) {
                _step = Step::NONE;
                _tellFailure();
                // The link reports nothing when it fails before it was ready, so the game hears of
                // it from here. In the WAITING step the link does the telling itself.
                _sink("mpConnected", "failure", "", "");
                return;
            }
            if (_openInvitations) {
                _request(MessageKind::ACCEPT_INVITATION, "");
            } else {
                _choose();
            }
            return;
        case Step::WAITING:
            if (state == State::SEARCHING || state == State::ROOM_OPEN) {
                // The room's code arrives after the state has become ROOM_OPEN, so the dialog
                // first opens without it and is replaced once the code differs from the one shown.
                if (_link.getRoomCode() != _shownCode) _showWaiting();
                return;
            }
            _closeWaiting();
            _step = Step::NONE;
            // The link has told the game already; the player hears it here.
            if (state == State::CONNECTED) {
                _showOpponent();
            } else {
                _tellFailure();
            }
            // Cleared only now because _showOpponent() chooses its text by it.
            _invitee.clear();
            return;
    }
}

void LobbyMatchFlow::_choose() {
    _step = Step::CHOOSING;
    HostDialog dialog;
    dialog.title = _text("host_multiplayer_title");
    // Friends invite each other by these names.
    dialog.text = _text("host_lobby_choose") + "\n" + _named("host_lobby_your_name", _link.getPlayerName());
    dialog.buttons.push_back({_text("host_lobby_quick_match"),
                              [this](const std::string&) { _request(MessageKind::QUICK_MATCH, ""); }});
    dialog.buttons.push_back(
        {_text("host_lobby_with_friend"), [this](const std::string&) { _chooseFriendly(); }});
    dialog.buttons.push_back({_text("host_cancel"), [this](const std::string&) { _cancel(); }});
    // An index into the buttons in the order added above; a button put in before Cancel shifts it.
    dialog.cancelButton = 2;
    _dialogs.show(std::move(dialog));
}

// The step stays CHOOSING, so update() leaves these dialogs alone until a request or a cancel.
void LobbyMatchFlow::_chooseFriendly() {
    HostDialog dialog;
    dialog.title = _text("host_multiplayer_title");
    dialog.text = _text("host_lobby_choose_friendly");
    dialog.buttons.push_back({_text("host_lobby_create_room"),
                              [this](const std::string&) { _request(MessageKind::CREATE_ROOM, ""); }});
    dialog.buttons.push_back({_text("host_lobby_join_room"), [this](const std::string&) {
                                  _ask(MessageKind::JOIN_ROOM, "host_lobby_code_prompt");
                              }});
    dialog.buttons.push_back({_text("host_lobby_invite"), [this](const std::string&) {
                                  _ask(MessageKind::INVITE, "host_lobby_name_prompt");
                              }});
    dialog.buttons.push_back({_text("host_cancel"), [this](const std::string&) { _cancel(); }});
    dialog.cancelButton = 3;
    _dialogs.show(std::move(dialog));
}

void LobbyMatchFlow::_ask(MessageKind kind, const std::string& promptKey) {
    HostDialog dialog;
    dialog.title = _text("host_multiplayer_title");
    dialog.text = _text(promptKey);
    dialog.hasField = true;
    dialog.buttons.push_back({_text("host_ok"), [this, kind](const std::string& field) {
                                  // Codes are shown in capitals; a friend may type them in small letters.
                                  std::string text = field;
                                  // Trims spaces at both ends: "  k7qx " starts at 2, giving "k7qx
                                  // ", whose last other character is at 3, so erasing from 4
                                  // leaves "k7qx". With spaces only the text is empty, and npos +
                                  // 1 wraps to 0, a valid place to erase from.
                                  const size_t start = text.find_first_not_of(' ');
                                  text = start == std::string::npos ? "" : text.substr(start);
                                  text.erase(text.find_last_not_of(' ') + 1);
                                  // Names keep the case they were typed in.
                                  if (kind == MessageKind::JOIN_ROOM) {
                                      for (char& c : text)
                                          c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                                  }
                                  _request(kind, text);
                              }});
    dialog.buttons.push_back({_text("host_cancel"), [this](const std::string&) { _cancel(); }});
    dialog.cancelButton = 1;
    _dialogs.show(std::move(dialog));
}

// A request the link turns down never reaches the lobby and the link reports nothing, so the
// message and the "failure" both come from here.
void LobbyMatchFlow::_request(MessageKind kind, const std::string& text) {
    if (!_link.request({kind, text}, _level)) {
        // Not a code or a name the lobby could know.
        _step = Step::NONE;
        _tell(kind == MessageKind::JOIN_ROOM ? "host_lobby_refused_4"
              : kind == MessageKind::INVITE  ? "host_lobby_refused_5"
                                             : "host_lobby_refused");
        _sink("mpConnected", "failure", "", "");
        return;
    }
    _step = Step::WAITING;
    // Set before _showWaiting(), which reads it; any other kind of request forgets an earlier
    // invitee.
    _invitee = kind == MessageKind::INVITE ? text : "";
    _showWaiting();
}

void LobbyMatchFlow::_showWaiting() {
    _closeWaiting();
    // Taken after _closeWaiting(), which clears it, and recorded whichever text is shown;
    // otherwise update() would see a difference and rebuild the dialog every frame.
    _shownCode = _link.getRoomCode();
    HostDialog dialog;
    dialog.title = _text("host_multiplayer_title");
    if (_link.getState() == State::ROOM_OPEN && !_shownCode.empty()) {
        dialog.text = _text("host_lobby_room_code") + "\n" + _shownCode;
    } else if (!_invitee.empty()) {
        dialog.text = _named("host_lobby_inviting", _invitee);
    } else if (_openInvitations && !_inviter().empty()) {
        dialog.text = _named("host_lobby_joining", _inviter());
    } else {
        dialog.text = _text("host_lobby_searching");
    }
    dialog.buttons.push_back({_text("host_cancel"), [this](const std::string&) {
                                  // The id and the step are reset first, since leave() reports
                                  // "cancelled" to the game before it returns.
                                  _waitingDialog = 0;
                                  _step = Step::NONE;
                                  _link.leave("cancelled");
                              }});
    // No button for Return, so a stray key press does not give up the wait.
    dialog.defaultButton = -1;
    dialog.cancelButton = 0;
    _waitingDialog = _dialogs.show(std::move(dialog));
}

void LobbyMatchFlow::_closeWaiting() {
    if (_waitingDialog) _dialogs.close(_waitingDialog);
    _waitingDialog = 0;
    _shownCode.clear();
}

// "refused:4" gives the key host_lobby_refused_4, "refused:6" the general host_lobby_refused, and
// any other failure host_lobby_unreachable. An empty failure shows nothing.
void LobbyMatchFlow::_tellFailure() {
    const std::string failure = _link.getFailure();
    std::string key = "host_lobby_unreachable";
    if (failure.rfind("refused:", 0) == 0) {
        const std::string reason = failure.substr(8);
        // The refusals a player can do something about have a text of their own.
        constexpr std::array<std::string_view, 6> OWN_TEXT = {"3", "4", "5", "7", "8", "9"};
        key = std::find(OWN_TEXT.begin(), OWN_TEXT.end(), reason) != OWN_TEXT.end()
                  ? "host_lobby_refused_" + reason
                  : "host_lobby_refused";
    } else if (failure.empty()) {
        return;
    }
    _tell(key);
}

void LobbyMatchFlow::_tell(const std::string& key, const std::string& detail) {
    HostDialog dialog;
    dialog.title = _text("host_multiplayer_title");
    dialog.text = _text(key) + (detail.empty() ? "" : "\n" + detail);
    dialog.buttons.push_back({_text("host_ok"), nullptr});
    dialog.cancelButton = 0;
    _dialogs.show(std::move(dialog));
}

void LobbyMatchFlow::_battleStarted() {
    // send() comes here with every battle update; after the first the step is no longer MATCHED
    // and the rest pass straight through.
    if (_step != Step::MATCHED) return;
    _closeOpponent();
    _step = Step::NONE;
}

void LobbyMatchFlow::_showOpponent() {
    const std::string opponent = _link.getOpponent();
    // An invitation this player sent goes before one accepted; a quick match or a room falls to
    // the last text.
    const char* key = !_invitee.empty()                         ? "host_lobby_invitation_accepted"
                      : _openInvitations && !_inviter().empty() ? "host_lobby_invited_by"
                                                                : "host_lobby_opponent_found";
    HostDialog dialog;
    dialog.title = _text("host_multiplayer_title");
    dialog.text = _named(key, opponent) + "\n" + _text("host_lobby_battle_begins");
    // Nothing to answer: the dialog goes as the battle begins behind it.
    dialog.defaultButton = -1;
    _opponentDialog = _dialogs.show(std::move(dialog));
    _step = Step::MATCHED;
}

void LobbyMatchFlow::_closeOpponent() {
    if (_opponentDialog) _dialogs.close(_opponentDialog);
    _opponentDialog = 0;
}

std::string LobbyMatchFlow::_named(const std::string& key, const std::string& name) const {
    std::string text = _text(key);
    const size_t at = text.find('%');
    // A text without "%" still gets the name, at its end. Otherwise only the first "%" is
    // replaced: "Waiting for %" with "Ana" becomes "Waiting for Ana".
    if (at == std::string::npos) return text + " " + name;
    return text.replace(at, 1, name);
}

// Returns a copy made under the lock, because the network thread may replace the name at any
// moment.
std::string LobbyMatchFlow::_inviter() const {
    std::lock_guard lock(_inviterMutex);
    return _lastInviter;
}

// For the dialogs before a request: the lobby has nothing to cancel, so the link stays online and
// the game is told from here.
void LobbyMatchFlow::_cancel() {
    _step = Step::NONE;
    _sink("mpConnected", "cancelled", "", "");
}
