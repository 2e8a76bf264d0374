// BattleReplay: recording ticks and inputs, and the line-based text form of a replay file.
#include "battle/BattleReplay.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "battle/Battle.h"
#include "engine/base/RegularFile.h"
#include "player/AchievementData.h"
#include "player/Player.h"
#include "player/PlayerAttributeTable.h"

namespace {

// Indexed by InputKind, so the order must match the enum: "rand48" is entry 5 because RAND48 is 5.
// serialize looks names up by kind and readLine turns a name's place back into the kind; a new
// kind needs its name at the same place.
const char* const INPUT_NAMES[] = {"shot",   "effect", "refill", "pause", "resume",
                                   "rand48", "met",    "fire",   "speed"};
// The lrand48 family keeps 48 bits of state, which is twelve hexadecimal digits.
constexpr uint64_t RAND48_MASK = (uint64_t{1} << 48) - 1;
// The scene clamps a frame to 0.1 s after a stall.
constexpr float MAX_STEP = 0.1f;
constexpr float MIN_POSITION = -1.0f;
constexpr float MAX_POSITION = 2.0f;
// BattleReplayer.cpp spells the same key when it records. If the two differed, profileBoundsOf
// would refuse the line and the replay would not parse.
const char* const BOSS_HEALTH_KEY = "boss_enemy_health";

// Hexadecimal floats keep every bit of a step or position through the text form.
std::string hexFloat(float value) {
    // A float needs at most six hexadecimal digits after the point, so even -0x1.fffffep+127 fits
    // easily.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%a", static_cast<double>(value));
    return buffer;
}

// Accepts a word only if strtof used all of it, which rejects "0.5x", and only if the result is
// finite, since strtof also reads "inf" and "nan". The value is overwritten even when this returns
// false.
bool readFloat(const std::string& word, float& value) {
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    return !word.empty() && end == word.c_str() + word.size() && std::isfinite(value);
}

template <typename Int>
bool readInteger(const std::string& word, Int minimum, Int maximum, Int& value) {
    if (word.empty() || word.size() > 20) return false;
    char* end = nullptr;
    // strtoll stops at the largest long long instead of wrapping, so a word of twenty nines
    // becomes that limit and fails the range check. This works as long as the caller's maximum is
    // below that limit.
    const long long parsed = std::strtoll(word.c_str(), &end, 10);
    if (end != word.c_str() + word.size() || parsed < static_cast<long long>(minimum) ||
        parsed > static_cast<long long>(maximum)) {
        return false;
    }
    value = static_cast<Int>(parsed);
    return true;
}

// The values a profile entry can take in a battle the game plays: a replay with anything else was
// not recorded by the game, and the battle's arithmetic on it could overflow.
struct ProfileBounds {
    int minimum;
    int maximum;
};

// Returns the accepted range for a profile key, or nothing for an unknown key, which makes
// readLine refuse the line. A new value recorded by beginRecording needs a range here too, or its
// own replay files will not parse.
std::optional<ProfileBounds> profileBoundsOf(const std::string& key) {
    const auto& attributes = PlayerAttributeTable::getNames();
    if (std::find(attributes.begin(), attributes.end(), key) != attributes.end())
        return ProfileBounds{1, 1000};
    if (key == Player::NUM_GEMS_KEY || key == BOSS_HEALTH_KEY) return ProfileBounds{0, 1'000'000'000};
    const std::string prefix = Player::ACHIEVEMENTS_KEY_PREFIX;
    // rfind with position 0 can match only at the start, so this tests for the prefix without
    // searching the rest of the key.
    if (key.rfind(prefix, 0) != 0) return std::nullopt;
    const auto& kinds = AchievementData::MONSTER_KINDS;
    if (std::find(kinds.begin(), kinds.end(), key.substr(prefix.size())) == kinds.end()) return std::nullopt;
    return ProfileBounds{-1, AchievementData::MAX_STEP};
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Reads one line's words into the replay; false when they are not a valid line.
bool readLine(const std::vector<std::string>& w, BattleReplay& replay) {
    using Kind = BattleReplay::InputKind;
    // The caller must pass at least one word; parse skips blank lines for this reason. A header
    // key with the wrong number of words falls through to the input names, is not found there and
    // is refused.
    const std::string& key = w[0];
    if (key == "version" && w.size() == 2) {
        replay.version = w[1];
        return true;
    }
    if (key == "level" && w.size() == 2) return readInteger(w[1], 1, Player::HIGHEST_LEVEL, replay.level);
    if (key == "srand48" && w.size() == 2)
        return readInteger(w[1], int64_t{0}, int64_t{0xFFFFFFFF}, replay.srand48Seed);
    if (key == "general" && w.size() == 2) return readInteger(w[1], 0U, 0xFFFFFFFFU, replay.generalSeed);
    if (key == "profile" && w.size() == 3) {
        int value = 0;
        const std::optional<ProfileBounds> bounds = profileBoundsOf(w[1]);
        if (!bounds || !readInteger(w[2], bounds->minimum, bounds->maximum, value)) return false;
        replay.profile.emplace_back(w[1], value);
        return true;
    }
    // A second outcome line fails this condition and is refused further down, so the first can't
    // be replaced.
    if (key == "outcome" && w.size() == 6 && !replay.outcome) {
        BattleReplay::Outcome outcome;
        outcome.result = w[1];
        char* end = nullptr;
        outcome.checksum = std::strtoull(w[5].c_str(), &end, 16);
        if ((outcome.result != "won" && outcome.result != "lost" && outcome.result != "unfinished") ||
            !readInteger(w[2], 0, 1000000, outcome.kills) ||
            !readInteger(w[3], 0, 1000000000, outcome.coins) ||
            !readInteger(w[4], 0, 1000000, outcome.gems) || w[5].empty() || w[5].size() > 16 ||
            end != w[5].c_str() + w[5].size()) {
            return false;
        }
        replay.outcome = outcome;
        return true;
    }
    if (key == "steps" && w.size() == 3) {
        BattleReplay::Steps steps;
        // The step must be above zero and the sum of all runs stays within MAX_TICKS. Both terms
        // of the sum are at most MAX_TICKS, so adding them cannot overflow.
        if (!readInteger(w[1], uint64_t{1}, BattleReplay::MAX_TICKS, steps.count) ||
            !readFloat(w[2], steps.dt) || steps.dt <= 0.0f || steps.dt > MAX_STEP ||
            replay.countTicks() + steps.count > BattleReplay::MAX_TICKS) {
            return false;
        }
        replay.steps.push_back(steps);
        return true;
    }
    const auto* name = std::find(std::begin(INPUT_NAMES), std::end(INPUT_NAMES), key);
    if (name == std::end(INPUT_NAMES) || w.size() < 2 || replay.inputs.size() >= BattleReplay::MAX_INPUTS) {
        return false;
    }
    BattleReplay::Input input;
    // The position in INPUT_NAMES is the enum value: "fire" is found at 7, which is SHOOT.
    input.kind = static_cast<Kind>(name - std::begin(INPUT_NAMES));
    if (!readInteger(w[1], uint64_t{0}, BattleReplay::MAX_TICKS, input.tick)) return false;
    // Ticks may repeat but not go back. BattleReplayer::play walks the inputs once and waits for
    // the next one's tick, so an earlier tick would hold up everything behind it.
    if (!replay.inputs.empty() && input.tick < replay.inputs.back().tick) return false;
    switch (input.kind) {
        case Kind::ELEMENT_SHOT:
        case Kind::SHOOT:
            if (w.size() != 3 || !readInteger(w[2], 0, Battle::NUM_ELEMENTS - 1, input.index)) return false;
            break;
        case Kind::EFFECT:
            if (w.size() != 5) return false;
            // The file holds the effect's name, not its number; a negative index marks a name that
            // is not known.
            input.index = Battle::effectNameToIndex(w[2]);
            if (input.index < 0 || !readInteger(w[3], 0, Battle::NUM_ELEMENTS - 1, input.pathway) ||
                !readFloat(w[4], input.position) || input.position < MIN_POSITION ||
                input.position > MAX_POSITION) {
                return false;
            }
            break;
        case Kind::RAND48: {
            char* end = nullptr;
            if (w.size() != 3 || w[2].empty() || w[2].size() > 12) return false;
            input.state = std::strtoull(w[2].c_str(), &end, 16);
            // Twelve digits fit the mask, but strtoull also takes a sign: "-1" becomes the largest
            // 64-bit value and is refused here.
            if (end != w[2].c_str() + w[2].size() || input.state > RAND48_MASK) return false;
            break;
        }
        case Kind::SPEED:
            if (w.size() != 3 || !readInteger(w[2], 1, BattleReplay::FAST_FORWARD, input.index)) return false;
            break;
        case Kind::KIND_MET: {
            const auto& kinds = AchievementData::MONSTER_KINDS;
            const auto kind = std::find(kinds.begin(), kinds.end(), w.size() == 3 ? w[2] : "");
            if (kind == kinds.end()) return false;
            input.index = static_cast<int>(kind - kinds.begin());
            break;
        }
        // Refill, pause and resume carry nothing beyond their tick.
        default:
            if (w.size() != 2) return false;
    }
    replay.inputs.push_back(input);
    return true;
}

}  // namespace

const char* const BattleReplay::BUILD_VERSION = PYRAVEL_VERSION;

// Inputs take this total as their tick, so it must be the sum over all runs, not the number of
// runs.
uint64_t BattleReplay::countTicks() const {
    uint64_t total = 0;
    for (const Steps& run : steps) total += run.count;
    return total;
}

void BattleReplay::addTick(float dt) {
    if (!steps.empty() && steps.back().dt == dt) {
        ++steps.back().count;
    } else {
        steps.push_back({1, dt});
    }
}

// Stamps the input with the number of ticks run so far: after five ticks it gets tick 5 and is
// applied before the sixth. Recording in the order of play therefore keeps the list sorted, as
// parse demands.
void BattleReplay::addInput(InputKind kind, int index, int pathway, float position) {
    inputs.push_back({countTicks(), kind, index, pathway, position, 0});
}

void BattleReplay::addRand48State(uint64_t state) {
    inputs.push_back({countTicks(), InputKind::RAND48, 0, 0, 0.0f, state & RAND48_MASK});
}

// Writes what parse reads back, with the end line last so that a truncated file can be recognised.
// Steps and inputs may stand in separate blocks because each input carries its own tick.
std::string BattleReplay::serialize() const {
    std::ostringstream out;
    out << FORMAT << "\nversion " << version << "\nlevel " << level << "\n";
    for (const auto& [key, value] : profile) out << "profile " << key << " " << value << "\n";
    out << "srand48 " << srand48Seed << "\ngeneral " << generalSeed << "\n";
    for (const Steps& run : steps) out << "steps " << run.count << " " << hexFloat(run.dt) << "\n";
    for (const Input& input : inputs) {
        out << INPUT_NAMES[static_cast<int>(input.kind)] << " " << input.tick;
        if (input.kind == InputKind::ELEMENT_SHOT || input.kind == InputKind::SHOOT ||
            input.kind == InputKind::SPEED)
            out << " " << input.index;
        if (input.kind == InputKind::EFFECT) {
            out << " " << Battle::effectIndexToName(input.index) << " " << input.pathway << " "
                << hexFloat(input.position);
        }
        // std::hex stays in force on the stream, so std::dec must follow or the next input's tick
        // would come out in hexadecimal.
        if (input.kind == InputKind::RAND48) out << " " << std::hex << input.state << std::dec;
        if (input.kind == InputKind::KIND_MET)
            out << " " << AchievementData::MONSTER_KINDS.at(size_t(input.index));
        out << "\n";
    }
    if (outcome) {
        out << "outcome " << outcome->result << " " << outcome->kills << " " << outcome->coins << " "
            << outcome->gems << " " << std::hex << outcome->checksum << std::dec << "\n";
    }
    out << "end\n";
    return out.str();
}

// Clears the replay first and fills it line by line, so after an error it holds whatever was read
// before the bad line. Both formats go through the same readLine; "shot" and "fire" lines tell
// their shots apart.
std::optional<std::string> BattleReplay::parse(const std::string& text, BattleReplay& replay) {
    replay = BattleReplay();
    if (text.size() > MAX_FILE_SIZE) return "larger than any replay";
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || (line != FORMAT && line != FIRST_FORMAT))
        return "not a replay file (it must start with \"" + std::string(FORMAT) + "\")";
    int number = 1;
    bool ended = false;
    while (std::getline(in, line)) {
        ++number;
        const std::vector<std::string> words = wordsOf(line);
        if (words.empty()) continue;
        if (ended) return "line " + std::to_string(number) + ": text after the end";
        if (words.size() == 1 && words[0] == "end") {
            ended = true;
        } else if (!readLine(words, replay)) {
            return "line " + std::to_string(number) + ": not a valid replay line: " + line.substr(0, 80);
        }
    }
    if (!ended) return "cut short (no end line)";
    if (replay.version.empty()) return "no version line";
    // Inputs are sorted, so checking the last is enough. A tick equal to the total is allowed:
    // that input came after the final tick.
    if (!replay.inputs.empty() && replay.inputs.back().tick > replay.countTicks()) {
        return "an input comes after the last tick";
    }
    return std::nullopt;
}

// The text is replaced only on success and is left alone when the file is missing or damaged.
std::optional<std::string> BattleReplay::readFile(const std::string& path, std::string& text) {
    engine::RegularFile::Contents file = engine::RegularFile::read(path, MAX_FILE_SIZE);
    if (file.state == engine::RegularFile::State::MISSING) return "no such file";
    if (file.state == engine::RegularFile::State::DAMAGED) return file.problem;
    text = std::move(file.bytes);
    return std::nullopt;
}

std::string BattleReplay::Outcome::toJson() const {
    // With "unfinished", three 11-character numbers and 16 checksum digits the line is about 122
    // characters, so it fits. The result is not escaped and must stay one of the plain words.
    char text[200];
    std::snprintf(
        text, sizeof text,
        "{\"result\": \"%s\", \"kills\": %d, \"coins\": %d, \"gems\": %d, \"checksum\": \"%016" PRIx64
        "\"}\n",
        result.c_str(), kills, coins, gems, checksum);
    return text;
}
