// DialogHost: messages, keyboard input, the support flow, the video stand-in and game services.
#include "host/common/DialogHost.h"

#include <cctype>

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/base/Log.h"
#include "host/common/LocalSnapshotsDialog.h"
#include "platform/NativeEntryPoints.h"
#include "scenes/shop/AchievementsPopup.h"
#include "scenes/shop/LeaderboardPopup.h"
#include "util/Base64.h"

namespace {

// Turns the game's host calls into dialogs and log lines, and answers through _sink with named
// events. Calls for game services take one of two routes: once _useOnlineServices has created
// _servicesFlow they are passed to it, otherwise the local _services handle them and
// _sendLoginState reports the outcome. Scores and achievements are recorded locally on both routes
// and written by a single scheduled callback. That callback and the dialogs hold on to the engine,
// so shutdown has to run while the Director still exists.
constexpr const char* SAVE_SERVICES_KEY = "hostSaveGameServices";
constexpr const char* STORAGE_CORRUPTION_TAG = "storageCorruption";

// "requestSuccess" -> "request_success", the shape of the locale keys.
std::string _snakeCase(const std::string& word) {
    std::string key;
    for (const char c : word) {
        // The cast matters for bytes of 128 and above: where char is signed they are negative,
        // which isupper and tolower do not accept.
        if (std::isupper(static_cast<unsigned char>(c))) {
            key += '_';
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            key += c;
        }
    }
    return key;
}

}  // namespace

// An empty sink falls back to nativeReceiveEvent, so the other methods can call _sink without
// checking it. _videoAd is built from _dialogs and _sink, which are declared before it and
// therefore already exist.
DialogHost::DialogHost(std::string playerName, HostEventSink sink)
    : _sink(sink ? std::move(sink) : HostEventSink(nativeReceiveEvent)),
      _playerName(std::move(playerName)),
      _videoAd(_dialogs, _sink, [this](const std::string& key) { return _text(key); }) {}

// The derived part is gone by now, so an override of shutdown is not reached from here. After an
// earlier shutdown the flow is already null and the save callback is not unscheduled twice.
DialogHost::~DialogHost() {
    DialogHost::shutdown();
}

void DialogHost::shutdown() {
    // Its connection ends while the engine still takes what it reports.
    _servicesFlow.reset();
    // Written at once, since the scheduled save that may be pending is cancelled next.
    _services.save();
    // The scheduled callback captures this, so it must not outlive the host.
    if (_savingServices) {
        engine::Director::getInstance()->getScheduler()->unschedule(SAVE_SERVICES_KEY, this);
        _savingServices = false;
    }
    _videoAd.detach();
    _dialogs.detach();
}

void DialogHost::showMessage(const std::string& text) {
    HostDialog dialog;
    dialog.text = text;
    // The button has no action: pressing it just closes the dialog. As button 0 is also the cancel
    // button, the back key does the same.
    dialog.buttons.push_back({_text("host_ok"), nullptr});
    dialog.cancelButton = 0;
    _dialogs.show(std::move(dialog));
}

// Keeps the kinds that are visible now, so overlapping waits share one indicator. With kinds 1 and
// 2 shown, hiding 1 leaves the text up and hiding 2 clears it. Showing a kind twice still takes
// one hide, because a set holds it once.
void DialogHost::setLoadingAnimationVisible(bool visible, int kind) {
    if (visible) {
        _loadingKinds.insert(kind);
    } else {
        _loadingKinds.erase(kind);
    }
    _dialogs.setIndicator(_loadingKinds.empty() ? "" : _text("host_please_wait"));
}

