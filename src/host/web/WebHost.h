// WebHost: what the phone platform does for the game, done in a browser.
#pragma once

#include <memory>
#include <string>

#include "host/common/DialogHost.h"
#include "host/common/LobbyMatchFlow.h"

// The dialogs and local services of every host; links open in a new tab; a dialog's text field
// gets a real text box of the page over it, so a phone shows its keyboard; the store folder is
// copied to IndexedDB after every write. Two players meet through the lobby the page names, over a
// WebSocket (a browser has no UDP, so there is no direct link); signed in, the player is online
// and can be invited. The game services go to the same lobby, over WebSockets too.
class WebHost : public DialogHost {
public:
    static constexpr const char* DEFAULT_PLAYER_NAME = "Player";
    static constexpr const char* STORE_PAGE = "https://www.vorn-games.example/pyravel/";
    // How the saved games list names a game saved in a browser.
    static constexpr const char* DEVICE_NAME = "browser";

    explicit WebHost(HostEventSink sink = nullptr);
    ~WebHost() override;

    // Starts following the dialogs (after the engine is up).
    void start();
    void shutdown() override;

    // From the page's text box: its whole text, or Enter.
    void textBoxChanged(const std::string& text);
    void textBoxSubmitted();

    void openStorePage() override;
    void openUrl(const std::string& address) override;
    void connectMp(bool openInvitations, int maxLevel) override;
    void disconnectMp() override;
    void sendMpMessageWithData(const std::string& name, const std::string& payload) override;

    // The lobby's flow when the page names a lobby, else null.
    LobbyMatchFlow* getLobby() { return _lobby.get(); }

protected:
    void _signedIn() override;

private:
    // Shows, moves or hides the page's text box as the dialogs come and go.
    void _followTextField();

    std::unique_ptr<LobbyMatchFlow> _lobby;
    bool _following = false;
    int _textBoxDialog = 0;
};
