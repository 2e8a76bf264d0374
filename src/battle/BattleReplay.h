// BattleReplay: what one single-player battle needs to be played again, and its file form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A battle is a pure function of its level, the profile values it reads, the two generators' seeds,
// the step of every tick and the player's inputs between ticks. Recording those lets a player hand
// over a bug, and lets the suite notice any change to the simulation as a changed checksum.
struct BattleReplay {
    // First line of every replay file written; a different format is refused, except the first one,
    // whose shots left the element where the file says (before the battle timed the shot delay).
    static constexpr const char* FORMAT = "pyravel-replay 2";
    static constexpr const char* FIRST_FORMAT = "pyravel-replay 1";
    // A replay is a few hundred kilobytes at most; anything larger is not one.
    static constexpr size_t MAX_FILE_SIZE = 8 * 1024 * 1024;
    static constexpr uint64_t MAX_TICKS = 10'000'000;
    static constexpr size_t MAX_INPUTS = 1'000'000;
    // The game's version: a replay is played only by the build it was recorded with.
    static const char* const BUILD_VERSION;

    // SHOOT: the player fired a pathway (BattleInput::Shoot); its shot leaves after the delay.
    // ELEMENT_SHOT: a shot left the element at once (only files of the first format hold these).
    // RAND48: the shared generator was drawn from outside the battle and stood at `state`.
    // KIND_MET: the player met a monster kind for the first time (its achievement counts from then on).
    // SPEED: the player chose how many ticks a frame runs (index: 1, or FAST_FORWARD for fast-forward);
    // the ticks themselves carry it, so it changes nothing when played again.
    enum class InputKind { ELEMENT_SHOT, EFFECT, MANA_REFILL, PAUSE, RESUME, RAND48, KIND_MET, SHOOT, SPEED };
    static constexpr int FAST_FORWARD = 2;

    // Happens after `tick` ticks have run, before the next one.
    struct Input {
        uint64_t tick = 0;
        InputKind kind = InputKind::ELEMENT_SHOT;
        int index = 0;  // element for a shot, pathway fired, effect for a spell, kind for a kind met
        int pathway = 0;
        float position = 0.0f;
        uint64_t state = 0;  // RAND48: the generator's 48-bit state
        bool operator==(const Input&) const = default;
    };

    // Consecutive ticks of one step length.
    struct Steps {
        uint64_t count = 0;
        float dt = 0.0f;
        bool operator==(const Steps&) const = default;
    };

    // How a battle ended (or stood when it was left).
    struct Outcome {
        std::string result;  // "won", "lost" or "unfinished"
        int kills = 0;
        int coins = 0;
        int gems = 0;
        uint64_t checksum = 0;  // of the whole battle state after the last tick
        bool operator==(const Outcome&) const = default;

        // {"result", "kills", "coins", "gems", "checksum" (16 hex digits)} and a line feed.
        std::string toJson() const;
    };

    std::string version;
    int level = 1;
    // Store values the battle reads (attribute levels, gems, achievement counters, boss health).
    std::vector<std::pair<std::string, int>> profile;
    int64_t srand48Seed = 0;  // srand48 keeps its low 32 bits, whatever the width of long
    uint32_t generalSeed = 0;
    std::vector<Steps> steps;
    std::vector<Input> inputs;
    // What the recorded battle came to, so that playing it again can be checked against it.
    std::optional<Outcome> outcome;

    bool operator==(const BattleReplay&) const = default;

    uint64_t countTicks() const;
    void addTick(float dt);
    void addInput(InputKind kind, int index = 0, int pathway = 0, float position = 0.0f);
    void addRand48State(uint64_t state);

    std::string serialize() const;
    // Nothing on success; otherwise what is wrong, with the line number.
    static std::optional<std::string> parse(const std::string& text, BattleReplay& replay);
    // Reads a replay file whole: nothing on success, otherwise why not (missing, not a regular file,
    // unreadable, larger than MAX_FILE_SIZE).
    static std::optional<std::string> readFile(const std::string& path, std::string& text);
};
