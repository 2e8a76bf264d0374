// GameServicesFlow: sign-in, leaderboard, achievements and saved games, on the match service or on this
// computer.
#include "host/common/GameServicesFlow.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "host/common/LocalSnapshotsDialog.h"
#include "lobby/protocol/ServiceCall.h"
#include "scenes/shop/AchievementsPopup.h"
#include "scenes/shop/LeaderboardPopup.h"

using lobby::ServiceCall;
using lobby::ServiceStatus;

namespace {

// Gives the UTC time down to the minute, year first, so that such texts sort in order of time. It
// goes with a saved game into the outbox.
std::string _utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &parts);
    return text;
}

// Drops white space and hyphens anywhere in the text, not only at its ends, and raises the rest to
// upper case: "ab-12 cd" becomes "AB12CD". The casts to unsigned char matter because isspace and
// toupper are undefined for negative char values.
std::string _upperTrimmed(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '-')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

// The stored account is not read here but by the first isSignedIn(), and until then _account is
// empty. Methods that test _account directly (logout and the show methods) therefore count on
// isSignedIn() having run. The overlay and the local services are held by reference and callbacks
// capture this, so both must outlive the flow, and the flow must outlive its callbacks.
GameServicesFlow::GameServicesFlow(DialogOverlay& dialogs, HostEventSink sink, TextLookup text,
                                   LocalGameServices& local, std::string playerName, const Service& service,
                                   ReportState reportState)
    : _dialogs(dialogs),
      _sink(std::move(sink)),
      _text(std::move(text)),
      _local(local),
      _playerName(std::move(playerName)),
      _device(serviceDeviceName(service.device)),
      _link(service.connector, service.host, service.port),
      _reportState(std::move(reportState)) {}

// The length is cut first, in bytes, and the check comes after, so it judges exactly the text that
// will be sent. A name that is merely too long keeps its beginning, and one that fails the check
// becomes "device".
std::string GameServicesFlow::serviceDeviceName(std::string device) {
    if (device.size() > lobby::ServiceLimits::MAX_DEVICE_LENGTH)
        device.resize(lobby::ServiceLimits::MAX_DEVICE_LENGTH);
    return lobby::LobbyMessage::isValidPlayerName(device) ? device : "device";
}

std::optional<OnlineServicesLink::Credentials> GameServicesFlow::_credentials() const {
    if (!_account) return std::nullopt;
    return OnlineServicesLink::Credentials{_account->account, _account->secret};
}

// Signed in means an account on the service or the local services alone. The flag is set before
// loading, so storage is asked once even when it holds no account; later changes to _account are
// made directly by sign-in, sign-out and a refused secret.
bool GameServicesFlow::isSignedIn() {
    if (!_accountLoaded) {
        _accountLoaded = true;
        _account = ServiceAccount::load();
    }
    return _account || _local.isSignedIn();
}

std::string GameServicesFlow::signedInName() {
    if (!isSignedIn()) return "";
    return _account ? _account->name : _playerName;
}

// The login state is reported when the player presses the button, not when the box appears, so
// callers that end in _tell or _offline must not report it themselves. As the single button is
// also the cancel button, the back key reports too.
void GameServicesFlow::_tell(const std::string& key, const std::string& detail) {
    HostDialog dialog;
    dialog.title = _text("host_game_services_title");
    dialog.text = _text(key) + (detail.empty() ? "" : "\n\n" + detail);
    dialog.buttons.push_back({_text("host_ok"), [this](const std::string&) { _reportState(); }});
    dialog.cancelButton = 0;
    _dialogs.show(std::move(dialog));
}

void GameServicesFlow::_offline() {
    _tell("host_services_offline");
}

void GameServicesFlow::_busy(bool busy) {
    _dialogs.setIndicator(busy ? _text("host_please_wait") : "");
}

