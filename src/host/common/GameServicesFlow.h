// GameServicesFlow: sign-in, leaderboard, achievements and saved games, on the match service or on this
// computer.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/DialogOverlay.h"
#include "host/common/HostEvents.h"
#include "host/common/LobbyConnection.h"
#include "host/common/LocalGameServices.h"
#include "host/common/OnlineServicesLink.h"
#include "host/common/ServiceAccount.h"
#include "host/common/ServicesOutbox.h"

// Signing in makes an account on the service (named as the player is in the lobby) or joins one
// with a code another device showed ("Link another device"); signing out forgets this device's
// secret only. Everything the game reports goes to the outbox first and from there to the service
// whenever the game asks for its login state (each visit to the shop) or saves a game, so what was
// recorded offline is sent once the service is back. Meanwhile the local stand-ins keep recording,
// and the player is told the service cannot be reached. Saved games on the service are the last
// three; one that is loaded reaches the game as "loadedSnapshot", whose signature check decides.
// The local stand-ins record scores and achievements as every host's do (the host passes them on);
// the flow signs them in and out with the account.
class GameServicesFlow {
public:
    using TextLookup = std::function<std::string(const std::string& key)>;
    // Sends the login state (the host's own reply, which also lets the lobby know the player).
    using ReportState = std::function<void()>;

    // Where the services are and what this device is called there.
    struct Service {
        std::string host;
        int port = 0;
        // The host's kind of connection (it carries the link's batches).
        LobbyConnector connector;
        // How the saved games list names this device.
        std::string device;
    };

    GameServicesFlow(DialogOverlay& dialogs, HostEventSink sink, TextLookup text, LocalGameServices& local,
                     std::string playerName, const Service& service, ReportState reportState);

    bool isSignedIn();
    // Who is signed in: the account's name, or the player's name for the stand-ins on this computer;
    // empty while signed out.
    std::string signedInName();
    // Sends what waits in the outbox (when nothing is under way).
    void sync();

    void login();
    void logout();
    void uploadScore(int score);
    void uploadAchievement(const std::string& id, int value);
    void wonBattle();
    void showLeaderboard();
    void showAchievements();
    void showSnapshots(int maxLevel, const std::string& storeText);

    // A device name as the service takes it (cut short; "device" for one it would refuse).
    static std::string serviceDeviceName(std::string device);

private:
    using Answers = std::vector<OnlineServicesLink::Answer>;
    std::optional<OnlineServicesLink::Credentials> _credentials() const;
    void _askHowToSignIn();
    void _createAccount();
    void _askForCode();
    void _useCode(const std::string& code);
    void _signedIn(const OnlineServicesLink::Answer& answer, bool created);
    void _showLinkCode();
    void _offline();
    void _tell(const std::string& key, const std::string& detail = "");
    void _busy(bool busy);
    void _listSnapshots(int maxLevel, std::string storeText);
    void _saveSnapshot(int maxLevel, const std::string& storeText);
    void _loadSnapshot(const std::string& id);
    void _showLocalSnapshots(int maxLevel, const std::string& storeText);
    void _sendAchievements(const std::map<std::string, int>& values, bool offline);
    void _sendLeaderboard(const std::string& rows, const std::string& ownRank, bool offline);
    // A batch signed in with this device's account; a refused secret signs the device out.
    void _run(std::vector<OnlineServicesLink::Request> requests, std::function<void(const Answers&)> done);

    DialogOverlay& _dialogs;
    HostEventSink _sink;
    TextLookup _text;
    LocalGameServices& _local;
    std::string _playerName;
    std::string _device;
    OnlineServicesLink _link;
    ReportState _reportState;
    ServicesOutbox _outbox;
    std::optional<ServiceAccount::Keys> _account;
    bool _accountLoaded = false;
    bool _syncing = false;
    bool _syncAgain = false;
    std::chrono::steady_clock::time_point _lastBattle = std::chrono::steady_clock::now();
};
