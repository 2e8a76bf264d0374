// DesktopHost: what the phone platform does for the game, done on a Linux desktop.
#include "host/desktop/DesktopHost.h"

#include <cctype>

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/base/Log.h"
#include "engine/base/RandomHelper.h"
#include "host/desktop/BrowserLauncher.h"
#include "host/desktop/LinkSettings.h"
#include "platform/NativeEntryPoints.h"
#include "util/Base64.h"

namespace {

constexpr const char* WATCH_KEY = "hostMultiplayerWatch";
constexpr const char* LOBBY_KEY = "hostLobbyFollow";
constexpr const char* SAVE_SERVICES_KEY = "hostSaveGameServices";
constexpr const char* STORAGE_CORRUPTION_TAG = "storageCorruption";
constexpr const char* BATTLE_UPDATE_MESSAGE = "battleUpdate";

// "requestSuccess" -> "request_success", the shape of the locale keys.
std::string _snakeCase(const std::string& word) {
    std::string key;
    for (const char c : word) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            key += '_';
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            key += c;
        }
    }
    return key;
}

std::string _trimmed(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace

DesktopHost::DesktopHost(HostOptions options, HostEventSink sink, CommandRunner runner)
    : _options(std::move(options)),
      _sink(sink ? std::move(sink) : HostEventSink(nativeReceiveEvent)),
      _runner(runner ? std::move(runner) : CommandRunner(BrowserLauncher::spawn)),
      _videoAd(_dialogs, _sink, [this](const std::string& key) { return _text(key); }),
      _link(_sink, _options.playerName) {
    // The lobby serves one player of a name at a time: a player who kept the default name gets a
    // number to go with it, so that two such players can both play online.
    std::string name = _options.playerName;
    if (!_options.lobbyHost.empty() && name == HostOptions::DEFAULT_PLAYER_NAME)
        name += " " + std::to_string(engine::RandomHelper::randomInt(1000, 9999));
    _servicesFlow = std::make_unique<GameServicesFlow>(
        _dialogs, _sink, [this](const std::string& key) { return _text(key); }, _services, name,
        _options.lobbyHost, _options.lobbyPort, [this] { _sendLoginState(); });
    if (!_options.lobbyHost.empty()) {
        _lobby = std::make_unique<LobbyMatchFlow>(
            _dialogs, _sink, [this](const std::string& key) { return _text(key); }, name, _options.lobbyHost,
            _options.lobbyPort);
    }
}

DesktopHost::~DesktopHost() {
    shutdown();
}

void DesktopHost::shutdown() {
    _link.stop("");
    if (_lobby) _lobby->getLink().stop();
    if (_followingLobby) {
        engine::Director::getInstance()->getScheduler()->unschedule(LOBBY_KEY, this);
        _followingLobby = false;
    }
    if (_watching) {
        engine::Director::getInstance()->getScheduler()->unschedule(WATCH_KEY, this);
        _watching = false;
    }
    _services.save();
    if (_savingServices) {
        engine::Director::getInstance()->getScheduler()->unschedule(SAVE_SERVICES_KEY, this);
        _savingServices = false;
    }
    _videoAd.detach();
    _dialogs.detach();
}

std::string DesktopHost::_text(const std::string& key) const {
    return nativeGetLocaleString(key);
}

void DesktopHost::_send(const std::string& name, const std::string& a1, const std::string& a2) {
    _sink(name, a1, a2, "");
}

void DesktopHost::showMessage(const std::string& text) {
    HostDialog dialog;
    dialog.text = text;
    dialog.buttons.push_back({_text("host_ok"), nullptr});
    dialog.cancelButton = 0;
    _dialogs.show(std::move(dialog));
}

bool DesktopHost::confirmQuit() {
    if (_quitAsked) return true;
    _quitAsked = true;
    HostDialog dialog;
    dialog.text = _text("host_quit_question");
    dialog.buttons.push_back({_text("host_quit"), [this](const std::string&) {
                                  _quitAsked = false;
                                  engine::Director::getInstance()->end();
                              }});
    dialog.buttons.push_back({_text("host_cancel"), [this](const std::string&) { _quitAsked = false; }});
    dialog.cancelButton = 1;
    _dialogs.show(std::move(dialog));
    return true;
}

void DesktopHost::setLoadingAnimationVisible(bool visible, int kind) {
    if (visible) {
        _loadingKinds.insert(kind);
    } else {
        _loadingKinds.erase(kind);
    }
    _dialogs.setIndicator(_loadingKinds.empty() ? "" : _text("host_please_wait"));
}

void DesktopHost::openStorePage() {
    // The game's own page stands in for a store's rating page; it goes through the same checks.
    openUrl(_options.storePage);
}

void DesktopHost::openUrl(const std::string& address) {
    std::vector<std::string> command = BrowserLauncher::commandFor(address);
    // The game's own texts open from its installed files.
    if (command.empty() && LinkSettings::isShippedText(address, _options.resourceRoot))
        command = {BrowserLauncher::OPENER, address};
    if (command.empty()) {
        engine::log("DesktopHost: refused to open a non-web address");
        return;
    }
    if (!_runner(command)) engine::log("DesktopHost: could not start the browser");
}

void DesktopHost::requestKeyboardInput(const std::string& tag) {
    HostDialog dialog;
    dialog.hasField = true;
    if (tag == STORAGE_CORRUPTION_TAG) {
        dialog.title = _text("host_storage_corruption_title");
        dialog.text = _text("host_storage_corruption_text") + "\n\n" + _text("host_storage_corruption_email");
        dialog.buttons.push_back({_text("host_send"), [this, tag](const std::string& field) {
                                      const std::string address = _trimmed(field);
                                      // Nothing typed: ask again rather than send an empty address.
                                      if (address.empty()) {
                                          requestKeyboardInput(tag);
                                      } else {
                                          _send("keyboardInput", tag, address);
                                      }
                                  }});
        dialog.buttons.push_back({_text("host_reset"), [this, tag](const std::string&) {
                                      _send("keyboardInput", tag, "__reset");
                                  }});
    } else {
        dialog.buttons.push_back({_text("host_ok"), [this, tag](const std::string& field) {
                                      _send("keyboardInput", tag, field);
                                  }});
    }
    dialog.buttons.push_back(
        {_text("host_cancel"), [this, tag](const std::string&) { _send("keyboardInput", tag, "__cancel"); }});
    dialog.cancelButton = static_cast<int>(dialog.buttons.size()) - 1;
    _dialogs.show(std::move(dialog));
}

void DesktopHost::showStorageCorruptionSupportFeedback(const std::string& word) {
    HostDialog dialog;
    dialog.title = _text("host_storage_corruption_title");
    dialog.text = _text("host_feedback_" + _snakeCase(word));
    dialog.buttons.push_back(
        {_text("host_ok"), [this](const std::string&) { _send("storageCorruptionSupportFeedback"); }});
    dialog.cancelButton = 0;
    _dialogs.show(std::move(dialog));
}

void DesktopHost::playVideoAd(bool withSound) {
    engine::log("DesktopHost: reward video stand-in (%s sound)", withSound ? "with" : "without");
    _videoAd.play();
}

void DesktopHost::initTuneTracker(const std::string& userId, bool returningPlayer) {
    engine::log("Tracker: session of user %s (%s player)", userId.c_str(),
                returningPlayer ? "returning" : "new");
}

void DesktopHost::trackTuneLevelAchievedEvent(int level) {
    engine::log("Tracker: level %d reached", level);
    // The tracker hears of every won level: the game services count the battles won.
    _servicesFlow->wonBattle();
}

void DesktopHost::_sendLoginState() {
    const bool signedIn = _servicesFlow->isSignedIn();
    _send("receivedGameServicesLoginState",
          signedIn ? LocalGameServices::SIGNED_IN : LocalGameServices::SIGNED_OUT);
    // Signed in, the player can be invited: the lobby must know the player is there.
    if (signedIn) _goOnline();
}

void DesktopHost::requestGameServicesLoginState() {
    // The shop asks at every visit: a good moment to send what the last battle recorded.
    _servicesFlow->sync();
    _sendLoginState();
}

void DesktopHost::loginToGameServices() {
    _servicesFlow->login();
}

void DesktopHost::logoutOfGameServices() {
    _servicesFlow->logout();
}

void DesktopHost::showLeaderboard() {
    _servicesFlow->showLeaderboard();
}

void DesktopHost::showAchievements() {
    _servicesFlow->showAchievements();
}

void DesktopHost::uploadScore(int score) {
    _servicesFlow->uploadScore(score);
    _saveServicesLater();
}

void DesktopHost::uploadAchievement(const std::string& id, int value) {
    _servicesFlow->uploadAchievement(id, value);
    _saveServicesLater();
}

void DesktopHost::_saveServicesLater() {
    if (!_services.hasUnsavedChanges() || _savingServices) return;
    _savingServices = true;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    scheduler->schedule(
        [this, scheduler, scene](float) {
            // A scene change is a natural moment to save: the battle that reported is over.
            if (engine::Director::getInstance()->getRunningScene() != scene) {
                _services.save();
            } else {
                _services.saveIfDue();
            }
            if (_services.hasUnsavedChanges()) return;
            _savingServices = false;
            scheduler->unschedule(SAVE_SERVICES_KEY, this);
        },
        this, 0.0f, false, SAVE_SERVICES_KEY);
}

void DesktopHost::showSnapshots(int maxLevel, const std::string& storeText) {
    _servicesFlow->showSnapshots(maxLevel, storeText);
}

void DesktopHost::_goOnline() {
    if (!_lobby) return;
    _lobby->goOnline();
    if (_followingLobby) return;
    _followingLobby = true;
    engine::Director::getInstance()->getScheduler()->schedule([this](float) { _lobby->update(); }, this, 0.0f,
                                                              false, LOBBY_KEY);
}

void DesktopHost::connectMp(bool openInvitations, int maxLevel) {
    engine::log("DesktopHost: two-player connection (invitations %d, level %d)", openInvitations, maxLevel);
    // A lobby is for online play; the direct link's options still choose a machine on the LAN.
    if (_lobby && !_options.mpListen && _options.mpHost.empty()) {
        _goOnline();
        _lobby->connect(openInvitations, maxLevel);
        return;
    }
    if (_link.getState() != desktop::EnetMultiplayerLink::State::IDLE) {
        engine::log("DesktopHost: a two-player connection is already being made");
        return;
    }
    if (_options.mpListen) {
        _startLink("", _options.mpPort, true);
    } else if (!_options.mpHost.empty()) {
        _startLink(_options.mpHost, _options.mpPort, false);
    } else {
        _askForPeerAddress();
    }
}

void DesktopHost::_askForPeerAddress() {
    HostDialog dialog;
    dialog.title = _text("host_multiplayer_title");
    // An empty address waits for the other player, who then types this machine's address.
    dialog.text = _text("host_multiplayer_address");
    dialog.hasField = true;
    dialog.buttons.push_back(
        {_text("host_ok"), [this](const std::string& field) { _connectToTypedAddress(field); }});
    dialog.buttons.push_back(
        {_text("host_cancel"), [this](const std::string&) { _send("mpConnected", "cancelled"); }});
    dialog.cancelButton = 1;
    _dialogs.show(std::move(dialog));
}

void DesktopHost::_connectToTypedAddress(const std::string& field) {
    const std::string address = _trimmed(field);
    if (address.empty()) {
        _startLink("", _options.mpPort, true);
        return;
    }
    std::string host;
    int port = 0;
    if (!HostOptions::parseAddress(address, _options.mpPort, host, port)) {
        showMessage(_text("host_multiplayer_address") + ": " + address + "?");
        _send("mpConnected", "failure");
        return;
    }
    _startLink(host, port, false);
}

void DesktopHost::_startLink(const std::string& peerHost, int port, bool listen) {
    const bool started = listen ? _link.listen(port) : _link.connect(peerHost, port);
    if (!started) return;  // the link has reported the failure
    HostDialog dialog;
    dialog.title = _text("host_multiplayer_title");
    dialog.text =
        _text("host_multiplayer_waiting") + "\n" +
        (listen ? "UDP " + std::to_string(_link.getLocalPort()) : peerHost + ":" + std::to_string(port));
    dialog.buttons.push_back({_text("host_cancel"), [this](const std::string&) {
                                  _waitingDialog = 0;
                                  _link.stop("cancelled");
                              }});
    dialog.defaultButton = -1;
    dialog.cancelButton = 0;
    _waitingDialog = _dialogs.show(std::move(dialog));
    _watchLink();
}

void DesktopHost::_watchLink() {
    if (_watching) return;
    _watching = true;
    engine::Director::getInstance()->getScheduler()->schedule(
        [this](float) {
            const desktop::EnetMultiplayerLink::State state = _link.getState();
            if (state == desktop::EnetMultiplayerLink::State::WAITING) return;
            // Connected or given up: the waiting dialog has done its job. The game says nothing
            // about a connection that never came about, so the host does.
            if (_waitingDialog) {
                _dialogs.close(_waitingDialog);
                if (state == desktop::EnetMultiplayerLink::State::IDLE)
                    showMessage(_text("system_multiplayer_connection_lost"));
            }
            _waitingDialog = 0;
            _watching = false;
            engine::Director::getInstance()->getScheduler()->unschedule(WATCH_KEY, this);
        },
        this, 0.0f, false, WATCH_KEY);
}

void DesktopHost::disconnectMp() {
    _link.stop("disconnected");
    if (_lobby) _lobby->disconnect();
}

void DesktopHost::sendMpMessageWithData(const std::string& name, const std::string& payload) {
    std::string bytes;
    if (!Base64::decode(payload, bytes)) {
        engine::log("DesktopHost: message %s with a malformed payload not sent", name.c_str());
        return;
    }
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    // The first update goes out once this side's battle runs, which is when both were ready.
    if (_lobby && name == BATTLE_UPDATE_MESSAGE) _lobby->onBattleStarted();
    if (!(_lobby && _lobby->send(name, data))) _link.send(name, data);
}