// With an account, the link puts the answer to the sign-in before those to the requests. It is
// checked and removed here, so done sees answers lined up with its own requests: three requests
// bring four answers, of which done gets the last three. The list can be empty, so callers test
// for that before front().
void GameServicesFlow::_run(std::vector<OnlineServicesLink::Request> requests,
                            std::function<void(const Answers&)> done) {
    // Remembered now because _account may change before the answers arrive, and the removal below
    // must match how this batch was sent.
    const bool signsIn = _account.has_value();
    _link.run(_credentials(), std::move(requests),
              [this, signsIn, done = std::move(done)](const Answers& answers) {
                  if (signsIn && !answers.empty() && answers.front().reached &&
                      answers.front().status == ServiceStatus::DENIED) {
                      // The service no longer knows this device's secret: it is signed out here.
                      engine::log("GameServicesFlow: the service refused this device's account; signed out");
                      // The stored keys, the account in memory and the local sign-in go together,
                      // before the state is reported; otherwise isSignedIn() would still say yes.
                      // done runs afterwards even so, since callers clear their indicator or
                      // _syncing there.
                      ServiceAccount::forget();
                      _account.reset();
                      _local.signOut();
                      // The game was told "signed in" when the batch went out: it must hear otherwise.
                      _reportState();
                  }
                  done(signsIn && !answers.empty() ? Answers(answers.begin() + 1, answers.end()) : answers);
              });
}

void GameServicesFlow::login() {
    if (isSignedIn()) {
        _reportState();
        return;
    }
    // A question the service answers only for those signed in tells whether it is there at all.
    _busy(true);
    _link.run(std::nullopt, {{ServiceCall::LIST_SAVES, {}, {}}}, [this](const Answers& answers) {
        _busy(false);
        // Sent without credentials, the batch has no sign-in answer in front, so this is the
        // answer to the question itself.
        const OnlineServicesLink::Answer& answer = answers.front();
        if (answer.reached && answer.status == ServiceStatus::SIGN_IN_FIRST) {
            _askHowToSignIn();
        } else if (answer.reached) {
            // A lobby without game services: they stay on this computer, as without a lobby.
            _local.signIn();
            _reportState();
        } else {
            // Kept here meanwhile; the account is made when the service is back.
            _outbox.setWantsAccount(true);
            // Signed in locally before the notice, so that the state reported by its button is
            // already "signed in".
            _local.signIn();
            _offline();
        }
    });
}

// Nothing is reported while the question is open. Cancelling reports the unchanged state; the
// other two buttons lead to steps that report once they finish.
void GameServicesFlow::_askHowToSignIn() {
    HostDialog dialog;
    dialog.title = _text("host_services_sign_in_title");
    dialog.text = _text("host_services_sign_in_text");
    dialog.buttons.push_back(
        {_text("host_services_new_account"), [this](const std::string&) { _createAccount(); }});
    dialog.buttons.push_back(
        {_text("host_services_have_code"), [this](const std::string&) { _askForCode(); }});
    dialog.buttons.push_back({_text("host_cancel"), [this](const std::string&) { _reportState(); }});
    // An index into the buttons in the order they were added: 0 new account, 1 code, 2 cancel.
    // Adding or moving a button means changing it.
    dialog.cancelButton = 2;
    _dialogs.show(std::move(dialog));
}

// Runs on the link directly, as there is no account to sign in with yet. _signedIn hides the
// indicator and judges the answer.
void GameServicesFlow::_createAccount() {
    _busy(true);
    _link.run(std::nullopt, {{ServiceCall::CREATE_ACCOUNT, {_playerName}, {}}},
              [this](const Answers& answers) { _signedIn(answers.front(), true); });
}

void GameServicesFlow::_askForCode() {
    HostDialog dialog;
    dialog.title = _text("host_services_sign_in_title");
    dialog.text = _text("host_services_code_prompt");
    dialog.hasField = true;
    dialog.buttons.push_back({_text("host_ok"), [this](const std::string& field) { _useCode(field); }});
    dialog.buttons.push_back({_text("host_cancel"), [this](const std::string&) { _reportState(); }});
    dialog.cancelButton = 1;
    _dialogs.show(std::move(dialog));
}

