// WebHost: dialogs, links, the page's text box and the browser's limits on two-player games.
#include "host/web/WebHost.h"

#include <emscripten.h>

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/base/Log.h"
#include "host/common/WebAddress.h"
#include "host/web/BrowserPage.h"
#include "host/web/PageGeometry.h"

namespace {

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
}

WebHost::~WebHost() {
    shutdown();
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
        engine::Director::getInstance()->getScheduler()->unschedule(FOLLOW_KEY, this);
        _following = false;
    }
    if (_textBoxDialog) BrowserPage::hideTextBox();
    _textBoxDialog = 0;
    DialogHost::shutdown();
}

void WebHost::_followTextField() {
    const int shown = _dialogs.isTextInputActive() ? _dialogs.currentId() : 0;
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

void WebHost::connectMp(bool, int) {
    engine::log("WebHost: no two-player connection in a browser without a lobby");
    showMessage(_text("system_multiplayer_connection_lost"));
    _send("mpConnected", "failure");
}

void WebHost::disconnectMp() {}

void WebHost::sendMpMessageWithData(const std::string& name, const std::string&) {
    engine::log("WebHost: message %s without a connection not sent", name.c_str());
}
