// LocalGameServices: sign-in, leaderboard, achievements and saved games kept on this computer.
#include "host/common/LocalGameServices.h"

#include <chrono>
#include <ctime>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace {

// Keeps the player's sign-in state, best score and achievements in one file and a single saved
// game in another. The state is read once, by the first method that needs it, and lives in the
// members from then on. Score and achievement changes set a flag and go to disk at a limited rate,
// while signing in or out writes at once. The saved game shares none of this: it goes straight to
// and from its own file, whether or not anyone is signed in.
std::string _localTime() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &parts);
    return text;
}

}  // namespace

LocalGameServices::LocalGameServices()
    : _clock([] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      }) {}

std::string LocalGameServices::_path(const char* file) {
    return engine::FileUtils::getInstance()->getWritablePath() + file;
}

// Runs ahead of every access to the loaded members; without it a write would replace the stored
// file with the defaults. Only the first call reads, so later calls never overwrite newer values
// in memory.
void LocalGameServices::_load() {
    if (_loaded) return;
    _loaded = true;
    const engine::VariantMap state = engine::FileUtils::getInstance()->getValueMapFromFile(_path(STATE_FILE));
    // A key missing from the file yields an empty Variant instead of failing the load.
    const auto value = [&](const char* key) {
        const auto it = state.find(key);
        return it == state.end() ? engine::Variant() : it->second;
    };
    _signedIn = value("signed_in").asBool();
    _bestScore = value("best_score").asInt();
    const engine::Variant achievements = value("achievements");
    for (const auto& [id, steps] : achievements.asValueMap()) _achievements[id] = steps.asInt();
}

void LocalGameServices::_changed() {
    _unsaved = true;
    saveIfDue();
}

void LocalGameServices::saveIfDue() {
    if (_unsaved && (!_lastWrite || _clock() - *_lastWrite >= SAVE_INTERVAL_SECONDS)) _write();
}

void LocalGameServices::save() {
    if (_unsaved) _write();
}

// The whole state goes out each time, so a write caused by signing in or out also carries any
// pending score and restarts the interval.
void LocalGameServices::_write() {
    _unsaved = false;
    _lastWrite = _clock();
    engine::VariantMap achievements;
    for (const auto& [id, steps] : _achievements) achievements[id] = steps;
    const engine::VariantMap state{{"signed_in", _signedIn},
                                   {"best_score", _bestScore},
                                   {"achievements", engine::Variant(achievements)}};
    if (!engine::FileUtils::getInstance()->writeValueMapToFile(state, _path(STATE_FILE)))
        engine::log("LocalGameServices: cannot write %s", _path(STATE_FILE).c_str());
}

bool LocalGameServices::isSignedIn() {
    _load();
    return _signedIn;
}

void LocalGameServices::signIn() {
    _load();
    _signedIn = true;
    _write();
}

void LocalGameServices::signOut() {
    _load();
    _signedIn = false;
    _write();
}

int LocalGameServices::getBestScore() {
    _load();
    return _bestScore;
}

void LocalGameServices::submitScore(int score) {
    if (!isSignedIn() || score <= _bestScore) return;
    _bestScore = score;
    _changed();
}

void LocalGameServices::reportAchievement(const std::string& id, int value) {
    if (!isSignedIn()) return;
    const auto it = _achievements.find(id);
    // With 5 stored, reports of 3 or 5 are dropped and cause no write, while 6 is kept. An id not
    // seen before is recorded whatever its value.
    if (it != _achievements.end() && it->second >= value) return;
    _achievements[id] = value;
    _changed();
}

std::map<std::string, int> LocalGameServices::getAchievements() {
    _load();
    return _achievements;
}

bool LocalGameServices::saveSnapshot(int level, const std::string& storeText) {
    const engine::VariantMap snapshot{{"level", level}, {"saved_at", _localTime()}, {"store", storeText}};
    if (engine::FileUtils::getInstance()->writeValueMapToFile(snapshot, _path(SNAPSHOT_FILE))) return true;
    engine::log("LocalGameServices: cannot write %s", _path(SNAPSHOT_FILE).c_str());
    return false;
}

std::optional<LocalGameServices::Snapshot> LocalGameServices::loadSnapshot() const {
    const engine::VariantMap map =
        engine::FileUtils::getInstance()->getValueMapFromFile(_path(SNAPSHOT_FILE));
    const auto store = map.find("store");
    // A file without a text store counts as no saved game, whereas a missing level or time just
    // leaves that field at its default.
    if (store == map.end() || store->second.getType() != engine::Variant::Type::STRING) return std::nullopt;
    Snapshot snapshot;
    snapshot.storeText = store->second.asString();
    if (const auto it = map.find("level"); it != map.end()) snapshot.level = it->second.asInt();
    if (const auto it = map.find("saved_at"); it != map.end()) snapshot.savedAt = it->second.asString();
    return snapshot;
}