// Tidies the text before checking it, so a code typed in lower case or in groups passes. A
// malformed one is turned down here without asking the service.
void GameServicesFlow::_useCode(const std::string& typed) {
    const std::string code = _upperTrimmed(typed);
    if (!lobby::LobbyMessage::isValidRoomCode(code)) {
        _tell("host_services_code_wrong");
        return;
    }
    _busy(true);
    _link.run(std::nullopt, {{ServiceCall::USE_LINK_CODE, {code}, {}}},
              [this](const Answers& answers) { _signedIn(answers.front(), false); });
}

void GameServicesFlow::_signedIn(const OnlineServicesLink::Answer& answer, bool created) {
    _busy(false);
    // A new account brings two fields, its id and secret, since its name is the one just sent.
    // Joining by code brings the account's name as a third. Any other count is handled as a
    // failure, so the indexing below stays in range.
    const size_t fields = created ? 2 : 3;
    if (answer.ok() && answer.fields.size() == fields) {
        ServiceAccount::Keys keys{answer.fields[0], answer.fields[1],
                                  created ? _playerName : answer.fields[2]};
        // Stored for the next start as well as kept in memory. The wish for an account is
        // withdrawn with it, or a later local sign-in could have sync() make a second one.
        ServiceAccount::store(keys);
        _account = keys;
        _outbox.setWantsAccount(false);
        _local.signIn();
        _reportState();
        sync();
        return;
    }
    // DENIED speaks of the code only when joining. For a new account it falls through to the local
    // sign-in below, like any other failure.
    if (!created && answer.reached && answer.status == ServiceStatus::DENIED) {
        _tell("host_services_code_wrong");
        return;
    }
    // A failed join does not ask for an account later: that would make a new one instead of
    // joining the one the player meant.
    if (created) {
        // Kept here meanwhile; the account is made when the service is back.
        _outbox.setWantsAccount(true);
        _local.signIn();
    }
    _offline();
}

// Without an account there is nothing to link, so it signs out at once. Clearing the wish also
// makes sync() discard an account whose creation is still under way. With an account the player
// chooses between linking a device, signing out and cancelling.
void GameServicesFlow::logout() {
    if (!_account) {
        _outbox.setWantsAccount(false);
        _local.signOut();
        _reportState();
        return;
    }
    HostDialog dialog;
    dialog.title = _text("host_game_services_title");
    dialog.text = _text("host_services_signed_in_as") + " " + _account->name;
    dialog.buttons.push_back(
        {_text("host_services_link_device"), [this](const std::string&) { _showLinkCode(); }});
    dialog.buttons.push_back({_text("host_services_sign_out"), [this](const std::string&) {
                                  ServiceAccount::forget();
                                  _account.reset();
                                  _local.signOut();
                                  _reportState();
                              }});
    dialog.buttons.push_back({_text("host_cancel"), [this](const std::string&) { _reportState(); }});
    dialog.cancelButton = 2;
    _dialogs.show(std::move(dialog));
}

void GameServicesFlow::_showLinkCode() {
    _busy(true);
    _run({{ServiceCall::LINK_CODE, {}, {}}}, [this](const Answers& answers) {
        _busy(false);
        // The code is read only from an answer with exactly one field; anything else counts as
        // offline.
        if (answers.empty() || !answers.front().ok() || answers.front().fields.size() != 1) {
            _offline();
            return;
        }
        _tell("host_services_link_code", answers.front().fields[0]);
    });
}

// Only a level above the one in the outbox is recorded and sent: with 7 there, another 7 is
// ignored and 8 goes out.
void GameServicesFlow::uploadScore(int score) {
    if (!isSignedIn() || score <= _outbox.content().level) return;
    _outbox.recordLevel(score);
    // The board should know at once, so that the player finds the level there.
    sync();
}

// Records without sending; the value leaves with the next sync().
void GameServicesFlow::uploadAchievement(const std::string& id, int value) {
    if (isSignedIn() && lobby::ServiceFields::isValidAchievementId(id) && value >= 0)
        _outbox.recordAchievement(id, value);
}

// Measures the time since the previous win, or since this object was made for the first one. The
// mark moves even while signed out, so that time is not added to a later win. Wins 100 and 160
// seconds after the start record 100 and 60.
void GameServicesFlow::wonBattle() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - _lastBattle).count();
    _lastBattle = now;
    if (isSignedIn()) _outbox.recordWonBattle(seconds);
}

