// Conversion between update packages and their JSON description.
#include "PackageJson.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <vector>

#include "SimJson.h"

namespace {

using Package = BattleMultiplayerUpdatePackage;

// Both directions go through the same five named arrays, one per kind of record. Writing walks
// each table by its sorted keys and looks the records up again. Reading passes each array through
// readSection, whose callback checks a record's members with readInt and readFlag before storing
// it in the package. The first failure stops the reading, and its message travels outwards through
// the shared error string, gaining the section name on the way.
template <typename Table>
std::vector<typename Table::key_type> sortedKeys(const Table& table) {
    std::vector<typename Table::key_type> keys;
    for (const auto& entry : table) {
        keys.push_back(entry.first);
    }
    // Hash tables have no dependable order, so the keys are sorted to make equal packages give
    // equal text.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Reads an integer member within [low, high]; false (with the member's name in error) otherwise.
bool readInt(const rapidjson::Value& record, const char* name, long long low, long long high,
             long long& value, std::string& error) {
    const auto member = record.FindMember(name);
    // The order of the tests matters: the value may be looked at only once the member exists and
    // is an integer that fits 64 bits. A number written as 10.0 is a double to RapidJSON and is
    // refused. For a tower, 300 is refused here, where a bare cast to one byte would turn it into
    // 44.
    if (member == record.MemberEnd() || !member->value.IsInt64() || member->value.GetInt64() < low ||
        member->value.GetInt64() > high) {
        error = std::string("missing or out-of-range \"") + name + "\"";
        return false;
    }
    // The output is set only on success, so a failed call leaves the caller's earlier number in
    // place.
    value = member->value.GetInt64();
    return true;
}

// Only true and false are accepted, not 0 or 1, and they are stored as the byte 1 or 0. The output
// is untouched on failure.
bool readFlag(const rapidjson::Value& record, const char* name, uint8_t& value, std::string& error) {
    const auto member = record.FindMember(name);
    if (member == record.MemberEnd() || !member->value.IsBool()) {
        error = std::string("missing or non-boolean \"") + name + "\"";
        return false;
    }
    value = member->value.GetBool() ? 1 : 0;
    return true;
}

// Calls readRecord for every object in the named array; a missing array is an empty section.
template <typename ReadRecord>
bool readSection(const rapidjson::Document& document, const char* name, std::string& error,
                 ReadRecord readRecord) {
    const auto member = document.FindMember(name);
    // Leaving a section out is not an error; the package simply keeps no records of that kind.
    if (member == document.MemberEnd()) {
        return true;
    }
    if (!member->value.IsArray()) {
        error = std::string("\"") + name + "\" must be an array";
        return false;
    }
    for (const auto& record : member->value.GetArray()) {
        // Reading stops at the first bad record, and those before it have already been handed to
        // the callback.
        if (!record.IsObject() || !readRecord(record)) {
            // A record that is not an object never reaches the callback, so error is still empty
            // and the general text is used. Otherwise the callback's message is kept, for example:
            // towerShots: missing or out-of-range "tower".
            error = std::string(name) + ": " + (error.empty() ? "records must be objects" : error);
            return false;
        }
    }
    return true;
}

}  // namespace

// All five arrays are written even when empty, in a fixed order, so the layout does not depend on
// the contents. Every lookup with at succeeds because the keys were just taken from the same
// table.
std::string PackageJson::toJson(const Package& package) {
    SimJson json;
    auto& w = json.writer();
    w.StartObject();
    json.key("towerShots");
    w.StartArray();
    for (uint8_t tower : sortedKeys(package.getTowerShots())) {
        w.StartObject();
        json.key("tower");
        json.integer(tower);
        json.key("monster");
        json.integer(package.getTowerShots().at(tower));
        w.EndObject();
    }
    w.EndArray();
    json.key("elementShots");
    w.StartArray();
    for (uint8_t element : sortedKeys(package.getElementShots())) {
        const Package::ShotData& shot = package.getElementShots().at(element);
        w.StartObject();
        json.key("element");
        json.integer(element);
        json.key("shotId");
        json.integer(shot.shotId);
        json.key("pierceCount");
        json.integer(shot.pierceCount);
        w.EndObject();
    }
    w.EndArray();
    json.key("effectUses");
    w.StartArray();
    for (uint8_t effect : sortedKeys(package.getEffectUses())) {
        const Package::EffectUse& use = package.getEffectUses().at(effect);
        w.StartObject();
        json.key("effect");
        json.integer(effect);
        json.key("pathway");
        json.integer(use.pathway);
        json.key("position");
        json.number(use.position);
        w.EndObject();
    }
    w.EndArray();
    json.key("elementHealth");
    w.StartArray();
    for (uint8_t element : sortedKeys(package.getElementHealth())) {
        w.StartObject();
        json.key("element");
        json.integer(element);
        json.key("health");
        json.integer(package.getElementHealth().at(element));
        w.EndObject();
    }
    w.EndArray();
    json.key("monsterStates");
    w.StartArray();
    for (uint16_t monster : sortedKeys(package.getMonsterStates())) {
        const Package::MonsterState& state = package.getMonsterStates().at(monster);
        w.StartObject();
        json.key("monster");
        json.integer(monster);
        json.key("health");
        json.integer(state.health);
        json.key("lastElementShot");
        json.integer(state.lastElementShot);
        json.key("transformed");
        // The flags are bytes in the package, and any value other than 0 becomes true. Read back,
        // it is stored as 1, so a byte of 2 would not keep its exact value.
        json.boolean(state.transformed != 0);
        json.key("frozen");
        json.boolean(state.frozen != 0);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return json.text();
}

bool PackageJson::fromJson(const std::string& text, Package& package, std::string& error) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    // The object test is needed as well as the parse test, because text such as [1] is valid JSON
    // but has no members to look up. The package keeps its old contents on this path, as it is
    // cleared only afterwards.
    if (document.HasParseError() || !document.IsObject()) {
        error = "the input is not a JSON object";
        return false;
    }
    package.clear();
    // These hold the numbers of the current record for all five callbacks. They are wider than any
    // field, so the range check sees the full value before it is narrowed, and each callback fills
    // the ones it uses before reading them.
    long long a = 0;
    long long b = 0;
    long long c = 0;
    // The sections are joined with &&, so after a failure the later ones are not read and cannot
    // overwrite the message.
    const bool read =
        readSection(
            document, "towerShots", error,
            [&](const rapidjson::Value& r) {
                // The limits match the types in the casts below, one byte for the tower and two
                // for the monster, so narrowing loses nothing.
                if (!readInt(r, "tower", 0, 255, a, error) || !readInt(r, "monster", 0, 65535, b, error)) {
                    return false;
                }
                package.setTowerShot(static_cast<uint8_t>(a), static_cast<uint16_t>(b));
                return true;
            }) &&
        readSection(document, "elementShots", error,
                    [&](const rapidjson::Value& r) {
                        if (!readInt(r, "element", 0, 255, a, error) ||
                            !readInt(r, "shotId", 0, 255, b, error) ||
                            !readInt(r, "pierceCount", 0, 255, c, error)) {
                            return false;
                        }
                        package.setElementShot(static_cast<uint8_t>(a),
                                               {static_cast<uint8_t>(b), static_cast<uint8_t>(c)});
                        return true;
                    }) &&
        readSection(
            document, "effectUses", error,
            [&](const rapidjson::Value& r) {
                // Looking the member up early is harmless, since the result is compared with the
                // end before it is used.
                const auto position = r.FindMember("position");
                if (!readInt(r, "effect", 0, 255, a, error) || !readInt(r, "pathway", 0, 255, b, error)) {
                    return false;
                }
                // Whole and fractional numbers both pass, so 1 and 0.5 are equally good; the value
                // is then narrowed to a float.
                if (position == r.MemberEnd() || !position->value.IsNumber()) {
                    error = "missing or non-numeric \"position\"";
                    return false;
                }
                package.setEffectUse(
                    static_cast<uint8_t>(a),
                    {static_cast<uint8_t>(b), static_cast<float>(position->value.GetDouble())});
                return true;
            }) &&
        readSection(document, "elementHealth", error,
                    [&](const rapidjson::Value& r) {
                        // Health may be negative and spans the full 32-bit range; 2147483648 is
                        // one too many and is refused.
                        if (!readInt(r, "element", 0, 255, a, error) ||
                            !readInt(r, "health", INT32_MIN, INT32_MAX, b, error)) {
                            return false;
                        }
                        package.setElementHealth(static_cast<uint8_t>(a), static_cast<int32_t>(b));
                        return true;
                    }) &&
        readSection(document, "monsterStates", error, [&](const rapidjson::Value& r) {
            // The two flags go straight into this local state, while the numbers wait in a, b and
            // c until every check has passed. The package receives the record only when it is
            // complete.
            Package::MonsterState state;
            if (!readInt(r, "monster", 0, 65535, a, error) ||
                !readInt(r, "health", INT32_MIN, INT32_MAX, b, error) ||
                !readInt(r, "lastElementShot", 0, 255, c, error) ||
                !readFlag(r, "transformed", state.transformed, error) ||
                !readFlag(r, "frozen", state.frozen, error)) {
                return false;
            }
            state.health = static_cast<int32_t>(b);
            state.lastElementShot = static_cast<uint8_t>(c);
            package.setMonsterState(static_cast<uint16_t>(a), state);
            return true;
        });
    // Records read before the failure are already in the package, so it is emptied to keep the
    // caller from using half a description.
    if (!read) {
        package.clear();
    }
    return read;
}