// Each answer is a keyboardInput event with the tag first and the result second. The result is the
// typed text or one of the words __reset and __cancel, so the receiver has to tell these apart by
// value.
void DialogHost::requestKeyboardInput(const std::string& tag) {
    HostDialog dialog;
    dialog.hasField = true;
    if (tag == STORAGE_CORRUPTION_TAG) {
        dialog.title = _text("host_storage_corruption_title");
        dialog.text = _text("host_storage_corruption_text") + "\n\n" + _text("host_storage_corruption_email");
        dialog.buttons.push_back({_text("host_send"), [this, tag](const std::string& field) {
                                      const std::string address = _trimmed(field);
                                      // Nothing typed: ask again rather than send an empty address.
                                      if (address.empty()) {
                                          // Works from inside the button's action because the
                                          // overlay takes the answered dialog off its queue before
                                          // running it; the new dialog starts with an empty field.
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
    // Cancel is added last in both branches, so its index follows from the count: 2 of three
    // buttons for the corruption dialog, 1 of two otherwise.
    dialog.cancelButton = static_cast<int>(dialog.buttons.size()) - 1;
    _dialogs.show(std::move(dialog));
}

void DialogHost::showStorageCorruptionSupportFeedback(const std::string& word) {
    HostDialog dialog;
    dialog.title = _text("host_storage_corruption_title");
    // The word picks the locale text: requestSuccess reads host_feedback_request_success.
    dialog.text = _text("host_feedback_" + _snakeCase(word));
    dialog.buttons.push_back(
        {_text("host_ok"), [this](const std::string&) { _send("storageCorruptionSupportFeedback"); }});
    dialog.cancelButton = 0;
    _dialogs.show(std::move(dialog));
}

void DialogHost::playVideoAd(bool withSound) {
    engine::log("Host: reward video stand-in (%s sound)", withSound ? "with" : "without");
    _videoAd.play();
}

void DialogHost::initTuneTracker(const std::string& userId, bool returningPlayer) {
    engine::log("Tracker: session of user %s (%s player)", userId.c_str(),
                returningPlayer ? "returning" : "new");
}

void DialogHost::trackTuneLevelAchievedEvent(int level) {
    engine::log("Tracker: level %d reached", level);
    // The tracker hears of every won level: the online services count the battles won.
    if (_servicesFlow) _servicesFlow->wonBattle();
}

// From here on the calls that test _servicesFlow take the online route. The flow gets references
// to the dialogs, sink and local services plus callbacks that capture this, so it must not outlive
// the host; a second call replaces the earlier flow.
void DialogHost::_useOnlineServices(const std::string& onlineName, const GameServicesFlow::Service& service) {
    _servicesFlow = std::make_unique<GameServicesFlow>(
        _dialogs, _sink, [this](const std::string& key) { return _text(key); }, _services, onlineName,
        service, [this] { _sendLoginState(); });
}

// Sends the state and a name, which on the local route is empty when signed out. The _signedIn
// hook runs after the event, and again at each report made while signed in, so an override has to
// cope with repeated calls.
void DialogHost::_sendLoginState() {
    const bool signedIn = _servicesFlow ? _servicesFlow->isSignedIn() : _services.isSignedIn();
    // With the name the panel shows: the account's online, the player's own for the stand-ins.
    const std::string name = _servicesFlow ? _servicesFlow->signedInName() : signedIn ? _playerName : "";
    _send("receivedGameServicesLoginState",
          signedIn ? LocalGameServices::SIGNED_IN : LocalGameServices::SIGNED_OUT, name);
    // Signed in, the player can be invited: the lobby must know the player is there.
    if (signedIn) _signedIn();
}

void DialogHost::requestGameServicesLoginState() {
    // The shop asks at every visit: a good moment to send what the last battle recorded.
    if (_servicesFlow) _servicesFlow->sync();
    _sendLoginState();
}

void DialogHost::loginToGameServices() {
    // On the online route no login state is sent from here; the flow was given _sendLoginState as
    // a callback.
    if (_servicesFlow) return _servicesFlow->login();
    _services.signIn();
    _sendLoginState();
}

void DialogHost::logoutOfGameServices() {
    if (_servicesFlow) return _servicesFlow->logout();
    _services.signOut();
    _sendLoginState();
}

// The game draws both screens; the login state that follows ends its wait, as when a platform's
// screen closes.
void DialogHost::showLeaderboard() {
    if (_servicesFlow) return _servicesFlow->showLeaderboard();
    // A single row with tabs between its fields and a line break at the end, for example 1,
    // Player, 1200 when the best score is 1200.
    _sink(LeaderboardPopup::EVENT,
          "1\t" + _playerName + "\t" + std::to_string(_services.getBestScore()) + "\n", "1", "");
    _sendLoginState();
}

void DialogHost::showAchievements() {
    if (_servicesFlow) return _servicesFlow->showAchievements();
    std::string lines;
    // One row per achievement, id and value separated by a tab. With none recorded the event still
    // goes out, with empty text.
    for (const auto& [id, value] : _services.getAchievements())
        lines += id + "\t" + std::to_string(value) + "\n";
    _sink(AchievementsPopup::ACCOUNT_EVENT, lines, "", "");
    _sendLoginState();
}

// The local stand-ins record (and save) scores and achievements either way.
void DialogHost::uploadScore(int score) {
    _services.submitScore(score);
    _saveServicesLater();
    if (_servicesFlow) _servicesFlow->uploadScore(score);
}

void DialogHost::uploadAchievement(const std::string& id, int value) {
    _services.reportAchievement(id, value);
    _saveServicesLater();
    if (_servicesFlow) _servicesFlow->uploadAchievement(id, value);
}

void DialogHost::_saveServicesLater() {
    // One callback serves all reports: while it is scheduled, further scores and achievements are
    // picked up by its next save.
    if (!_services.hasUnsavedChanges() || _savingServices) return;
    _savingServices = true;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Remembered just to be compared with the running scene later. It is never dereferenced, so
    // the scene may be destroyed in the meantime.
    const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    scheduler->schedule(
        [this, scheduler, scene](float) {
            // A scene change is a natural moment to save: the battle that reported is over.
            if (engine::Director::getInstance()->getRunningScene() != scene) {
                _services.save();
            } else {
                _services.saveIfDue();
            }
            // Still unsaved, either not due yet or not written: the callback stays scheduled and
            // tries again on its next run.
            if (_services.hasUnsavedChanges()) return;
            // Cleared so that the next report can schedule a new callback. Unscheduling comes last
            // because it may drop this very callback, and nothing captured is used after it.
            _savingServices = false;
            scheduler->unschedule(SAVE_SERVICES_KEY, this);
        },
        this, 0.0f, false, SAVE_SERVICES_KEY);
}

void DialogHost::showSnapshots(int maxLevel, const std::string& storeText) {
    if (_servicesFlow) return _servicesFlow->showSnapshots(maxLevel, storeText);
    _dialogs.show(localSnapshotsDialog(
        _services, [this](const std::string& key) { return _text(key); }, maxLevel, storeText, {},
        [this](const std::string& stored) { _send("loadedSnapshot", stored); },
        [this] { _sendLoginState(); }));
}

bool DialogHost::_payloadBytes(const std::string& name, const std::string& payload,
                               std::vector<uint8_t>& bytes) {
    std::string decoded;
    // On failure bytes is left as it was, so the caller must look at the result before using it.
    if (!Base64::decode(payload, decoded)) {
        engine::log("DialogHost: message %s with a malformed payload not sent", name.c_str());
        return false;
    }
    bytes.assign(decoded.begin(), decoded.end());
    return true;
}

std::string DialogHost::_trimmed(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t");
    // Nothing but blanks: without this return, substr would throw for a start of npos.
    if (start == std::string::npos) return "";
    // Both ends are inclusive, hence the + 1: two spaces, ab and a tab give start 2 and end 3, so
    // 2 characters.
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

std::string DialogHost::_text(const std::string& key) const {
    return nativeGetLocaleString(key);
}

void DialogHost::_send(const std::string& name, const std::string& a1, const std::string& a2) {
    _sink(name, a1, a2, "");
}