// Runs one batch at a time. A call made meanwhile only sets _syncAgain, and the batch's end starts
// another, so nothing is sent twice in parallel.
void GameServicesFlow::sync() {
    if (!isSignedIn()) return;
    if (_syncing) {
        _syncAgain = true;
        return;
    }
    // A copy, because the outbox can change while the batch is away. Only what is in this copy is
    // marked as sent later.
    const ServicesOutbox::Content sent = _outbox.content();
    if (!_account) {
        // Signed in on this computer only, with no account wanted: the entries stay in the outbox.
        if (!sent.wantsAccount) return;
        _syncing = true;
        _link.run(std::nullopt, {{ServiceCall::CREATE_ACCOUNT, {_playerName}, {}}},
                  [this](const Answers& answers) {
                      _syncing = false;
                      const auto& answer = answers.front();
                      // Signed out while it was being made: the account stays unused on the service.
                      if (!answer.ok() || answer.fields.size() != 2 || !_outbox.content().wantsAccount)
                          return;
                      ServiceAccount::Keys keys{answer.fields[0], answer.fields[1], _playerName};
                      ServiceAccount::store(keys);
                      _account = keys;
                      _outbox.setWantsAccount(false);
                      // Still signed in, now as the account.
                      _reportState();
                      // Now that _account is set, this call sends the outbox itself. It works only
                      // because _syncing was cleared first.
                      sync();
                  });
        return;
    }
    std::vector<OnlineServicesLink::Request> requests;
    // The local best may be higher than the waiting level, or the batch may hold battles alone:
    // with 0 waiting and a best of 15, 15 is sent.
    const int level = std::max(sent.level, _local.getBestScore());
    // The callback below repeats this condition to find its answers, so the two must change
    // together. Seconds lose their fraction: 61.9 is sent as "61".
    if (sent.level > 0 || sent.battles > 0)
        requests.push_back({ServiceCall::REPORT_LEVEL,
                            {std::to_string(level), std::to_string(sent.battles),
                             std::to_string(static_cast<long>(sent.seconds))},
                            {}});
    std::vector<std::string> achievements;
    for (const auto& [id, value] : sent.achievements) {
        // Ids and values alternate in one flat list, so half its size is the number of
        // achievements: six entries are three.
        if (achievements.size() / 2 >= lobby::ServiceLimits::MAX_ACHIEVEMENTS) break;
        achievements.insert(achievements.end(), {id, std::to_string(value)});
    }
    // Also with nothing new: the answer brings what the account's other devices reached.
    requests.push_back({ServiceCall::REPORT_ACHIEVEMENTS, achievements, {}});
    if (sent.savedGame)
        requests.push_back(
            {ServiceCall::SAVE, {std::to_string(sent.savedGame->level), _device}, sent.savedGame->store});
    _syncing = true;
    // Answers are matched to requests by position: level if sent, then achievements, then the
    // saved game if sent. With a level the saved game is at 2, without one at 1. Tests use the
    // captured copy, not the outbox, which may have changed since.
    _run(std::move(requests), [this, sent](const Answers& answers) {
        _syncing = false;
        // Taken out once the service decided: a refusal is final too; unreachable or busy is not.
        const auto decided = [](const OnlineServicesLink::Answer& answer) {
            return answer.reached && answer.status != ServiceStatus::UNAVAILABLE &&
                   answer.status != ServiceStatus::TOO_MANY;
        };
        // Starts empty and takes only the parts the service decided on, so an undecided part stays
        // in the outbox for a later sync.
        ServicesOutbox::Content done;
        size_t at = 0;
        if (sent.level > 0 || sent.battles > 0) {
            if (at < answers.size() && decided(answers[at])) {
                done.level = sent.level;
                done.battles = sent.battles;
                done.seconds = sent.seconds;
            }
            ++at;
        }
        if (at < answers.size() && decided(answers[at])) {
            done.achievements = sent.achievements;
            const auto& fields = answers[at].fields;
            // Pairs of id and value; an id without its value at the end is left out, and so is a
            // value number() cannot give.
            for (size_t i = 0; i + 1 < fields.size(); i += 2) {
                if (const auto value = lobby::ServiceFields::number(fields[i + 1], 1000000000))
                    _local.reportAchievement(fields[i], static_cast<int>(*value));
            }
        }
        // Unconditional, because the achievements request is part of every batch.
        ++at;
        if (sent.savedGame && at < answers.size() && decided(answers[at])) done.savedGame = sent.savedGame;
        _outbox.sent(done);
        if (_syncAgain) {
            // Cleared before the call, so that a request arriving during the next batch is noted
            // afresh.
            _syncAgain = false;
            sync();
        }
    });
}

