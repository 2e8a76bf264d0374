// WebHost: dialogs, links, the page's text box and two-player games through the page's lobby.
#include "host/web/WebHost.h"

#include <emscripten.h>

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/base/Log.h"
#include "host/common/HostAddress.h"
#include "host/common/WebAddress.h"
#include "host/web/BrowserPage.h"
#include "host/web/PageGeometry.h"
#include "host/web/WebSocketLobbyConnection.h"

namespace {

// Joins the page to the shared dialog code. The exported C functions reach the host through
// _running and put the page's edits into _dialogs, while a scheduled check mirrors the active
// dialog field into the page's text box. Two-player calls go to _lobby, which stays null unless
// the constructor reads a usable HOST:PORT, so those methods test it first. start() needs the
// engine's scheduler; shutdown() undoes it.
constexpr const char* FOLLOW_KEY = "webHostFollowTextField";
WebHost* _running = nullptr;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_text_box_changed(const char* text) {
    if (_running) _running->textBoxChanged(text);
}

EMSCRIPTEN_KEEPALIVE void web_text_box_submitted() {
    if (_running) _running->textBoxSubmitted();
}

}  // extern "C"

WebHost::WebHost(HostEventSink sink) : DialogHost(DEFAULT_PLAYER_NAME, std::move(sink)) {
    _running = this;
    const std::string setting = BrowserPage::lobby();
    std::string host;
    int port = 0;
    if (setting.empty()) return;
    // The lobby's WebSocket port has no default: the page says it.
    if (!parseHostAddress(setting, 0, host, port) || port == 0) {
        engine::log("WebHost: the page's lobby setting is not HOST:PORT");
        return;
    }
    const std::string name = LobbyMatchFlow::onlineName(DEFAULT_PLAYER_NAME, DEFAULT_PLAYER_NAME);
    // The flow is given the base's _dialogs and _sink; _lobby belongs to the derived class, so it
    // is destroyed before them.
    _lobby = std::make_unique<LobbyMatchFlow>(
        _dialogs, _sink, [this](const std::string& key) { return _text(key); }, name, host, port,
        WebSocketLobbyConnection::connector());
    _useOnlineServices(name, {host, port, WebSocketLobbyConnection::connector(), DEVICE_NAME});
}

WebHost::~WebHost() {
    shutdown();
    // A newer WebHost may have taken _running over; clearing it then would cut that one off from
    // the page.
    if (_running == this) _running = nullptr;
}

void WebHost::start() {
    if (_following) return;
    _following = true;
    engine::Director::getInstance()->getScheduler()->schedule([this](float) { _followTextField(); }, this,
                                                              0.0f, false, FOLLOW_KEY);
}

void WebHost::shutdown() {
    if (_following) {
        // The scheduled callback captures this, so it has to go before the host does, under the
        // same key and target as in start().
        engine::Director::getInstance()->getScheduler()->unschedule(FOLLOW_KEY, this);
        _following = false;
    }
    if (_textBoxDialog) BrowserPage::hideTextBox();
    _textBoxDialog = 0;
    if (_lobby) _lobby->shutdown();
    DialogHost::shutdown();
}

void WebHost::_followTextField() {
    const int shown = _dialogs.isTextInputActive() ? _dialogs.currentId() : 0;
    // Acts on a change of id only, with 0 for no field: ids 0, 7, 7, 0 give one show and one hide,
    // and 7 then 8 shows again without a hide.
    if (shown == _textBoxDialog) return;
    _textBoxDialog = shown;
    if (!shown) {
        BrowserPage::hideTextBox();
        return;
    }
    BrowserPage::showTextBox(toPage(_dialogs.fieldBounds()), _dialogs.fieldText(),
                             static_cast<int>(DialogOverlay::MAX_FIELD_LENGTH));
}

void WebHost::textBoxChanged(const std::string& text) {
    _dialogs.replaceFieldText(text);
}

void WebHost::textBoxSubmitted() {
    const HostDialog* dialog = _dialogs.current();
    // Enter may come when no field is up. A negative defaultButton has to stop here, as the cast
    // to size_t would make -1 a huge index.
    if (!dialog || !dialog->hasField || dialog->defaultButton < 0) return;
    _dialogs.press(static_cast<size_t>(dialog->defaultButton));
}

void WebHost::openStorePage() {
    openUrl(STORE_PAGE);
}

void WebHost::openUrl(const std::string& address) {
    if (!isWebAddress(address)) {
        engine::log("WebHost: refused to open a non-web address");
        return;
    }
    BrowserPage::openInNewTab(address);
}

void WebHost::_signedIn() {
    // Online while signed in: an invitation can then reach the player.
    if (_lobby) _lobby->goOnline();
}

void WebHost::connectMp(bool openInvitations, int maxLevel) {
    if (_lobby) {
        _lobby->connect(openInvitations, maxLevel);
        return;
    }
    // Without a lobby the game still gets an answer to its request: the player sees a message and
    // the sink gets the failure.
    engine::log("WebHost: no two-player connection: the page names no lobby");
    showMessage(_text("system_multiplayer_connection_lost"));
    _send("mpConnected", "failure");
}

void WebHost::disconnectMp() {
    if (_lobby) _lobby->disconnect();
}

void WebHost::sendMpMessageWithData(const std::string& name, const std::string& payload) {
    std::vector<uint8_t> data;
    if (!_payloadBytes(name, payload, data)) return;
    // A null lobby and a send the flow turns down end alike: the message is logged and not kept
    // for later.
    if (!(_lobby && _lobby->send(name, data)))
        engine::log("WebHost: message %s without a connection not sent", name.c_str());
}
