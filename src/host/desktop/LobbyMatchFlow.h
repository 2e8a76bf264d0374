// LobbyMatchFlow: the panel's two-player entries played through the lobby, with the host's dialogs.
#pragma once

#include <functional>
#include <string>

#include "host/common/DialogOverlay.h"
#include "host/common/HostEvents.h"
#include "host/desktop/LobbyMultiplayerLink.h"

// "multiplayer" asks how to play (quick match, or with a friend: a private room, a friend's code,
// an invitation by name); "mp_invitations" accepts the oldest invitation. While the lobby searches or a room
// waits, a dialog says so (with the code to share) and can cancel; an opponent found, an unreachable lobby
// and a refused request are told in a message. The game hears what the phone's services would tell it:
// "mpConnected" with "success", "failure", "cancelled" or "disconnected".
class LobbyMatchFlow {
public:
    using TextLookup = std::function<std::string(const std::string& key)>;

    LobbyMatchFlow(DialogOverlay& dialogs, HostEventSink sink, TextLookup text, std::string playerName,
                   std::string lobbyHost, int lobbyPort);

    // Connects to the lobby so that invitations can arrive; harmless when connected already.
    void goOnline();
    void connect(bool openInvitations, int level);
    void disconnect();
    bool send(const std::string& name, const std::vector<uint8_t>& payload);
    // Once a frame: moves the dialogs along with the link.
    void update();

    desktop::LobbyMultiplayerLink& getLink() { return _link; }

private:
    enum class Step { NONE, CONNECTING, CHOOSING, WAITING };

    // Quick match, or with a friend: a new room, a friend's code or an invitation by name.
    void _choose();
    void _chooseFriendly();
    void _ask(lobby::MessageKind kind, const std::string& promptKey);
    void _request(lobby::MessageKind kind, const std::string& text);
    void _showWaiting();
    void _closeWaiting();
    void _tellFailure();
    void _tell(const std::string& key, const std::string& detail = "");
    void _cancel();

    DialogOverlay& _dialogs;
    HostEventSink _sink;
    TextLookup _text;
    desktop::LobbyMultiplayerLink _link;
    std::string _lobbyHost;
    int _lobbyPort;
    Step _step = Step::NONE;
    bool _openInvitations = false;
    int _level = 0;
    int _waitingDialog = 0;
    std::string _shownCode;
};