void GameServicesFlow::_sendLeaderboard(const std::string& rows, const std::string& ownRank, bool offline) {
    // The game draws the board; the login state then ends its wait, as when a platform's screen closes.
    _sink(LeaderboardPopup::EVENT, rows, ownRank, offline ? "offline" : "");
    _reportState();
}

void GameServicesFlow::showLeaderboard() {
    // The board shown when the service gives none: a single row of rank, name and score, with the
    // player first.
    const std::string localRow = "1\t" + _playerName + "\t" + std::to_string(_local.getBestScore()) + "\n";
    if (!_account) {
        _sendLeaderboard(localRow, "1", true);
        return;
    }
    // What waits in the outbox goes first: batches run in order.
    sync();
    _busy(true);
    _run({{ServiceCall::LEADERBOARD, {}, {}}}, [this, localRow](const Answers& answers) {
        _busy(false);
        if (answers.empty() || !answers.front().ok() || answers.front().fields.empty()) {
            _sendLeaderboard(localRow, "1", true);
            return;
        }
        const auto& fields = answers.front().fields;
        std::string rows;
        // Field 0 is the player's own rank and rows of three follow, so seven fields make two
        // rows. An incomplete row at the end is dropped.
        for (size_t i = 1; i + 2 < fields.size(); i += 3)
            rows += fields[i] + "\t" + fields[i + 1] + "\t" + fields[i + 2] + "\n";
        _sendLeaderboard(rows, fields[0], false);
    });
}

void GameServicesFlow::_sendAchievements(const std::map<std::string, int>& values, bool offline) {
    std::string lines;
    for (const auto& [id, value] : values) lines += id + "\t" + std::to_string(value) + "\n";
    // The game shows them in its achievements list; the login state then ends its wait.
    _sink(AchievementsPopup::ACCOUNT_EVENT, lines, offline ? "offline" : "", "");
    _reportState();
}

void GameServicesFlow::showAchievements() {
    if (!_account) {
        _sendAchievements(_local.getAchievements(), true);
        return;
    }
    // What is waiting goes out before the question, so the answer can take it into account.
    sync();
    _busy(true);
    // With no fields the report serves as a plain query: it brings the account's values and adds
    // none.
    _run({{ServiceCall::REPORT_ACHIEVEMENTS, {}, {}}}, [this](const Answers& answers) {
        _busy(false);
        if (answers.empty() || !answers.front().ok()) {
            _sendAchievements(_local.getAchievements(), true);
            return;
        }
        // Read when the answer arrives, since the sync before it may have raised local values. The
        // higher of the two wins: 3 here and 5 on the service give 5. An id unknown here starts at
        // 0.
        std::map<std::string, int> values = _local.getAchievements();
        const auto& fields = answers.front().fields;
        for (size_t i = 0; i + 1 < fields.size(); i += 2) {
            const auto value = lobby::ServiceFields::number(fields[i + 1], 1000000000);
            if (value) values[fields[i]] = std::max(values[fields[i]], static_cast<int>(*value));
        }
        _sendAchievements(values, false);
    });
}

void GameServicesFlow::showSnapshots(int maxLevel, const std::string& storeText) {
    if (!_account) {
        _showLocalSnapshots(maxLevel, storeText);
        return;
    }
    _listSnapshots(maxLevel, storeText);
}

