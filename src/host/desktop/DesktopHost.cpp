// DesktopHost: what the phone platform does for the game, done on a Linux desktop.
#include "host/desktop/DesktopHost.h"

#include <unistd.h>

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/base/Log.h"
#include "host/common/HostAddress.h"
#include "host/desktop/BrowserLauncher.h"
#include "host/desktop/EnetLobbyConnection.h"
#include "host/desktop/LinkSettings.h"

namespace {

// Names the watcher's callback for _watchLink and shutdown, which must use the same key to remove
// it.
constexpr const char* WATCH_KEY = "hostMultiplayerWatch";

}  // namespace

// The base class is built first, so it reads the player's name before the options are moved into
// _options; after that only _options may be used. An empty runner is replaced by
// BrowserLauncher::spawn, so _runner can be called without a check.
DesktopHost::DesktopHost(HostOptions options, HostEventSink sink, CommandRunner runner)
    : DialogHost(options.playerName, std::move(sink)),
      _options(std::move(options)),
      _runner(runner ? std::move(runner) : CommandRunner(BrowserLauncher::spawn)),
      _link(_sink, _options.playerName) {
    // Without a lobby host _lobby stays null, which is why its users test it first.
    if (!_options.lobbyHost.empty()) {
        const std::string name =
            LobbyMatchFlow::onlineName(_options.playerName, HostOptions::DEFAULT_PLAYER_NAME);
        _lobby = std::make_unique<LobbyMatchFlow>(
            _dialogs, _sink, [this](const std::string& key) { return _text(key); }, name, _options.lobbyHost,
            _options.lobbyPort, desktop::EnetLobbyConnection::connector());
        _useOnlineServices(name, {_options.lobbyHost, _options.lobbyPort,
                                  desktop::EnetLobbyConnection::connector(), _computerName()});
    }
}

DesktopHost::~DesktopHost() {
    shutdown();
}

// Runs again from the destructor even when it was called before, so each step must bear repeating;
// _watching keeps the callback from being removed twice. The link and the lobby end before the
// base class shuts down, as both can still concern its dialogs.
void DesktopHost::shutdown() {
    _link.stop("");
    if (_lobby) _lobby->shutdown();
    if (_watching) {
        engine::Director::getInstance()->getScheduler()->unschedule(WATCH_KEY, this);
        _watching = false;
    }
    DialogHost::shutdown();
}

void DesktopHost::_signedIn() {
    _goOnline();
}

std::string DesktopHost::_computerName() {
    // The zeroed buffer and the length of one less keep the name terminated even when a long one
    // is cut off, which gethostname does not promise.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "desktop";
}

void DesktopHost::openStorePage() {
    // The game's own page stands in for a store's rating page; it goes through the same checks.
    openUrl(_options.storePage);
}

bool DesktopHost::confirmQuit() {
    // Still answers true while the question is open. Both buttons clear the flag, so the question
    // can be asked again after a cancel.
    if (_quitAsked) return true;
    _quitAsked = true;
    HostDialog dialog;
    dialog.text = _text("host_quit_question");
    dialog.buttons.push_back({_text("host_quit"), [this](const std::string&) {
                                  _quitAsked = false;
                                  engine::Director::getInstance()->end();
                              }});
    dialog.buttons.push_back({_text("host_cancel"), [this](const std::string&) { _quitAsked = false; }});
    // An index into buttons, so it must follow any change in their order: 0 quits, 1 cancels.
    dialog.cancelButton = 1;
    _dialogs.show(std::move(dialog));
    return true;
}

