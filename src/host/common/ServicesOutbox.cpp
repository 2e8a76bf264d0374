// ServicesOutbox: what the game reported while the game services could not be reached, until it is sent.
#include "host/common/ServicesOutbox.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace {

std::string _path() {
    return engine::FileUtils::getInstance()->getWritablePath() + ServicesOutbox::FILE_NAME;
}

engine::Variant _value(const engine::VariantMap& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? engine::Variant() : it->second;
}

}  // namespace

// Reads the file once per object, on first use. Every public method calls it before touching
// _content, so a new report is merged with what an earlier run left behind; without that, the
// first _write would replace the file with the new report alone.
void ServicesOutbox::_load() {
    if (_loaded) return;
    // Set before the read, so an absent file is not looked for again on each call.
    _loaded = true;
    const engine::VariantMap map = engine::FileUtils::getInstance()->getValueMapFromFile(_path());
    _content.level = _value(map, "level").asInt();
    _content.battles = _value(map, "battles").asInt();
    _content.seconds = _value(map, "seconds").asDouble();
    _content.wantsAccount = _value(map, "wants_account").asBool();
    for (const auto& [id, value] : _value(map, "achievements").asValueMap())
        _content.achievements[id] = value.asInt();
    const engine::VariantMap saved = _value(map, "saved_game").asValueMap();
    // The store's type tells whether a saved game was written at all: with no "saved_game" entry
    // the lookup gives a default Variant, and savedGame stays empty.
    if (_value(saved, "store").getType() == engine::Variant::Type::STRING)
        _content.savedGame = SavedGame{_value(saved, "level").asInt(), _value(saved, "store").asString(),
                                       _value(saved, "saved_at").asString()};
}

// Rewrites the whole file from _content. A failed write is only logged: the content stays in
// memory, and the next change tries to write all of it again.
void ServicesOutbox::_write() {
    engine::VariantMap achievements;
    for (const auto& [id, value] : _content.achievements) achievements[id] = value;
    engine::VariantMap map{{"level", _content.level},
                           {"battles", _content.battles},
                           {"seconds", _content.seconds},
                           {"wants_account", _content.wantsAccount},
                           {"achievements", engine::Variant(achievements)}};
    if (_content.savedGame)
        map["saved_game"] = engine::Variant(engine::VariantMap{{"level", _content.savedGame->level},
                                                               {"store", _content.savedGame->store},
                                                               {"saved_at", _content.savedGame->savedAt}});
    if (!engine::FileUtils::getInstance()->writeValueMapToFile(map, _path()))
        engine::log("ServicesOutbox: cannot write %s", _path().c_str());
}

const ServicesOutbox::Content& ServicesOutbox::content() {
    _load();
    return _content;
}

void ServicesOutbox::recordLevel(int level) {
    _load();
    // The level is a maximum, so an equal or lower one changes nothing and costs no write.
    if (level <= _content.level) return;
    _content.level = level;
    _write();
}

void ServicesOutbox::recordWonBattle(double seconds) {
    _load();
    // Battles and seconds are sums since the last report, so each win adds to them and is written
    // at once.
    ++_content.battles;
    _content.seconds += seconds;
    _write();
}

void ServicesOutbox::recordAchievement(const std::string& id, int value) {
    _load();
    const auto it = _content.achievements.find(id);
    // Keeps the highest value for each id. An id seen for the first time is stored whatever its
    // value.
    if (it != _content.achievements.end() && it->second >= value) return;
    _content.achievements[id] = value;
    _write();
}

void ServicesOutbox::recordSavedGame(SavedGame savedGame) {
    _load();
    _content.savedGame = std::move(savedGame);
    _write();
}

void ServicesOutbox::setWantsAccount(bool wants) {
    _load();
    if (_content.wantsAccount == wants) return;
    _content.wantsAccount = wants;
    _write();
}

// Subtracts a report from whatever has been recorded since it was taken. Pass a copy of content(),
// not the reference it returns: the loop below erases from _content while it walks the argument.
// The wish for an account is left alone; only setWantsAccount changes it.
void ServicesOutbox::sent(const Content& sent) {
    _load();
    // With level 5 sent and 6 reached meanwhile, 6 stays whole for the next report.
    if (_content.level <= sent.level) _content.level = 0;
    _content.battles = std::max(0, _content.battles - sent.battles);
    // If 3 battles with 90 seconds were sent and a fourth of 20 seconds was won meanwhile, 1
    // battle and 20 seconds remain. With no battles left the seconds become exactly 0, so no
    // rounding remainder is carried along.
    _content.seconds = _content.battles == 0 ? 0 : std::max(0.0, _content.seconds - sent.seconds);
    for (const auto& [id, value] : sent.achievements) {
        const auto it = _content.achievements.find(id);
        if (it != _content.achievements.end() && it->second <= value) _content.achievements.erase(it);
    }
    // Time and store must both match, so a game saved while the older one was being sent is kept.
    if (sent.savedGame && _content.savedGame && _content.savedGame->savedAt == sent.savedGame->savedAt &&
        _content.savedGame->store == sent.savedGame->store)
        _content.savedGame.reset();
    _write();
}