void GameServicesFlow::_listSnapshots(int maxLevel, std::string storeText) {
    _busy(true);
    _run({{ServiceCall::LIST_SAVES, {}, {}}}, [this, maxLevel, storeText](const Answers& answers) {
        _busy(false);
        if (answers.empty() || !answers.front().ok()) {
            _showLocalSnapshots(maxLevel, storeText);
            // Queued behind the local list, so the player sees this notice after answering that
            // dialog.
            _offline();
            return;
        }
        const auto& fields = answers.front().fields;
        HostDialog dialog;
        dialog.title = _text("host_snapshots_title");
        dialog.buttons.push_back(
            {_text("host_snapshots_save"),
             [this, maxLevel, storeText](const std::string&) { _saveSnapshot(maxLevel, storeText); }});
        // Four fields make one save: id, level, time and device. The save at field 4 is number 2,
        // and an incomplete group at the end is skipped.
        for (size_t i = 0; i + 3 < fields.size(); i += 4) {
            const int number = static_cast<int>(i / 4) + 1;
            dialog.text += (dialog.text.empty() ? "" : "\n") + std::to_string(number) + ".  " +
                           _text("menu_level") + " " + fields[i + 1] + "  " + fields[i + 2] + " UTC  (" +
                           fields[i + 3] + ")";
            // Copied, because the button is pressed long after the answers are gone.
            const std::string id = fields[i];
            dialog.buttons.push_back({_text("host_snapshots_load") + " " + std::to_string(number),
                                      [this, id](const std::string&) { _loadSnapshot(id); }});
        }
        if (dialog.text.empty()) dialog.text = "-";
        dialog.buttons.push_back({_text("host_cancel"), [this](const std::string&) { _reportState(); }});
        // Cancel comes last, so its index depends on the number of saves: with three it is 4,
        // after the save button and three load buttons.
        dialog.cancelButton = static_cast<int>(dialog.buttons.size()) - 1;
        _dialogs.show(std::move(dialog));
    });
}

void GameServicesFlow::_saveSnapshot(int maxLevel, const std::string& storeText) {
    // Checked before anything is written, so a store that is too large is kept neither here nor on
    // the service.
    if (storeText.size() > lobby::ServiceLimits::MAX_SAVE_BYTES) {
        _tell("host_services_too_large");
        return;
    }
    // Kept on this computer before the request, so a failure on the way does not lose it.
    _local.saveSnapshot(maxLevel, storeText);
    _busy(true);
    _run({{ServiceCall::SAVE, {std::to_string(maxLevel), _device}, storeText}},
         [this, maxLevel, storeText](const Answers& answers) {
             _busy(false);
             if (!answers.empty() && answers.front().ok()) {
                 _tell("host_services_saved");
                 return;
             }
             // Sent when the service is back.
             _outbox.recordSavedGame({maxLevel, storeText, _utcNow()});
             _offline();
         });
}

void GameServicesFlow::_loadSnapshot(const std::string& id) {
    _busy(true);
    _run({{ServiceCall::LOAD_SAVE, {id}, {}}}, [this](const Answers& answers) {
        _busy(false);
        // The notice's button reports the login state on this path; on success it is reported
        // right after the store is handed over.
        if (answers.empty() || !answers.front().ok()) {
            _offline();
            return;
        }
        // The game installs it only when its signature holds.
        _sink("loadedSnapshot", answers.front().blob, "", "");
        _reportState();
    });
}

// Serves players without an account and those whose list could not be fetched. The three callbacks
// pass a save to the outbox, hand a stored game to the game, and report the login state.
void GameServicesFlow::_showLocalSnapshots(int maxLevel, const std::string& storeText) {
    _dialogs.show(localSnapshotsDialog(
        _local, _text, maxLevel, storeText,
        [this, maxLevel, storeText] {
            // Asked when the callback runs, not when the dialog opens, as the player may have been
            // signed out in between.
            if (isSignedIn()) _outbox.recordSavedGame({maxLevel, storeText, _utcNow()});
        },
        [this](const std::string& stored) { _sink("loadedSnapshot", stored, "", ""); },
        [this] { _reportState(); }));
}