void DesktopHost::openUrl(const std::string& address) {
    // An empty command means the address was refused. It then gets a second chance as one of the
    // game's own texts, and only if that fails too is the request dropped with a log line, which
    // leaves the address out.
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

void DesktopHost::_goOnline() {
    if (_lobby) _lobby->goOnline();
}

// Chooses one of four ways: the lobby, waiting for a peer, calling the configured peer, or asking
// the player for an address. The level and the invitations matter to the lobby alone; the direct
// link only logs them.
void DesktopHost::connectMp(bool openInvitations, int maxLevel) {
    engine::log("DesktopHost: two-player connection (invitations %d, level %d)", openInvitations, maxLevel);
    // A lobby is for online play; the direct link's options still choose a machine on the LAN.
    if (_lobby && !_options.mpListen && _options.mpHost.empty()) {
        _goOnline();
        _lobby->connect(openInvitations, maxLevel);
        return;
    }
    // Guards the direct link only; the lobby's flow has returned by now.
    if (_link.getState() != desktop::EnetMultiplayerLink::State::IDLE) {
        engine::log("DesktopHost: a two-player connection is already being made");
        return;
    }
    // Listening wins when a peer's host is configured as well.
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
    // Cancelling must answer the game too, since no link has been started that could report an
    // outcome.
    dialog.buttons.push_back(
        {_text("host_cancel"), [this](const std::string&) { _send("mpConnected", "cancelled"); }});
    dialog.cancelButton = 1;
    _dialogs.show(std::move(dialog));
}

// An empty or blank field listens on the configured port. Otherwise the text is parsed, with that
// same port handed along for an address that names none.
void DesktopHost::_connectToTypedAddress(const std::string& field) {
    const std::string address = _trimmed(field);
    if (address.empty()) {
        _startLink("", _options.mpPort, true);
        return;
    }
    std::string host;
    int port = 0;
    if (!parseHostAddress(address, _options.mpPort, host, port)) {
        showMessage(_text("host_multiplayer_address") + ": " + address + "?");
        // Parsing failed before the link was involved, so the failure is reported from here.
        _send("mpConnected", "failure");
        return;
    }
    _startLink(host, port, false);
}

// Starts the link, then shows a dialog that can be cancelled while _watchLink waits for the
// outcome. The peer's host is used only when not listening.
void DesktopHost::_startLink(const std::string& peerHost, int port, bool listen) {
    const bool started = listen ? _link.listen(port) : _link.connect(peerHost, port);
    if (!started) return;  // the link has reported the failure
    HostDialog dialog;
    dialog.title = _text("host_multiplayer_title");
    // A listener sees the link's own local port, which the other player needs; a caller sees the
    // target, such as "pc:7000" for host "pc" and port 7000.
    dialog.text =
        _text("host_multiplayer_waiting") + "\n" +
        (listen ? "UDP " + std::to_string(_link.getLocalPort()) : peerHost + ":" + std::to_string(port));
    dialog.buttons.push_back({_text("host_cancel"), [this](const std::string&) {
                                  // Cleared before the link stops, so the watcher, finding the
                                  // link idle, does not tell the player that a connection was lost
                                  // when they cancelled it themselves.
                                  _waitingDialog = 0;
                                  _link.stop("cancelled");
                              }});
    dialog.defaultButton = -1;
    dialog.cancelButton = 0;
    _waitingDialog = _dialogs.show(std::move(dialog));
    _watchLink();
}

// Polls the link each frame until it leaves WAITING, then removes itself. If the player cancels
// and starts again before the next frame, the watcher still in place follows the new attempt, so
// no second one is scheduled.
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
                // IDLE means the attempt ended without a connection; any other state closes the
                // dialog silently.
                if (state == desktop::EnetMultiplayerLink::State::IDLE)
                    showMessage(_text("system_multiplayer_connection_lost"));
            }
            _waitingDialog = 0;
            _watching = false;
            engine::Director::getInstance()->getScheduler()->unschedule(WATCH_KEY, this);
        },
        this, 0.0f, false, WATCH_KEY);
}

// Ends both kinds of connection, without asking which one connectMp had chosen.
void DesktopHost::disconnectMp() {
    _link.stop("disconnected");
    if (_lobby) _lobby->disconnect();
}

void DesktopHost::sendMpMessageWithData(const std::string& name, const std::string& payload) {
    std::vector<uint8_t> data;
    // A payload that cannot be turned into bytes is dropped here, and nothing is sent.
    if (!_payloadBytes(name, payload, data)) return;
    // The lobby is tried first. The direct link gets the message when there is no lobby or its
    // send returns false.
    if (!(_lobby && _lobby->send(name, data))) _link.send(name, data);
}
