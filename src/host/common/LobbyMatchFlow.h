// LobbyMatchFlow: the panel's two-player entries played through the lobby, with the host's dialogs.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "host/common/DialogOverlay.h"
#include "host/common/HostEvents.h"
#include "host/common/LobbyConnection.h"
#include "host/common/LobbyMultiplayerLink.h"

// "multiplayer" asks how to play (quick match, or with a friend: a private room, a friend's code,
// an invitation by name); "mp_invitations" accepts the oldest invitation. While the lobby searches, a
// room waits or an invited player has yet to accept, a dialog says so (with the code to share, or the
// invited player's name) and can cancel. An opponent found is told by name, with how the two met, in
// a dialog without buttons that closes itself as the battle starts (or the match falls through); an
// unreachable lobby and a refused request are told in a message. The game hears what the phone's services
// would tell it: "mpConnected" with "success", "failure", "cancelled" or "disconnected".
class LobbyMatchFlow {
public:
    using TextLookup = std::function<std::string(const std::string& key)>;

    // The lobby serves one player of a name at a time: a player who kept the host's default name
    // gets a number to go with it, so that two such players can both play online. A name the lobby
    // could not take becomes the default one.
    static std::string onlineName(const std::string& playerName, const std::string& defaultName);

    // The player name must be one the lobby takes (see onlineName).
    LobbyMatchFlow(DialogOverlay& dialogs, HostEventSink sink, TextLookup text, std::string playerName,
                   std::string lobbyHost, int lobbyPort, const LobbyConnector& connector);
    ~LobbyMatchFlow();
    LobbyMatchFlow(const LobbyMatchFlow&) = delete;
    LobbyMatchFlow& operator=(const LobbyMatchFlow&) = delete;

    // Connects to the lobby so that invitations can arrive, and lets the dialogs follow the link
    // every frame; harmless when connected already.
    void goOnline();
    void connect(bool openInvitations, int level);
    void disconnect();
    // A message of the game for the opponent; the first battle update says that the battle runs.
    bool send(const std::string& name, const std::vector<uint8_t>& payload);
    // Once a frame: moves the dialogs along with the link.
    void update();
    // Closes the link and stops following it; before the engine shuts down.
    void shutdown();

    LobbyMultiplayerLink& getLink() { return _link; }

private:
    enum class Step { NONE, CONNECTING, CHOOSING, WAITING, MATCHED };

    // Quick match, or with a friend: a new room, a friend's code or an invitation by name.
    void _choose();
    void _chooseFriendly();
    void _ask(lobby::MessageKind kind, const std::string& promptKey);
    void _request(lobby::MessageKind kind, const std::string& text);
    void _showWaiting();
    void _closeWaiting();
    void _tellFailure();
    void _tell(const std::string& key, const std::string& detail = "");
    // The text of key with the name in place of its "%".
    std::string _named(const std::string& key, const std::string& name) const;
    void _showOpponent();
    void _closeOpponent();
    void _cancel();
    std::string _inviter() const;
    // The game's battle is running (its first update went out): the opponent dialog has done its job.
    void _battleStarted();

    DialogOverlay& _dialogs;
    HostEventSink _sink;
    TextLookup _text;
    // Who sent the last invitation. The link's network thread reports it, until the link's
    // destructor joins that thread: so these are declared before the link and outlive it.
    mutable std::mutex _inviterMutex;
    std::string _lastInviter;
    LobbyMultiplayerLink _link;
    std::string _lobbyHost;
    int _lobbyPort;
    bool _following = false;
    Step _step = Step::NONE;
    bool _openInvitations = false;
    int _level = 0;
    int _waitingDialog = 0;
    int _opponentDialog = 0;
    std::string _shownCode;
    // The player invited by name, while waiting for the answer; else empty.
    std::string _invitee;
};
